#pragma once

#include <QList>
#include <QString>

namespace ravelo {
class Query;
}

namespace ravelo::modelo {

// Null prices, cost and commission of cadprod become 0. Each statement runs
// and commits on its own through qryEu; the first failure raises DatabaseError
// and leaves the earlier ones applied.
void ConsertaCustos(Query &qryEu);

// Rewrites the units UND, PT, FR to UN and PCA to PC in cadprod, nfsaidasitens
// and nfentradasitens; statement by statement as ConsertaCustos.
void CorrigeUnidadeMedida(Query &qryEu);

// Display format of every floating-point or decimal field of the open datasets:
// ",0.00;-,0.00" when FormatoMoeda is exactly "##,##0.00", else ",0;-,0".
// A closed dataset has no fields and is passed over.
void FormataNumeroQuery(const QList<Query *> &datasets, const QString &FormatoMoeda);

// The same walk with the masks "0.00" and "0".
void FormataNumeroTable(const QList<Query *> &datasets, const QString &FormatoMoeda);

// Kept for the callers: does nothing.
void InsereReplica();

} // namespace ravelo::modelo
