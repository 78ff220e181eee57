#pragma once

#include <QString>
#include <QStringList>

namespace ravelo {

class Connection;
class Query;

// Re-totals order NumPed in pedido from its items in pedidoitens, or deletes
// the order row when its items no longer add up to a positive value. The item
// rows are never touched. A net total of exactly 0 writes perlucroreal as 0.
// Runs inside the caller's transaction, if any.
// Database errors raise DatabaseError.
void ConsertaValorDoPedido(Connection &conn, const QString &NumPed);

// The same in two halves, for callers that send statements together: the read
// of the order's sums, then the update (or delete) that read's result asks for.
QStringList ConsertaValorLeitura(const QString &NumPed);
QStringList ConsertaValorEscrita(const Query &leitura, const QString &NumPed);

} // namespace ravelo
