#include "ordercut/outrospedidos.h"

#include "core/numbertext.h"
#include "db/query.h"
#include "estoque/faltas.h"
#include "estoque/regra.h"
#include "ordercut/itemtable.h"

#include <algorithm>

namespace ravelo {

void OutrosPedidos::carregar(Connection &conn, qint64 numped)
{
    Query q(conn);
    q.add(QStringLiteral(
        "select pedidoitens.codprod, sum(pedidoitens.qt) as outros,"
        " sum(case when pedido.numped < :anterior then pedidoitens.qt else 0 end) as anteriores"));
    q.add(Faltas::pedidosComItens());
    q.add(Faltas::condicoesPendentes());
    q.add(QStringLiteral(" and pedido.numped <> :proprio"));
    q.add(QStringLiteral(
        " and pedidoitens.codprod in (select codprod from pedidoitens where numped = :numped)"));
    q.add(QStringLiteral(" group by pedidoitens.codprod"));
    q.setParam(QStringLiteral("anterior"), numped);
    q.setParam(QStringLiteral("proprio"), numped);
    q.setParam(QStringLiteral("numped"), numped);
    q.open();
    m_produtos.clear();
    for (q.first(); !q.eof(); q.next())
        m_produtos.insert(qint32(q.fieldByName(QStringLiteral("codprod")).asInteger()),
                          {q.fieldByName(QStringLiteral("outros")).asDouble(),
                           q.fieldByName(QStringLiteral("anteriores")).asDouble()});
}

QString OutrosPedidos::texto(const ItemRow &row) const
{
    if (!row.codprod)
        return QString();
    const Produto p = produto(*row.codprod);
    const double resta = estoque::quantidade(std::max<qint64>(
        0, estoque::unidades(estoque::disponivel(row.qt.value_or(0.0))) - estoque::unidades(p.anteriores)));
    return QStringLiteral("%1 (resta %2)").arg(floatToStr(p.outros), floatToStr(resta));
}

namespace {
estoque::Repartidor repartidor(const QVector<ItemRow> &rows)
{
    estoque::Repartidor r;
    for (const ItemRow &row : rows)
        if (row.codprod && !r.conhece(*row.codprod))
            r.setEstoque(*row.codprod, row.qt.value_or(0.0));
    return r;
}

QVector<estoque::Linha> linhas(const QVector<ItemRow> &rows)
{
    QVector<estoque::Linha> l;
    l.reserve(rows.size());
    for (const ItemRow &row : rows)
        l.append({row.codprod.value_or(0), row.qtVendida.value_or(0.0), row.qt.value_or(0.0)});
    return l;
}
} // namespace

QVector<std::optional<double>> cortePeloEstoque(const QVector<ItemRow> &rows)
{
    estoque::Repartidor r = repartidor(rows);
    QVector<std::optional<double>> out(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ItemRow &row = rows.at(i);
        if (!row.qtVendida)
            continue;
        const qint32 cod = row.codprod.value_or(0);
        const double pedida = *row.qtVendida;
        if (estoque::unidades(r.resta(cod)) >= estoque::unidades(pedida)) {
            r.atender(cod, pedida);
            continue;
        }
        const double vendida = row.QtOrig.value_or(pedida);
        const double qt = r.atender(cod, std::min(r.resta(cod), std::max(vendida, 0.0)));
        if (estoque::unidades(qt) != estoque::unidades(pedida))
            out[i] = qt;
    }
    return out;
}

int itensEmFalta(const QVector<ItemRow> &rows)
{
    return estoque::linhasEmFalta(linhas(rows));
}

QVector<double> faltasPelaRegra(const QVector<ItemRow> &rows)
{
    const QVector<estoque::Linha> l = linhas(rows);
    const QVector<double> dado = estoque::repartir(l);
    QVector<double> falta(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        falta[i] = estoque::falta(l.at(i).pedida, dado.at(i));
    return falta;
}

} // namespace ravelo
