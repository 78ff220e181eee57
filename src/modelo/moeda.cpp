#include "modelo/moeda.h"

#include "db/query.h"

namespace ravelo::modelo {

QString moeda(Query &qryEu, const QString &moeda)
{
    qryEu.setSQL({QStringLiteral("select * from cadmoeda where tipo=:tipo")});
    // Bound, so a quote in the type cannot break the statement.
    qryEu.setParam(QStringLiteral("tipo"), moeda);
    qryEu.open();
    if (qryEu.isEmpty())
        return QString();
    qryEu.first();
    return qryEu.fieldByName(QStringLiteral("codmoeda")).asString();
}

} // namespace ravelo::modelo
