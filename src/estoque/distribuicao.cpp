/*
 * Proposes how stock is shared among orders: included orders reach a Repartidor seeded once per
 * product, in the order given, and the result records per order what each line gets and what was
 * cut, and per product what was asked and served. Orders in fora keep their asked quantities and
 * leave the Repartidor and totals untouched.
 */
#include "estoque/distribuicao.h"

#include "estoque/regra.h"

#include <algorithm>

namespace ravelo::estoque {

Proposta propor(const QVector<PedidoADistribuir> &pedidos, const QSet<qint64> &fora,
                const QHash<qint32, double> &acervos)
{
    Repartidor repartidor;
    QHash<qint32, int> indice; // product -> position in produtos
    Proposta p;
    p.pedidos.reserve(pedidos.size());
    for (const PedidoADistribuir &pedido : pedidos) {
        PropostaPedido pp;
        pp.numped = pedido.numped;
        pp.incluido = !fora.contains(pedido.numped);
        pp.qt.reserve(pedido.itens.size());
        for (const ItemADistribuir &item : pedido.itens) {
            auto it = indice.find(item.codprod);
            if (it == indice.end()) {
                // The first line of a product seeds it, and acervos wins over the line's estoque:
                // acervos 10 with estoque 7 seeds 10, and the row keeps both.
                const double acervo = acervos.value(item.codprod, item.estoque);
                repartidor.setEstoque(item.codprod, acervo);
                it = indice.insert(item.codprod, int(p.produtos.size()));
                p.produtos.append({item.codprod, item.descricao, item.estoque, acervo, 0, 0});
            }
            // Excluded orders have still registered the product above, so pp.qt keeps one entry
            // per item of every order.
            if (!pp.incluido) {
                pp.qt.append(item.qt);
                continue;
            }
            // Only the product's first line in this order stores the balance, so it is the one
            // before all of that order's lines.
            if (!pp.saldoAntes.contains(item.codprod))
                pp.saldoAntes.insert(item.codprod, repartidor.saldo(item.codprod));
            const double dado = repartidor.atender(item.codprod, item.qt);
            // A line asking for 0 or less is not cut: it keeps what it has.
            const double qt = unidades(item.qt) <= 0 ? item.qt : dado;
            pp.qt.append(qt);
            PropostaProduto &prod = p.produtos[*it];
            prod.pedida = quantidade(unidades(prod.pedida) + pedidaUnidades(item.qt));
            prod.atendida = quantidade(unidades(prod.atendida) + unidades(dado));
            // Asked 10, given 6, price 2.5: one item cut and 10 added to valorCortado.
            if (unidades(qt) < unidades(item.qt)) {
                ++pp.itensCortados;
                pp.valorCortado += (item.qt - qt) * item.punit;
            }
        }
        if (pp.incluido) {
            ++p.incluidos;
            if (pp.atendeTudo())
                ++p.atendidosPorInteiro;
            p.valorCortado += pp.valorCortado;
        }
        p.pedidos.append(std::move(pp));
    }
    // Products no order in asks for are of no interest.
    p.produtos.erase(std::remove_if(p.produtos.begin(), p.produtos.end(),
                                    [](const PropostaProduto &x) { return unidades(x.pedida) == 0; }),
                     p.produtos.end());
    // Products seen only in excluded orders were dropped above with pedida 0; the ones still short
    // come first, each group by codprod.
    std::stable_sort(p.produtos.begin(), p.produtos.end(),
                     [](const PropostaProduto &a, const PropostaProduto &b) {
                         const bool fa = unidades(a.falta()) > 0, fb = unidades(b.falta()) > 0;
                         if (fa != fb)
                             return fa;
                         return a.codprod < b.codprod;
                     });
    return p;
}

} // namespace ravelo::estoque
