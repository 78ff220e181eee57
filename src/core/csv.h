#pragma once

#include <QString>

namespace ravelo {

// One text cell of a ';'-separated CSV meant for a spreadsheet. Text that a
// spreadsheet would run as a formula (starting with =, +, -, @, a tab or a
// carriage return) gets a leading apostrophe, so it opens as the same text;
// a cell with the separator, a quote or a line break is quoted. Numbers the
// program formats itself are written as they are, not through this.
QString celulaCsv(const QString &texto);

} // namespace ravelo
