#include "app/pedidospendentes.h"

#include "db/query.h"

namespace ravelo {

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

bool PedidosPendentes::parametersAllow(Connection &conn)
{
    Query QParam(conn);
    QParam.setSQL({QStringLiteral("select PedidosOrcamentoAPP,CortarEstoqueAPP "), QStringLiteral(" FROM  paramgerais")});
    QParam.open();
    // No row reads as empty flags; the comparisons are exact.
    if (QParam.fieldByName(QStringLiteral("PedidosOrcamentoAPP")).asString() == QLatin1String("S"))
        return false;
    if (QParam.fieldByName(QStringLiteral("CortarEstoqueAPP")).asString() != QLatin1String("S"))
        return false;
    return true;
}

PedidosPendentes::Result PedidosPendentes::pesquisar(Query &qryParamentro, Query &qryLista)
{
    qryParamentro.close();
    qryParamentro.open();
    if (!parametersAllow(qryLista.connection()))
        return Result::ParametersForbid;
    qryLista.setSQL(listStatement());
    qryLista.open();
    return Result::Listed;
}

} // namespace ravelo
