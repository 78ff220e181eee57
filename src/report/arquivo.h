#pragma once

#include "report/rdprint.h"

#include <QString>

namespace ravelo::report {

// A saved report: its title and its finished pages, as JSON.
struct RelatorioGravado {
    QString titulo;
    QVector<Pagina> paginas;
};

// Raises RaveloError with a Portuguese text when the file cannot be written.
void gravarRelatorio(const QString &arquivo, const RelatorioGravado &r);
// Raises RaveloError when the file cannot be read or is not a saved report.
RelatorioGravado lerRelatorio(const QString &arquivo);

} // namespace ravelo::report
