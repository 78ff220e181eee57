#pragma once

#include "report/rdprint.h"

#include <QByteArray>
#include <QString>

namespace ravelo::report {

// The family that drives a printer, by a keyword of its name (letter case
// ignored, first table row that matches wins). Names without a keyword print
// graphically.
Modelo familiaDaImpressora(const QString &nomeImpressora);

// Families printed as text with Epson ESC/P; the others are drawn by the
// system's driver.
bool imprimeComoTexto(Modelo familia);

// The pages as Epson ESC/P bytes: 1/8-inch lines, a page of cfg.linhas lines,
// every text placed at its column with its pitch and style, a form feed after
// each page. Characters outside Latin-1 print as "?".
QByteArray paraEscP(const QVector<Pagina> &paginas, const Configuracao &cfg);

} // namespace ravelo::report
