#pragma once

#include <QString>

namespace ravelo {

class Query;

// An order being opened: its items into ver (itensDoPedido) and OUTROS
// PEDIDOS of its products into outros (OutrosPedidos::pedir), in one round
// trip. Raises DatabaseError when the items cannot be read; a failure of the
// second read only leaves outros closed, for the editor to read it again.
void abrePedido(Query &ver, Query &outros, const QString &numped);

} // namespace ravelo
