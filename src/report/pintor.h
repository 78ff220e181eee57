#pragma once

#include "report/rdprint.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace ravelo::report {

// Paper of the preview and the PDF, millimetres.
inline constexpr QSizeF papelA4Mm{210.0, 297.0};

// Where one page's grid sits on a sheet: the printable area inside the
// margins and the scale that makes the designed page fit it.
struct Folha {
    QRectF area;       // device pixels
    double escala = 1; // 1 = designed size
    double dpiX = 72, dpiY = 72;
};

// The sheet of paperPx (whole paper in device pixels) at these resolutions.
Folha folhaPara(const Configuracao &cfg, const QRectF &papelPx, double dpiX, double dpiY);

// Paints one page in black on the painter (the background is the caller's).
// destaque, when not -1, is the index of a text to mark (a search hit).
void pintarPagina(QPainter &p, const Pagina &pagina, const Configuracao &cfg, const Folha &folha,
                  int destaque = -1);

// Rectangle of one text on the sheet, device pixels.
QRectF retanguloDo(const Trecho &t, const Configuracao &cfg, const Folha &folha);

// Writes the pages as an A4 PDF; false with the reason in erro on failure.
bool exportarPdf(const QVector<Pagina> &paginas, const Configuracao &cfg, const QString &arquivo,
                 QString *erro = nullptr);

} // namespace ravelo::report
