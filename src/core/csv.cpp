/*
 * Escapes one cell: it first defuses a leading formula character, then quotes the cell if needed.
 */
#include "core/csv.h"

namespace ravelo {

QString celulaCsv(const QString &texto)
{
    static const QString inicioDeFormula = QStringLiteral("=+-@\t\r");
    QString out = texto;
    if (!out.isEmpty() && inicioDeFormula.contains(out.front()))
        out.prepend(QLatin1Char('\''));
    // For example, a"b;c becomes "a""b;c", with the inner quote doubled.
    if (out.contains(QLatin1Char(';')) || out.contains(QLatin1Char('"')) || out.contains(QLatin1Char('\n')) ||
        out.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + out.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return out;
}

} // namespace ravelo
