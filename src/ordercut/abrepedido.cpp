/*
 * Queues an order's item read and the read of its products' other orders in one batch; a batch
 * error is raised again only when the items query did not open.
 */
#include "ordercut/abrepedido.h"

#include "core/errors.h"
#include "db/query.h"
#include "db/statementbatch.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"

namespace ravelo {

void abrePedido(Query &ver, Query &outros, const QString &numped)
{
    ver.setSQL(itensDoPedido(numped));
    OutrosPedidos::pedir(outros, numped.toLongLong());
    StatementBatch leituras(ver.connection());
    leituras.open(ver);
    leituras.open(outros);
    try {
        leituras.run();
    } catch (const DatabaseError &) {
        if (!ver.active())
            throw;
        outros.close();
    }
}

} // namespace ravelo
