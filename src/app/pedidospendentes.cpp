/*
 * Builds the SQL for the pending-order list and for two general-parameter flags, and decides from
 * those flags whether the stock cut may run. parametersAllow checks the flags alone on a fresh
 * query. pesquisar sends the caller's parameter query, the flag query and the list query in one
 * batch. It hands the new rows to qryLista only when the flags allow it.
 */
#include "app/pedidospendentes.h"

#include "db/query.h"
#include "db/statementbatch.h"

namespace ravelo {

// Pending here means: Pronto is 'N', not invoiced, not cancelled, in no batch, of a type other
// than 'O', and tied to a price table. The newest order number comes first.
QStringList PedidosPendentes::listStatement()
{
    return {
        QStringLiteral("select pedido.numped,pedido.Pronto, pedido.dtpedido, pedido.HrPedido,  cadcliente.codcli,"),
        QStringLiteral("  cadcliente.cliente, cadcliente.fantasia, pedido.vltotal, pedido.vldesconto, pedido.vlliquido,"),
        QStringLiteral("  cadcliente.cidade, cadcliente.uf,cadcliente.tel1,cadfunc.nome"),
        QStringLiteral(" from  cadcliente,pedido"),
        QStringLiteral(" left join cadfunc on cadfunc.codfunc = pedido.codfunc"),
        QStringLiteral(" where (pedido.numpedtab>0 or pedido.codtab>0)"),
        QStringLiteral(" and pedido.codcli = cadcliente.codcli"),
        QStringLiteral(" and (pedido.lote=0 or pedido.lote is null)"),
        QStringLiteral(" and pedido.Pronto='N' "),
        QStringLiteral(" and pedido.dtfatura is null"),
        QStringLiteral(" and pedido.tipopedido<>'O'"),
        QStringLiteral(" and pedido.dtcancel is null"),
        QStringLiteral(" order by pedido.numped desc"),
    };
}

namespace {
QStringList parametersStatement()
{
    return {QStringLiteral("select PedidosOrcamentoAPP,CortarEstoqueAPP "),
            QStringLiteral(" FROM  paramgerais")};
}

// Both conditions must hold: PedidosOrcamentoAPP anything but "S", and CortarEstoqueAPP exactly
// "S". For example, "s" in CortarEstoqueAPP is refused.
bool allows(const Query &QParam)
{ // No row reads as empty flags; the comparisons are exact.
    if (QParam.fieldByName(QStringLiteral("PedidosOrcamentoAPP")).asString() == QLatin1String("S"))
        return false;
    if (QParam.fieldByName(QStringLiteral("CortarEstoqueAPP")).asString() != QLatin1String("S"))
        return false;
    return true;
}
} // namespace

bool PedidosPendentes::parametersAllow(Connection &conn)
{
    Query QParam(conn);
    QParam.setSQL(parametersStatement());
    QParam.open();
    return allows(QParam);
}

PedidosPendentes::Result PedidosPendentes::pesquisar(Query &qryParamentro, Query &qryLista)
{
    // The parameters and the list in one round trip; a list the parameters
    // forbid is dropped and the one on screen stays.
    Connection &conn = qryLista.connection();
    // The results land in these fresh queries on the same connection, so qryLista keeps its
    // current rows until takeResult moves the new ones in.
    Query QParam(conn), lista(conn);
    QParam.setSQL(parametersStatement());
    lista.setSQL(listStatement());
    StatementBatch leituras(conn);
    leituras.open(qryParamentro);
    leituras.open(QParam);
    leituras.open(lista);
    try {
        leituras.run();
    } catch (...) {
        qryLista.close(); // as a list statement that failed on its own leaves it
        throw;
    }
    // The flags are checked only after the whole batch ran, so qryParamentro is re-read even when
    // the list is then dropped.
    if (!allows(QParam))
        return Result::ParametersForbid;
    qryLista.takeResult(lista);
    return Result::Listed;
}

} // namespace ravelo
