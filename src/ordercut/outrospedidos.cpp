#include "ordercut/outrospedidos.h"

#include "app/faltas.h"
#include "core/numbertext.h"
#include "db/query.h"
#include "ordercut/itemtable.h"

#include <algorithm>

namespace ravelo {

void OutrosPedidos::carregar(Connection &conn, qint64 numped)
{
    Query q(conn);
    pedir(q, numped);
    q.open();
    ler(q);
}

void OutrosPedidos::pedir(Query &q, qint64 numped)
{
    q.setSQL({});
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
}

void OutrosPedidos::ler(Query &q)
{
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
    const double resta = row.qt.value_or(0.0) - p.anteriores;
    return QStringLiteral("%1 (resta %2)").arg(floatToStr(p.outros), floatToStr(resta));
}

std::optional<double> qtPeloEstoque(const ItemRow &row)
{
    if (!row.qtVendida)
        return std::nullopt;
    const double pedida = *row.qtVendida;
    const double estoque = row.qt.value_or(0.0);
    if (estoque >= pedida)
        return std::nullopt;
    const double vendida = row.QtOrig.value_or(pedida);
    const double qt = std::clamp(estoque, 0.0, std::max(vendida, 0.0));
    if (qt == pedida)
        return std::nullopt;
    return qt;
}

} // namespace ravelo
