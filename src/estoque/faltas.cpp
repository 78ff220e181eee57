#include "estoque/faltas.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/query.h"
#include "estoque/regra.h"

namespace ravelo {

QString Faltas::pedidosComItens()
{
    return QStringLiteral(" from pedido"
                          " join cadcliente on cadcliente.codcli = pedido.codcli"
                          " join pedidoitens on pedidoitens.numped = pedido.numped");
}

QString Faltas::condicoesPendentes()
{
    return QStringLiteral(" where (pedido.numpedtab>0 or pedido.codtab>0)"
                          " and (pedido.lote=0 or pedido.lote is null)"
                          " and pedido.Pronto='N'"
                          " and pedido.dtfatura is null"
                          " and pedido.tipopedido<>'O'"
                          " and pedido.dtcancel is null");
}

namespace {
// Every pending item is read: hash joins take about half the time of one
// index look-up per item.
const QString hashJoins = QStringLiteral("set statement join_cache_level=4 for ");

// Opens a statement that starts with hashJoins; a server that does not know
// the prefix (a syntax error, 1064) runs the statement without it.
void abrir(Query &q)
{
    try {
        q.open();
    } catch (const DatabaseError &e) {
        if (e.code() != 1064 || q.sql().isEmpty() || !q.sql().first().startsWith(hashJoins))
            throw;
        q.sql().first().remove(0, hashJoins.size());
        q.open();
    }
}
} // namespace

QHash<qint64, int> Faltas::porPedido()
{
    Query q(m_conn);
    // A line is short once the order's lines of its product, added in the
    // grid's order up to it, ask for more than the stock gives.
    q.add(hashJoins + QStringLiteral("select linhas.numped, count(*) as faltas from ("));
    q.add(QStringLiteral("select pedidoitens.numped, pedidoitens.qt, cadprod.qtestoque,"
                         " sum(greatest(pedidoitens.qt, 0)) over (partition by pedidoitens.numped,"
                         " pedidoitens.codprod order by pedidoitens.coditem) as acumulada"));
    q.add(pedidosComItens());
    q.add(QStringLiteral(" join cadprod on cadprod.codprod = pedidoitens.codprod"));
    q.add(condicoesPendentes());
    q.add(
        QStringLiteral(") linhas where linhas.qt > 0 and linhas.acumulada > greatest(linhas.qtestoque, 0)"));
    q.add(QStringLiteral(" group by linhas.numped"));
    abrir(q);
    QHash<qint64, int> result;
    result.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r)
        result.insert(q.fieldAt(r, 0).asInteger(), int(q.fieldAt(r, 1).asInteger()));
    return result;
}

QVector<Faltas::Produto> Faltas::geral()
{
    Query q(m_conn);
    // Summed per product first; the products are joined to the sums only.
    q.add(hashJoins + QStringLiteral("select cadprod.codprod, cadprod.descricao, cadprod.qtestoque,"
                                     " pedidas.pedida, pedidas.pedidos from ("));
    q.add(QStringLiteral("select pedidoitens.codprod, sum(greatest(pedidoitens.qt, 0)) as pedida,"
                         " count(distinct pedido.numped) as pedidos"));
    q.add(pedidosComItens());
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" group by pedidoitens.codprod) pedidas"));
    q.add(QStringLiteral(" join cadprod on cadprod.codprod = pedidas.codprod"));
    q.add(QStringLiteral(" where pedidas.pedida > greatest(cadprod.qtestoque, 0)"));
    q.add(QStringLiteral(" order by pedidas.pedida - greatest(cadprod.qtestoque, 0) desc, cadprod.codprod"));
    abrir(q);
    QVector<Produto> result;
    result.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        Produto p;
        p.codprod = qint32(q.fieldByName(QStringLiteral("codprod")).asInteger());
        p.descricao = q.fieldByName(QStringLiteral("descricao")).asString();
        p.estoque = q.fieldByName(QStringLiteral("qtestoque")).asDouble();
        p.pedida = q.fieldByName(QStringLiteral("pedida")).asDouble();
        p.pedidos = int(q.fieldByName(QStringLiteral("pedidos")).asInteger());
        p.falta = estoque::falta(p.pedida, p.estoque);
        result.append(p);
    }
    return result;
}

QVector<Faltas::PedidoDoProduto> Faltas::pedidosDoProduto(qint32 codprod)
{
    Query q(m_conn);
    q.add(QStringLiteral("select pedido.numped, cadcliente.cliente, sum(pedidoitens.qt) as qt"));
    q.add(pedidosComItens());
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" and pedidoitens.codprod = :codprod"));
    q.add(QStringLiteral(" group by pedido.numped, cadcliente.cliente"));
    q.add(QStringLiteral(" order by pedido.numped"));
    q.setParam(QStringLiteral("codprod"), codprod);
    q.open();
    QVector<PedidoDoProduto> result;
    for (q.first(); !q.eof(); q.next())
        result.append({q.fieldByName(QStringLiteral("numped")).asInteger(),
                       q.fieldByName(QStringLiteral("cliente")).asString(),
                       q.fieldByName(QStringLiteral("qt")).asDouble()});
    return result;
}

} // namespace ravelo
