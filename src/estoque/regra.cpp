/*
 * Implements the shortage rule. Quantities become whole ten-thousandths (unidades) before any sum
 * or comparison. acervo decides, from the configured Leitura, what stock a product's lines share.
 * Repartidor keeps, per product, the units still left as lines take from it in turn. repartir and
 * linhasEmFalta work on one list of lines. linhasEmFaltaPorPedido first sums what every pending
 * line asks for to build each product's acervo, then serves the orders by priority.
 */
#include "estoque/regra.h"

#include "db/connection.h"

#include <algorithm>
#include <cmath>

namespace ravelo::estoque {

qint64 unidades(double qt)
{
    // Rounds to the nearest unit: 1.23456 gives 12345.6, which rounds to 12346.
    return std::llround(qt * 10000.0);
}

double quantidade(qint64 u)
{
    return double(u) / 10000.0;
}

qint64 pedidaUnidades(double qt)
{
    return std::max<qint64>(0, unidades(qt));
}

double disponivel(double estoque)
{
    return std::max(estoque, 0.0);
}

double falta(double pedida, double estoque)
{
    // Example: pedida 5 with estoque -2 gives disponivel 0 and falta 5; with estoque 3 it gives
    // falta 2.
    return quantidade(std::max<qint64>(0, unidades(pedida) - unidades(disponivel(estoque))));
}

Leitura leituraDe(const Connection &conn)
{
    return conn.settings().pedidosReservam ? Leitura::PedidosReservam : Leitura::EstoqueLivre;
}

QString descricao(Leitura leitura)
{
    return leitura == Leitura::PedidosReservam
               ? QStringLiteral("Estoque: já descontados os pedidos pendentes")
               : QStringLiteral("Estoque: os pedidos pendentes ainda não descontados");
}

double acervo(Leitura leitura, double qtestoque, double pedidasPendentes)
{
    if (leitura == Leitura::EstoqueLivre)
        return qtestoque;
    // Example: qtestoque -1 with 4 pending gives 3 shared.
    return quantidade(unidades(qtestoque) + pedidaUnidades(pedidasPendentes));
}

double faltaDoProduto(Leitura leitura, double qtestoque, double pedidasPendentes)
{
    return falta(quantidade(pedidaUnidades(pedidasPendentes)), acervo(leitura, qtestoque, pedidasPendentes));
}

bool antes(const Prioridade &a, const Prioridade &b)
{
    // An invalid QDate or QTime compares below every valid one.
    if (a.data != b.data)
        return a.data < b.data;
    if (a.hora != b.hora)
        return a.hora < b.hora;
    // Ties in date and time are broken by numped, so two different orders never compare equal.
    return a.numped < b.numped;
}

void Repartidor::setEstoque(qint32 codprod, double estoque)
{
    m_resta.insert(codprod, unidades(estoque));
}

double Repartidor::atender(qint32 codprod, double pedida)
{
    // A line asking for 0 or less takes nothing and leaves the stock untouched.
    const qint64 quer = unidades(pedida);
    if (quer <= 0)
        return 0;
    // operator[] inserts 0 for a product that was never set, so such a product gives nothing.
    qint64 &resta = m_resta[codprod];
    // Example: resta 3 and quer 5 give da 3 and leave resta 0. resta -2 gives da 0 and stays -2.
    const qint64 da = std::clamp<qint64>(resta, 0, quer);
    resta -= da;
    return quantidade(da);
}

QVector<double> repartir(const QVector<Linha> &linhas)
{
    Repartidor r;
    // Only the first line of each product sets its stock; the estoque of later lines of that
    // product is ignored.
    for (const Linha &l : linhas)
        if (!r.conhece(l.codprod))
            r.setEstoque(l.codprod, l.estoque);
    QVector<double> dado;
    dado.reserve(linhas.size());
    for (const Linha &l : linhas)
        dado.append(r.atender(l.codprod, l.pedida));
    return dado;
}

int linhasEmFalta(const QVector<Linha> &linhas)
{
    const QVector<double> dado = repartir(linhas);
    int n = 0;
    for (int i = 0; i < linhas.size(); ++i)
        if (unidades(dado.at(i)) < unidades(linhas.at(i).pedida))
            ++n;
    return n;
}

QHash<qint64, int> linhasEmFaltaPorPedido(Leitura leitura, QVector<PedidoPendente> pedidos)
{
    QHash<qint32, qint64> pedidas;
    QHash<qint32, double> qtestoque;
    for (const PedidoPendente &p : pedidos)
        for (const Linha &l : p.linhas) {
            pedidas[l.codprod] += pedidaUnidades(l.pedida);
            // If lines of a product carry different qtestoque values, the last one read is kept.
            qtestoque.insert(l.codprod, l.estoque);
        }
    Repartidor r;
    for (auto it = qtestoque.cbegin(); it != qtestoque.cend(); ++it)
        r.setEstoque(it.key(), acervo(leitura, it.value(), quantidade(pedidas.value(it.key()))));
    // The vector is taken by value, so the sort changes only this copy; the order of orders with
    // equal priority is kept.
    std::stable_sort(pedidos.begin(), pedidos.end(), [](const PedidoPendente &a, const PedidoPendente &b) {
        return antes(a.prioridade, b.prioridade);
    });
    QHash<qint64, int> out;
    for (const PedidoPendente &p : pedidos) {
        int n = 0;
        for (const Linha &l : p.linhas)
            if (unidades(r.atender(l.codprod, l.pedida)) < unidades(l.pedida))
                ++n;
        if (n)
            out.insert(p.prioridade.numped, n);
    }
    return out;
}

} // namespace ravelo::estoque
