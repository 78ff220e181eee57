/*
 * Checks the stock rule's functions directly on hand-built data, with no database. It covers the
 * shortfall of a request, how a product's stock is shared among its lines in turn, the stock each
 * reading of qtestoque leaves to share, the short lines of each order by priority, and the
 * distribution proposal with some orders left out. Each case is a table row whose name is streamed
 * into any failure. Every line carries its product's stock, repeated on each line of the same
 * product, and lines are served in the order given.
 */
#include "estoque/distribuicao.h"
#include "estoque/regra.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace ravelo::estoque;

namespace {

TEST(Regra, ShortfallAndSharingByTheSameRule)
{
    const struct {
        const char *name;
        double estoque, pedida, falta;
    } faltas[] = {
        {"covered", 10, 4, 0},        {"exact", 4, 4, 0},           {"short", 2.5, 4, 1.5},
        {"zero stock", 0, 4, 4},      {"negative stock", -3, 4, 4}, {"nothing asked", -3, 0, 0},
        {"fractions", 0.3, 0.7, 0.4}, {"negative asked", 5, -1, 0},
    };
    // The shortfall is what is asked beyond a stock floored at 0, and never below 0: 4 asked of
    // 2.5 is 1.5 short, 4 asked of -3 is 4 short, and -1 asked is 0 short.
    for (const auto &c : faltas)
        EXPECT_DOUBLE_EQ(falta(c.pedida, c.estoque), c.falta) << c.name;

    // Each Linha gives the product, the quantity asked and the product's stock; dado is what
    // repartir gives each line in turn.
    const struct {
        const char *name;
        QVector<Linha> linhas;
        QVector<double> dado;
    } partilhas[] = {
        {"one line", {{1, 5, 3}}, {3}},
        {"several lines of a product", {{1, 4, 5}, {1, 4, 5}, {1, 4, 5}}, {4, 1, 0}},
        {"other product in between", {{1, 2, 3}, {2, 9, 9}, {1, 2, 3}}, {2, 9, 1}},
        {"zero stock", {{1, 2, 0}, {1, 2, 0}}, {0, 0}},
        {"negative stock", {{1, 2, -5}}, {0}},
        {"fractions add up exactly", {{1, 0.1, 0.3}, {1, 0.2, 0.3}, {1, 0.1, 0.3}}, {0.1, 0.2, 0}},
        {"a line asking nothing takes nothing", {{1, 0, 1}, {1, -2, 1}, {1, 1, 1}}, {0, 0, 1}},
    };
    for (const auto &c : partilhas) {
        // Stock is taken line by line in order: three lines of 4 sharing 5 get 4, 1 and 0. A line
        // of another product in between does not use the first product's stock.
        EXPECT_EQ(repartir(c.linhas), c.dado) << c.name;
        int curtas = 0;
        // Short lines are counted by comparing unidades of what is given and what is asked, not
        // the raw doubles, and linhasEmFalta must agree with that count.
        for (int i = 0; i < c.linhas.size(); ++i)
            curtas += unidades(c.dado.at(i)) < unidades(c.linhas.at(i).pedida);
        EXPECT_EQ(linhasEmFalta(c.linhas), curtas) << c.name;
    }
}

// The stock a product's pending lines share under each reading, and what they
// together cannot get.
TEST(Regra, TheSharedStockUnderBothReadings)
{
    const struct {
        const char *name;
        double qtestoque, pedidas;
        double acervoReservam, faltaReservam, faltaLivre;
    } casos[] = {
        {"plentiful", 10, 4, 14, 0, 0},
        {"exactly covered", 0, 4, 4, 0, 4},
        {"short by what qtestoque is below zero", -3, 6, 3, 3, 6},
        {"more below zero than asked", -20, 3, -17, 3, 3},
        {"fractions", -0.1, 0.3, 0.2, 0.1, 0.3},
        {"nothing asked", -2, 0, -2, 0, 0},
        {"asked below zero asks nothing", 5, -1, 5, 0, 0},
    };
    for (const auto &c : casos) {
        // With PedidosReservam, the shared stock is qtestoque plus the positive quantity asked: -3
        // with 6 asked gives 3, and -20 with 3 gives -17. A request of -1 adds nothing. With
        // EstoqueLivre, it is qtestoque itself.
        EXPECT_DOUBLE_EQ(acervo(Leitura::PedidosReservam, c.qtestoque, c.pedidas), c.acervoReservam)
            << c.name;
        EXPECT_DOUBLE_EQ(acervo(Leitura::EstoqueLivre, c.qtestoque, c.pedidas), c.qtestoque) << c.name;
        // The product's shortfall is measured against that stock floored at 0: -20 with 3 asked
        // leaves -17 to share, so all 3 are short under both readings.
        EXPECT_DOUBLE_EQ(faltaDoProduto(Leitura::PedidosReservam, c.qtestoque, c.pedidas), c.faltaReservam)
            << c.name;
        EXPECT_DOUBLE_EQ(faltaDoProduto(Leitura::EstoqueLivre, c.qtestoque, c.pedidas), c.faltaLivre)
            << c.name;
    }
}

// Orders by priority whatever order they are given in; lines of each order in
// the grid's order. Each case's orders are numbered 1, 2, 3 oldest first
// unless their date or time says otherwise.
TEST(Regra, ShortLinesPerOrderAfterTheOrdersAhead)
{
    const QDate dia(2026, 12, 1);
    // Builds an order from its number, date, time and lines; a default QDate and QTime are what
    // the "no date" case passes.
    const auto pedido = [](qint64 n, QDate d, QTime h, QVector<Linha> l) {
        return PedidoPendente{{d, h, n}, std::move(l)};
    };
    const QTime nove(9, 0), dez(10, 0);
    const struct {
        const char *name;
        QVector<PedidoPendente> pedidos;
        QHash<qint64, int> reservam, livre;
    } casos[] = {
        {"plentiful", {pedido(1, dia, nove, {{1, 3, 10}}), pedido(2, dia, dez, {{1, 4, 10}})}, {}, {}},
        {"qtestoque 0: covered when the orders hold their quantities",
         {pedido(1, dia, nove, {{1, 3, 0}}), pedido(2, dia, dez, {{1, 4, 0}})},
         {},
         {{1, 1}, {2, 1}}},
        {"short: the newest order goes without",
         {pedido(2, dia, dez, {{1, 4, -2}}), pedido(1, dia, nove, {{1, 3, -2}})},
         {{2, 1}},
         {{1, 1}, {2, 1}}},
        {"the date decides before the number",
         {pedido(1, dia.addDays(1), nove, {{1, 3, -1}}), pedido(2, dia, nove, {{1, 3, -1}})},
         {{1, 1}},
         {{1, 1}, {2, 1}}},
        {"same date and time: the number decides",
         {pedido(9, dia, nove, {{1, 2, -1}}), pedido(3, dia, nove, {{1, 2, -1}})},
         {{9, 1}},
         {{3, 1}, {9, 1}}},
        {"no date goes first",
         {pedido(1, dia, nove, {{1, 2, 1}}), pedido(2, {}, {}, {{1, 2, 1}})},
         {},
         {{1, 1}, {2, 1}}},
        {"several lines of a product in one order",
         {pedido(1, dia, nove, {{1, 2, 1}, {1, 2, 1}}), pedido(2, dia, dez, {{1, 2, 1}})},
         {},
         {{1, 2}, {2, 1}}},
        {"fractions add up exactly", {pedido(1, dia, nove, {{1, 0.1, 0.1}, {1, 0.2, 0.1}})}, {}, {{1, 1}}},
        {"lines of 0 or less ask nothing and are never short",
         {pedido(1, dia, nove, {{1, 0, -1}, {1, -2, -1}, {1, 1, -1}}), pedido(2, dia, dez, {{1, 1, -1}})},
         {{2, 1}},
         {{1, 1}, {2, 1}}},
        {"more below zero than asked", {pedido(1, dia, nove, {{1, 1, -9}, {2, 1, 5}})}, {{1, 1}}, {{1, 1}}},
    };
    // In "short: the newest order goes without", qtestoque -2 with 3 + 4 asked gives a shelf of 5
    // when orders reserve. Order 1 at 09:00 takes 3, and order 2 gets 2 of its 4, so it is short.
    // Under EstoqueLivre the shelf is 0 and both orders are short.
    for (const auto &c : casos) {
        EXPECT_EQ(linhasEmFaltaPorPedido(Leitura::PedidosReservam, c.pedidos), c.reservam) << c.name;
        EXPECT_EQ(linhasEmFaltaPorPedido(Leitura::EstoqueLivre, c.pedidos), c.livre) << c.name;
    }
}

// Orders in the list's order (not by number); every figure written out by hand.
//   product 1 stock 10: 3 + 4 + 2, covers all
//   product 2 stock 5: 2 + 3, covers exactly
//   product 3 stock 4: 3 then 3, runs out in the middle of order 100
//   product 4 stock 0, product 5 stock -2: nothing to give
//   product 6 stock 7 on three lines of order 200: 3, 3, 1
//   product 7 stock 2.5: 1.25 then 1.5 gets 1.25
//   order 400 is left out: it would take product 3 first
QVector<PedidoADistribuir> pedidosDoExemplo()
{
    // After its first field, each line gives the product code, name, quantity asked, unit price
    // and the product's stock; valorCortado multiplies the quantity cut by that price.
    return {
        {300,
         "A",
         {{1, 1, "P1", 3, 10, 10},
          {2, 2, "P2", 2, 5, 5},
          {3, 3, "P3", 3, 2, 4},
          {4, 4, "P4", 2, 7, 0},
          {5, 7, "P7", 1.25, 4, 2.5}}},
        {400, "D", {{20, 3, "P3", 2, 2, 4}}},
        {100, "B", {{6, 2, "P2", 3, 5, 5}, {7, 3, "P3", 3, 2, 4}, {8, 5, "P5", 1, 3, -2}}},
        {200,
         "C",
         {{9, 6, "P6", 3, 1, 7},
          {10, 1, "P1", 4, 10, 10},
          {11, 6, "P6", 3, 1, 7},
          {12, 6, "P6", 3, 1, 7},
          {13, 7, "P7", 1.5, 4, 2.5}}},
        {500, "E", {{14, 1, "P1", 2, 10, 10}}},
    };
}

TEST(Distribuicao, EveryFigureAgreesWithTheOrdersWorkedByHand)
{
    // Order 400 is excluded. It keeps its quantity, and its line neither takes stock nor counts in
    // any product figure below.
    const Proposta p = propor(pedidosDoExemplo(), {400});
    const struct {
        qint64 numped;
        bool incluido;
        QVector<double> qt;
        int cortados;
        double valor;
    } pedidos[] = {
        {300, true, {3, 2, 3, 0, 1.25}, 1, 14},           // 2 x 7
        {400, false, {2}, 0, 0},                          // left out: untouched
        {100, true, {3, 1, 0}, 2, 7},                     // 2 x 2 + 1 x 3
        {200, true, {3, 4, 3, 1, 1.25}, 2, 2 + 0.25 * 4}, // 2 x 1 + 0.25 x 4
        {500, true, {2}, 0, 0},
    };
    // The proposal keeps the orders in the list's order, 300 first, including the excluded one.
    ASSERT_EQ(p.pedidos.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto &c = pedidos[i];
        const PropostaPedido &pp = p.pedidos.at(i);
        EXPECT_EQ(pp.numped, c.numped);
        EXPECT_EQ(pp.incluido, c.incluido) << c.numped;
        EXPECT_EQ(pp.qt, c.qt) << c.numped;
        EXPECT_EQ(pp.itensCortados, c.cortados) << c.numped;
        EXPECT_DOUBLE_EQ(pp.valorCortado, c.valor) << c.numped;
        EXPECT_EQ(pp.atendeTudo(), c.cortados == 0) << c.numped;
    }
    // Order 400 has nothing cut but counts neither as included nor as wholly served, so only order
    // 500 is served in full.
    EXPECT_EQ(p.incluidos, 4);
    EXPECT_EQ(p.atendidosPorInteiro, 1);
    // The total cut value sums the included orders: 14 for 300, 7 for 100 and 3 for 200.
    EXPECT_DOUBLE_EQ(p.valorCortado, 14 + 7 + 3);

    // Short products first, then by code; left = stock - served.
    const struct {
        qint32 codprod;
        double estoque, pedida, atendida, resta;
    } produtos[] = {
        {3, 4, 6, 4, 0},        {4, 0, 2, 0, 0},  {5, -2, 1, 0, -2}, {6, 7, 9, 7, 0},
        {7, 2.5, 2.75, 2.5, 0}, {1, 10, 9, 9, 1}, {2, 5, 5, 5, 0},
    };
    // Short products come first, then the rest, each group by code. Product 3's request counts
    // only the included orders: 3 + 3 = 6.
    ASSERT_EQ(p.produtos.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const auto &c = produtos[i];
        const PropostaProduto &pp = p.produtos.at(i);
        EXPECT_EQ(pp.codprod, c.codprod) << i;
        EXPECT_DOUBLE_EQ(pp.estoque, c.estoque) << c.codprod;
        EXPECT_DOUBLE_EQ(pp.pedida, c.pedida) << c.codprod;
        EXPECT_DOUBLE_EQ(pp.atendida, c.atendida) << c.codprod;
        // resta is stock less what was served and is not floored: product 5, with stock -2 and
        // nothing served, shows -2.
        EXPECT_DOUBLE_EQ(pp.resta(), c.resta) << c.codprod;
    }
}

TEST(Distribuicao, AnOrderTakenBackInTakesTheStockBeforeTheOrdersBelow)
{
    const Proposta tudo = propor(pedidosDoExemplo());
    // With nothing excluded, order 400 is second in the list and gets the 1 of product 3 that
    // order 300 left of the 4, so order 100, which comes after it, gets none.
    EXPECT_EQ(tudo.pedidos.at(1).qt, QVector<double>{1}); // order 400 now gets what 300 left of product 3
    EXPECT_EQ(tudo.pedidos.at(2).qt, (QVector<double>{3, 0, 0}));
    // Excluding every order leaves no included order and no product rows; an empty list gives an
    // empty proposal.
    const Proposta nada = propor(pedidosDoExemplo(), {300, 400, 100, 200, 500});
    EXPECT_EQ(nada.incluidos, 0);
    EXPECT_TRUE(nada.produtos.isEmpty());
    EXPECT_TRUE(propor({}).pedidos.isEmpty());
}

} // namespace
