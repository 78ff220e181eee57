#pragma once

#include <QString>

namespace ravelo {
class Query;
}

namespace ravelo::modelo {

// codmoeda of the first cadmoeda row whose tipo is moeda; "" when none.
// qryEu is left open on the result. Raises DatabaseError.
QString moeda(Query &qryEu, const QString &moeda);

} // namespace ravelo::modelo
