#pragma once

#include <QString>

namespace ravelo {

class Connection;

// Re-totals order NumPed in pedido from its items in pedidoitens, or deletes
// the order row when its items no longer add up to a positive value. The item
// rows are never touched. A net total of exactly 0 writes perlucroreal as 0.
// Runs inside the caller's transaction, if any.
// Database errors raise DatabaseError.
void ConsertaValorDoPedido(Connection &conn, const QString &NumPed);

} // namespace ravelo
