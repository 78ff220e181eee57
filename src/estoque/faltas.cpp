/*
 * Reads the pending orders from the database and turns them into shortage figures by the rule of
 * estoque/regra.h. The static fragments pedidosComItens and condicoesPendentes wrap any extra
 * join, so every query here picks the same orders. porPedido and geral put hashJoins in front of
 * their statements and open them through abrir, which drops the prefix when the server refuses it.
 * porPedido passes the raw lines to estoque::linhasEmFaltaPorPedido. geral sums on the server and
 * calls estoque::faltaDoProduto once per product. pedidosDoProduto sorts its rows with
 * estoque::antes.
 */
#include "estoque/faltas.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/query.h"
#include "estoque/regra.h"

#include <algorithm>
#include <charconv>

namespace ravelo {

QString Faltas::pedidosComItens()
{
    // The text starts with a space so it can follow a select list directly. The inner joins keep
    // only orders that have a cadcliente row and at least one item.
    return QStringLiteral(" from pedido"
                          " join cadcliente on cadcliente.codcli = pedido.codcli"
                          " join pedidoitens on pedidoitens.numped = pedido.numped");
}

QString Faltas::condicoesPendentes()
{
    // The text starts with " where", so it must come after every join; callers add further
    // conditions as " and ...".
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
// the prefix (a syntax error, 1064) or refuses its value (1231: capped by
// the administrator, in strict mode) runs the statement without it.
void abrir(Query &q)
{
    // Nothing is caught unless the error code is 1064 or 1231 and the first SQL part starts with
    // hashJoins; every other failure propagates unchanged.
    try {
        q.open();
    } catch (const DatabaseError &e) {
        if ((e.code() != 1064 && e.code() != 1231) || q.sql().isEmpty() ||
            !q.sql().first().startsWith(hashJoins))
            throw;
        // The prefix is removed from the Query's own SQL, so the retry runs the same text without
        // it, and a second failure propagates from here.
        q.sql().first().remove(0, hashJoins.size());
        q.open();
    }
}
} // namespace

namespace {
// Parses the raw bytes directly. NULL reads as 0, and text that from_chars cannot parse leaves v
// at 0.
double numero(const Query &q, int row, int col)
{
    if (q.nullAt(row, col))
        return 0;
    const QByteArrayView raw = q.rawAt(row, col);
    double v = 0;
    std::from_chars(raw.data(), raw.data() + raw.size(), v);
    return v;
}

// Unlike numero, there is no NULL check; an empty or unparsable text gives 0.
qint64 inteiro(const Query &q, int row, int col)
{
    const QByteArrayView raw = q.rawAt(row, col);
    qint64 v = 0;
    std::from_chars(raw.data(), raw.data() + raw.size(), v);
    return v;
}

} // namespace

// Columns are found by name, so the query may place them anywhere. dtpedido and HrPedido may be
// missing (indexOf below 0), but numped must be present.
estoque::Prioridade Faltas::prioridade(const Query &q, int row)
{
    estoque::Prioridade p;
    const int numped = q.indexOf(QStringLiteral("numped")), data = q.indexOf(QStringLiteral("dtpedido")),
              hora = q.indexOf(QStringLiteral("HrPedido"));
    p.numped = q.fieldAt(row, numped).asInteger();
    // A missing or zero date or time is invalid, and so counts as older.
    if (data >= 0 && !q.nullAt(row, data))
        p.data = QDate::fromString(QString::fromLatin1(q.rawAt(row, data)), Qt::ISODate);
    if (hora >= 0 && !q.nullAt(row, hora))
        p.hora = QTime::fromString(QString::fromLatin1(q.rawAt(row, hora)), Qt::ISODate);
    return p;
}

QHash<qint64, int> Faltas::porPedido()
{
    // Every pending line is read and counted here by the rule itself: the
    // orders by priority, each order's lines in the grid's order.
    Query q(m_conn);
    // The loop below reads columns 0, 3, 4 and 5 by position, so this select list's order must not
    // change.
    q.add(hashJoins + QStringLiteral("select pedido.numped, pedido.dtpedido, pedido.HrPedido,"
                                     " pedidoitens.codprod, pedidoitens.qt, cadprod.qtestoque"));
    q.add(pedidosComItens());
    q.add(QStringLiteral(" join cadprod on cadprod.codprod = pedidoitens.codprod"));
    q.add(condicoesPendentes());
    // Sorting by numped keeps each order's lines together, which the loop needs in order to start
    // a new order when numped changes. coditem gives the grid's line order. Priority is applied
    // later by the stable sort in linhasEmFaltaPorPedido.
    q.add(QStringLiteral(" order by pedido.numped, pedidoitens.coditem"));
    abrir(q);
    QVector<estoque::PedidoPendente> pedidos;
    for (int r = 0; r < q.recordCount(); ++r) {
        const qint64 numped = inteiro(q, r, 0);
        if (pedidos.isEmpty() || pedidos.constLast().prioridade.numped != numped)
            pedidos.append({Faltas::prioridade(q, r), {}});
        // The Linha gets codprod, the sold qt as pedida and qtestoque as estoque; lines of 0 or
        // less are kept and ask for nothing.
        pedidos.last().linhas.append({qint32(inteiro(q, r, 3)), numero(q, r, 4), numero(q, r, 5)});
    }
    return estoque::linhasEmFaltaPorPedido(estoque::leituraDe(m_conn), std::move(pedidos));
}

QVector<Faltas::Produto> Faltas::geral()
{
    Query q(m_conn);
    // Summed per product first; the products are joined to the sums only.
    q.add(hashJoins + QStringLiteral("select cadprod.codprod, cadprod.descricao, cadprod.qtestoque,"
                                     " pedidas.pedida, pedidas.pedidos from ("));
    // greatest(qt, 0) makes a negative line ask for nothing instead of lowering the sum. The count
    // takes each order once, and only when it has a positive line.
    q.add(QStringLiteral("select pedidoitens.codprod, sum(greatest(pedidoitens.qt, 0)) as pedida,"
                         " count(distinct case when pedidoitens.qt > 0 then pedido.numped end) as pedidos"));
    q.add(pedidosComItens());
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" group by pedidoitens.codprod) pedidas"));
    q.add(QStringLiteral(" join cadprod on cadprod.codprod = pedidas.codprod"));
    // Products whose lines all ask for 0 or less are dropped on the server.
    q.add(QStringLiteral(" where pedidas.pedida > 0"));
    abrir(q);
    const estoque::Leitura leitura = estoque::leituraDe(m_conn);
    QVector<Produto> result;
    for (q.first(); !q.eof(); q.next()) {
        Produto p;
        p.estoque = q.fieldByName(QStringLiteral("qtestoque")).asDouble();
        p.pedida = q.fieldByName(QStringLiteral("pedida")).asDouble();
        // Example with EstoqueLivre: qtestoque 3 and pedida 5 give falta 2. With PedidosReservam,
        // qtestoque -2 and pedida 5 give acervo 3 and the same falta 2.
        p.falta = estoque::faltaDoProduto(leitura, p.estoque, p.pedida);
        // The product is skipped when the stock covers every request; the remaining fields are
        // read only for products that are kept.
        if (estoque::unidades(p.falta) <= 0)
            continue;
        p.codprod = qint32(q.fieldByName(QStringLiteral("codprod")).asInteger());
        p.descricao = q.fieldByName(QStringLiteral("descricao")).asString();
        p.pedidos = int(q.fieldByName(QStringLiteral("pedidos")).asInteger());
        result.append(p);
    }
    // Largest shortage in ten-thousandths comes first; ties go by code, so the order is fully
    // determined.
    std::sort(result.begin(), result.end(), [](const Produto &a, const Produto &b) {
        const qint64 fa = estoque::unidades(a.falta), fb = estoque::unidades(b.falta);
        return fa != fb ? fa > fb : a.codprod < b.codprod;
    });
    return result;
}

QVector<Faltas::PedidoDoProduto> Faltas::pedidosDoProduto(qint32 codprod)
{
    Query q(m_conn);
    // This query has no hashJoins prefix, so it opens with a plain q.open().
    q.add(QStringLiteral("select pedido.numped, pedido.dtpedido, pedido.HrPedido, cadcliente.cliente,"
                         " sum(greatest(pedidoitens.qt, 0)) as qt"));
    q.add(pedidosComItens());
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" and pedidoitens.codprod = :codprod"));
    q.add(QStringLiteral(" group by pedido.numped, pedido.dtpedido, pedido.HrPedido, cadcliente.cliente"));
    // Orders whose lines of this product all ask for 0 or less are dropped, matching the count in
    // geral.
    q.add(QStringLiteral(" having sum(greatest(pedidoitens.qt, 0)) > 0"));
    q.setParam(QStringLiteral("codprod"), codprod);
    q.open();
    // Rows are read in the server's order and then sorted by estoque::antes. Columns 3 and 4 are
    // cliente and qt.
    QVector<std::pair<estoque::Prioridade, PedidoDoProduto>> lidos;
    for (int r = 0; r < q.recordCount(); ++r)
        lidos.append({Faltas::prioridade(q, r),
                      {inteiro(q, r, 0), q.fieldAt(r, 3).asString(), q.fieldAt(r, 4).asDouble()}});
    std::stable_sort(lidos.begin(), lidos.end(),
                     [](const auto &a, const auto &b) { return estoque::antes(a.first, b.first); });
    QVector<PedidoDoProduto> result;
    result.reserve(lidos.size());
    for (auto &l : lidos)
        result.append(std::move(l.second));
    return result;
}

} // namespace ravelo
