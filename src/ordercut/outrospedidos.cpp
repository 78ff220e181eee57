/*
 * Reads, for each product of one order, what every pending order asks, and splits it into this
 * order's own quantity, the other orders' quantity and the share of the orders ahead of it by
 * priority. From those figures it works out the stock left for this order. pedir puts the grouped
 * statement on a query and ler folds the opened query's rows into m_produtos; carregar does both
 * in one step. disponivel then feeds the free functions. cortePeloEstoque hands each row its
 * product's remaining stock in grid order, and itensEmFalta and faltasPelaRegra pass the same
 * per-row availability to estoque's sharing rule.
 */
#include "ordercut/outrospedidos.h"

#include "core/numbertext.h"
#include "db/connection.h"
#include "db/query.h"
#include "estoque/faltas.h"
#include "estoque/regra.h"
#include "ordercut/itemtable.h"

#include <algorithm>

namespace ravelo {

void OutrosPedidos::carregar(Connection &conn, qint64 numped)
{
    Query q(conn);
    pedir(q, numped);
    q.open();
    ler(q, numped, estoque::leituraDe(conn));
}

void OutrosPedidos::pedir(Query &q, qint64 numped)
{
    // Every pending order with these products, this one included: its row
    // gives its own place in the priority.
    q.setSQL({});
    // greatest(qt, 0) sums a line of 0 or less as 0, so a negative line never lowers another
    // order's total.
    q.add(QStringLiteral("select pedido.numped, pedido.dtpedido, pedido.HrPedido, pedidoitens.codprod,"
                         " sum(greatest(pedidoitens.qt, 0)) as pedida"));
    q.add(Faltas::pedidosComItens());
    q.add(Faltas::condicoesPendentes());
    // The products come from the order's own items whatever its state, so an order that is no
    // longer pending still gets figures for its products.
    q.add(QStringLiteral(
        " and pedidoitens.codprod in (select codprod from pedidoitens where numped = :numped)"));
    q.add(QStringLiteral(" group by pedido.numped, pedido.dtpedido, pedido.HrPedido, pedidoitens.codprod"));
    q.setParam(QStringLiteral("numped"), numped);
}

void OutrosPedidos::ler(Query &q, qint64 numped, estoque::Leitura leitura)
{
    m_produtos.clear();
    m_leitura = leitura;
    struct Lido {
        estoque::Prioridade prioridade;
        qint32 codprod;
        double pedida;
    };
    QVector<Lido> lidos;
    lidos.reserve(q.recordCount());
    std::optional<estoque::Prioridade> propria;
    // Two passes: this order's priority must be known before any other row can be compared with
    // it, and the rows may arrive in any order.
    for (q.first(); !q.eof(); q.next()) {
        const Lido l{Faltas::prioridade(q, q.recNo()),
                     qint32(q.fieldByName(QStringLiteral("codprod")).asInteger()),
                     q.fieldByName(QStringLiteral("pedida")).asDouble()};
        if (l.prioridade.numped == numped)
            propria = l.prioridade;
        lidos.append(l);
    }
    using estoque::quantidade, estoque::unidades;
    for (const Lido &l : lidos) {
        // operator[] creates a zeroed Produto the first time a product appears.
        Produto &p = m_produtos[l.codprod];
        if (l.prioridade.numped == numped) {
            // Sums go through integer units and back, so adding many fractional lines does not
            // drift.
            p.proprias = quantidade(unidades(p.proprias) + unidades(l.pedida));
            continue;
        }
        p.outros = quantidade(unidades(p.outros) + unidades(l.pedida));
        // An order no longer pending has no place: every other order goes first.
        if (!propria || estoque::antes(l.prioridade, *propria))
            p.anteriores = quantidade(unidades(p.anteriores) + unidades(l.pedida));
    }
}

double OutrosPedidos::disponivel(qint32 codprod, double qtestoque) const
{
    // A product the query never returned gives a zeroed Produto, so nothing is reserved or ahead
    // for it.
    const Produto p = produto(codprod);
    const double acervo =
        estoque::acervo(m_leitura, qtestoque,
                        estoque::quantidade(estoque::unidades(p.proprias) + estoque::unidades(p.outros)));
    // The orders ahead take their share first and the rest is floored at 0: with 10 available, 7
    // ahead leaves 3 and 12 ahead leaves 0.
    return estoque::quantidade(std::max<qint64>(0, estoque::unidades(estoque::disponivel(acervo)) -
                                                       estoque::unidades(p.anteriores)));
}

QString OutrosPedidos::texto(const ItemRow &row) const
{
    if (!row.codprod)
        return QString();
    // A row with no stock value counts as 0 in stock.
    return QStringLiteral("%1 (resta %2)")
        .arg(floatToStr(produto(*row.codprod).outros),
             floatToStr(disponivel(*row.codprod, row.qt.value_or(0.0))));
}

namespace {
estoque::Repartidor repartidor(const QVector<ItemRow> &rows, const OutrosPedidos &outros)
{
    estoque::Repartidor r;
    // Each product's stock is set once, from its first row; later rows of the same product share
    // that amount instead of adding their own.
    for (const ItemRow &row : rows)
        if (row.codprod && !r.conhece(*row.codprod))
            r.setEstoque(*row.codprod, outros.disponivel(*row.codprod, row.qt.value_or(0.0)));
    return r;
}

QVector<estoque::Linha> linhas(const QVector<ItemRow> &rows, const OutrosPedidos &outros)
{
    QVector<estoque::Linha> l;
    l.reserve(rows.size());
    for (const ItemRow &row : rows) {
        const qint32 cod = row.codprod.value_or(0);
        // A row with no product counts as product 0, and a row with no quantity asks 0.
        l.append({cod, row.qtVendida.value_or(0.0), outros.disponivel(cod, row.qt.value_or(0.0))});
    }
    return l;
}
} // namespace

QVector<std::optional<double>> cortePeloEstoque(const QVector<ItemRow> &rows, const OutrosPedidos &outros)
{
    estoque::Repartidor r = repartidor(rows, outros);
    QVector<std::optional<double>> out(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ItemRow &row = rows.at(i);
        // A row with no quantity takes nothing from the stock and its entry stays empty.
        if (!row.qtVendida)
            continue;
        const qint32 cod = row.codprod.value_or(0);
        const double pedida = *row.qtVendida;
        // Covered in full: the row takes its quantity and nothing changes.
        if (estoque::unidades(r.resta(cod)) >= estoque::unidades(pedida)) {
            r.atender(cod, pedida);
            continue;
        }
        // Otherwise the row gets what is left, capped by the original sold quantity and floored at
        // 0. For example, 3 left for 5 asked with 5 sold gives 3.
        const double vendida = row.QtOrig.value_or(pedida);
        const double qt = r.atender(cod, std::min(r.resta(cod), std::max(vendida, 0.0)));
        // Only a result that differs from the asked quantity is reported.
        if (estoque::unidades(qt) != estoque::unidades(pedida))
            out[i] = qt;
    }
    return out;
}

int itensEmFalta(const QVector<ItemRow> &rows, const OutrosPedidos &outros)
{
    return estoque::linhasEmFalta(linhas(rows, outros));
}

QVector<double> faltasPelaRegra(const QVector<ItemRow> &rows, const OutrosPedidos &outros)
{
    const QVector<estoque::Linha> l = linhas(rows, outros);
    const QVector<double> dado = estoque::repartir(l);
    QVector<double> falta(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        falta[i] = estoque::falta(l.at(i).pedida, dado.at(i));
    return falta;
}

} // namespace ravelo
