#pragma once

#include <QByteArray>
#include <QString>

namespace ravelo::test {

// What became of one file opened in the preview.
struct Resultado {
    bool aberto = false; // read and shown; false when refused
    QString recusa;      // the message of a refusal
    QString defeito;     // a fault found in what the preview did with it
};

// Opens the bytes as a saved report in the preview and does with it what an
// operator can: search, page jumps, zoom, paint, print (graphic and
// dot-matrix), PDF, save and read back. Needs a QApplication.
Resultado abreRelatorio(const QByteArray &dados);

} // namespace ravelo::test
