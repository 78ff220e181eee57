// Every shortage figure against an independent oracle of the rule, on random
// shops and on the demo shop, under both readings of qtestoque: the shelf is
// qtestoque plus what the pending lines ask (or qtestoque itself), the orders
// take it oldest first, each order's lines in the order entered.
#include "app/pedidospendentes.h"
#include "core/formatsettings.h"
#include "db/query.h"
#include "estoque/distribuicao.h"
#include "estoque/faltas.h"
#include "ordercut/abrepedido.h"
#include "ordercut/distribuicao.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"
#include "support/dbfixture.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

using U = long long; // ten-thousandths

// Converts to whole ten-thousandths, rounded to the nearest, so sums of fractions compare exactly:
// u(0.1) + u(0.2) is 1000 + 2000, the same as u(0.3).
U u(double x)
{
    return std::llround(x * 10000);
}

// A pending line as the oracle keeps it: the product code and the quantity asked in
// ten-thousandths, which may be zero or negative.
struct LinhaO {
    int codprod;
    U qt;
};
struct PedidoO {
    qint64 numped;
    QString data, hora; // empty: none
    std::vector<LinhaO> linhas;
    // Sort key for priority. false sorts before true, so an order with no date comes first. ISO
    // dates then compare as text in calendar order. A missing time sorts before any time, and the
    // order number breaks the remaining ties. So order 30 with no date goes ahead of order 10
    // dated 2026-12-01.
    auto chave() const { return std::make_tuple(!data.isEmpty(), data, !hora.isEmpty(), hora, numped); }
};

// The shop as the oracle reads it: pending orders as the list picks them.
struct Loja {
    // Stock of every product in cadprod, in ten-thousandths. prateleira reads it with at(), so
    // each line's product has to be here, which the join in ler keeps true.
    std::map<int, U> qtestoque;
    std::vector<PedidoO> pedidos; // oldest first

    static Loja ler(Connection &conn)
    {
        Loja l;
        Query q(conn);
        q.setSQL({"select codprod, qtestoque from cadprod"});
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            l.qtestoque[int(q.fieldAt(r, 0).asInteger())] = u(q.fieldAt(r, 1).asDouble());
        Query param(conn), lista(conn);
        param.add("select 1");
        // The pending orders come from the application's own search, so the oracle checks the same
        // set of orders the list shows rather than choosing them itself.
        PedidosPendentes::pesquisar(param, lista);
        for (int r = 0; r < lista.recordCount(); ++r) {
            PedidoO p;
            p.numped = lista.fieldAt(r, lista.indexOf("numped")).asInteger();
            const Field d = lista.fieldAt(r, lista.indexOf("dtpedido"));
            const Field h = lista.fieldAt(r, lista.indexOf("HrPedido"));
            // A null date or time is kept as an empty string, which chave sorts ahead of any
            // value.
            p.data = d.isNull() ? QString() : d.value().toDate().toString(Qt::ISODate);
            p.hora = h.isNull() ? QString() : h.value().toString();
            Query itens(conn);
            // The join with cadprod drops lines whose product is not registered. Ordering by
            // coditem keeps each order's lines in the order they were entered, which is the order
            // they take stock in.
            itens.setSQL(
                {QStringLiteral("select pedidoitens.codprod, pedidoitens.qt from pedidoitens join cadprod"
                                " on cadprod.codprod = pedidoitens.codprod where numped = %1"
                                " order by coditem")
                     .arg(p.numped)});
            itens.open();
            for (int k = 0; k < itens.recordCount(); ++k)
                p.linhas.push_back({int(itens.fieldAt(k, 0).asInteger()), u(itens.fieldAt(k, 1).asDouble())});
            l.pedidos.push_back(p);
        }
        // Sorts by chave whatever order the list returned, so the oracle's priority does not rest
        // on the list's own sorting.
        std::sort(l.pedidos.begin(), l.pedidos.end(),
                  [](const PedidoO &a, const PedidoO &b) { return a.chave() < b.chave(); });
        return l;
    }

    // Total asked of a product by all pending orders; lines of 0 or less ask nothing and are
    // skipped.
    U pedidas(int codprod) const
    {
        U s = 0;
        for (const PedidoO &p : pedidos)
            for (const LinhaO &l : p.linhas)
                if (l.codprod == codprod && l.qt > 0)
                    s += l.qt;
        return s;
    }
    U prateleira(bool reservam, int codprod) const
    {
        // When orders reserve, qtestoque already has the pending quantities taken out, so they are
        // added back: qtestoque -3 with 6 asked gives a shelf of 3. Otherwise the shelf is
        // qtestoque itself.
        return qtestoque.at(codprod) + (reservam ? pedidas(codprod) : 0);
    }
    // What each line gets, order by order.
    std::vector<std::vector<U>> atendido(bool reservam) const
    {
        std::map<int, U> resta;
        for (const auto &[c, _] : qtestoque)
            resta[c] = std::max<U>(0, prateleira(reservam, c));
        std::vector<std::vector<U>> out;
        for (const PedidoO &p : pedidos) {
            out.emplace_back();
            for (const LinhaO &l : p.linhas) {
                // Each positive line takes what it asks or what is left, whichever is less. With 4
                // left, lines of 3 and 3 get 3 and 1. Lines of 0 or less get 0 and leave the rest
                // untouched.
                const U da = l.qt > 0 ? std::min(l.qt, resta[l.codprod]) : 0;
                resta[l.codprod] -= da;
                out.back().push_back(da);
            }
        }
        return out;
    }
    // What the orders before pedidos[i] ask of a product.
    U antes(size_t i, int codprod) const
    {
        // Sums only orders strictly before i, so the order's own lines are never included.
        U s = 0;
        for (size_t k = 0; k < i; ++k)
            for (const LinhaO &l : pedidos[k].linhas)
                if (l.codprod == codprod && l.qt > 0)
                    s += l.qt;
        return s;
    }
};

QString texto(U x)
{
    // Up to 15 significant digits with a decimal comma: 2500 gives "0,25", 30000 gives "3".
    return QString::number(double(x) / 10000, 'g', 15).replace('.', ',');
}

class OraculoTest : public DbTest {
protected:
    // Draws 1 to 5 products and up to 6 orders, always taking the draws in the same sequence, so
    // one seed always yields the same shops.
    static void sortear(QRandomGenerator &rng)
    {
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente) VALUES (1, 'JOSÉ')");
        const int produtos = 1 + int(rng.bounded(5));
        // Zero is listed twice, which doubles its chance of being drawn.
        const double estoques[] = {-5, -1.5, -0.1, 0, 0, 0.3, 1, 2, 4, 7.5, 10};
        for (int c = 1; c <= produtos; ++c)
            exec(QStringLiteral("INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (%1, 'P%1', %2)")
                     .arg(c)
                     .arg(estoques[rng.bounded(int(std::size(estoques)))]));
        // Date and time are drawn separately, so an order may have a date but no time, or a time
        // but no date. The repeated date and the repeated 10:00 produce ties that only the order
        // number settles.
        const char *datas[] = {"NULL", "'2026-12-01'", "'2026-12-01'", "'2026-12-02'"};
        const char *horas[] = {"NULL", "'09:00:00'", "'10:00:00'", "'10:00:00'"};
        const double qts[] = {-1, 0, 0.1, 0.5, 1, 1, 2, 2, 3, 5};
        const int pedidos = 1 + int(rng.bounded(6));
        int coditem = 0;
        for (int n = 1; n <= pedidos; ++n) {
            const qint64 numped = 100 + rng.bounded(900);
            // A number already used is skipped, not redrawn, so a shop can hold fewer orders than
            // were drawn.
            if (scalar(QStringLiteral("select count(*) from pedido where numped=%1").arg(numped)).toInt())
                continue;
            // One in eight is no longer pending.
            exec(QStringLiteral("INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, numpedtab,"
                                " tipopedido) VALUES (%1, '%2', %3, %4, 1, 1, 'V')")
                     .arg(numped)
                     .arg(rng.bounded(8) ? "N" : "S")
                     .arg(datas[rng.bounded(4)], horas[rng.bounded(4)]));
            const int linhas = 1 + int(rng.bounded(4));
            for (int k = 0; k < linhas; ++k)
                exec(QStringLiteral("INSERT INTO pedidoitens (coditem, numped, codcli, codprod, qt, punit)"
                                    " VALUES (%1, %2, 1, %3, %4, 2)")
                         .arg(++coditem)
                         .arg(numped)
                         .arg(1 + rng.bounded(produtos))
                         .arg(qts[rng.bounded(int(std::size(qts)))]));
        }
    }

    // Every added figure against the oracle; the failure names the shop.
    static void conferir(const std::string &loja)
    {
        const Loja l = Loja::ler(conn());
        for (bool reservam : {true, false}) {
            setPedidosReservam(reservam);
            const std::string onde = loja + (reservam ? " (pedidos reservam)" : " (estoque livre)");
            // The shop is read once; only the reading changes between the two passes. dado holds
            // what every line gets under the current reading.
            const auto dado = l.atendido(reservam);

            // FALTAS, and the editor's count of each order with OUTROS PEDIDOS.
            QHash<qint64, int> faltas;
            for (size_t i = 0; i < l.pedidos.size(); ++i) {
                int n = 0;
                // A line is short when it gets less than it asks. Lines of 0 or less get 0, which
                // is never less than what they ask, so they are never short.
                for (size_t k = 0; k < l.pedidos[i].linhas.size(); ++k)
                    n += dado[i][k] < l.pedidos[i].linhas[k].qt;
                // An order with no short line is left out of the map, so porPedido must leave it
                // out too for the equality to hold.
                if (n)
                    faltas.insert(l.pedidos[i].numped, n);
            }
            ASSERT_EQ(Faltas(conn()).porPedido(), faltas) << onde;

            for (size_t i = 0; i < l.pedidos.size(); ++i) {
                const PedidoO &p = l.pedidos[i];
                Query itens(conn()), outrosQ(conn());
                abrePedido(itens, outrosQ, QString::number(p.numped));
                MemTable t;
                t.load(itens);
                OutrosPedidos outros;
                outros.ler(outrosQ, p.numped, estoque::leituraDe(conn()));
                ASSERT_EQ(itensEmFalta(t.rows(), outros), faltas.value(p.numped)) << onde << " " << p.numped;
                const auto corte = cortePeloEstoque(t.rows(), outros);
                for (size_t k = 0; k < p.linhas.size(); ++k) {
                    const LinhaO &x = p.linhas[k];
                    // A cut is expected only for a positive line that gets something other than
                    // what it asks, and then it equals what the line gets. A line fully served, or
                    // asking nothing, expects no value.
                    const std::optional<double> f6 = x.qt > 0 && dado[i][k] != x.qt
                                                         ? std::optional(double(dado[i][k]) / 10000)
                                                         : std::nullopt;
                    ASSERT_EQ(corte.at(int(k)), f6) << onde << " " << p.numped << " F6 line " << k;
                    // First figure of OUTROS PEDIDOS: what all pending orders ask of the product,
                    // less this order's own positive lines of it.
                    U outrosAsk = l.pedidas(x.codprod);
                    for (const LinhaO &y : p.linhas)
                        if (y.codprod == x.codprod && y.qt > 0)
                            outrosAsk -= y.qt;
                    // Its "resta" is the shelf floored at 0, less what the orders ahead ask,
                    // floored at 0 again: a shelf of 4 with 3 asked ahead leaves 1. This order's
                    // own earlier lines are not subtracted.
                    const U resta = std::max<U>(0, std::max<U>(0, l.prateleira(reservam, x.codprod)) -
                                                       l.antes(i, x.codprod));
                    ASSERT_EQ(outros.texto(t.row(int(k))),
                              QStringLiteral("%1 (resta %2)").arg(texto(outrosAsk), texto(resta)))
                        << onde << " " << p.numped << " line " << k;
                }
            }

            // "Faltas Gerais" and the orders below each product.
            std::map<int, std::tuple<U, U, int>> geral; // falta, asked, orders
            for (const auto &[c, _] : l.qtestoque) {
                const U pedida = l.pedidas(c);
                // The shortfall is what is asked beyond the floored shelf: 6 asked of a shelf of 4
                // gives 2, and a negative shelf makes the whole request short.
                const U falta = pedida - std::min(pedida, std::max<U>(0, l.prateleira(reservam, c)));
                int n = 0;
                for (const PedidoO &p : l.pedidos)
                    n += std::any_of(p.linhas.begin(), p.linhas.end(),
                                     [c = c](const LinhaO &x) { return x.codprod == c && x.qt > 0; });
                if (falta > 0)
                    geral[c] = {falta, pedida, n};
            }
            const auto lidos = Faltas(conn()).geral();
            ASSERT_EQ(lidos.size(), int(geral.size())) << onde;
            for (const auto &p : lidos) {
                ASSERT_TRUE(geral.count(p.codprod)) << onde << " " << p.codprod;
                const auto &[falta, pedida, n] = geral[p.codprod];
                EXPECT_EQ(u(p.falta), falta) << onde << " " << p.codprod;
                EXPECT_EQ(u(p.pedida), pedida) << onde << " " << p.codprod;
                EXPECT_EQ(p.pedidos, n) << onde << " " << p.codprod;
                QStringList esperados, vistos;
                for (const PedidoO &o : l.pedidos) {
                    U s = 0;
                    for (const LinhaO &x : o.linhas)
                        if (x.codprod == p.codprod && x.qt > 0)
                            s += x.qt;
                    // Expected per product: each order in priority order with the sum of its
                    // positive lines; orders asking nothing are left out.
                    if (s > 0)
                        esperados << QStringLiteral("%1:%2").arg(o.numped).arg(texto(s));
                }
                for (const auto &o : Faltas(conn()).pedidosDoProduto(p.codprod))
                    vistos << QStringLiteral("%1:%2").arg(o.numped).arg(texto(u(o.qt)));
                EXPECT_EQ(vistos, esperados) << onde << " " << p.codprod;
            }

            // "Distribuir estoque" over every pending order, oldest first.
            QVector<QPair<qint64, QString>> ordem;
            // Every pending order goes to the distribution in priority order and none is excluded,
            // so its shares must match the oracle's.
            for (const PedidoO &p : l.pedidos)
                ordem.append({p.numped, QString()});
            const DistribuicaoLida lida = carregarDistribuicao(conn(), ordem);
            const estoque::Proposta proposta =
                estoque::propor(paraDistribuir(lida.pedidos), {}, lida.acervos);
            ASSERT_EQ(proposta.pedidos.size(), int(l.pedidos.size())) << onde;
            for (size_t i = 0; i < l.pedidos.size(); ++i)
                for (size_t k = 0; k < l.pedidos[i].linhas.size(); ++k) {
                    const LinhaO &x = l.pedidos[i].linhas[k];
                    // Positive lines must be proposed at what the oracle gives them; lines of 0 or
                    // less keep the quantity entered.
                    EXPECT_EQ(u(proposta.pedidos.at(int(i)).qt.at(int(k))), x.qt > 0 ? dado[i][k] : x.qt)
                        << onde << " F7 " << l.pedidos[i].numped << " line " << k;
                }
            for (const auto &p : proposta.produtos) {
                U atendida = 0;
                for (size_t i = 0; i < l.pedidos.size(); ++i)
                    for (size_t k = 0; k < l.pedidos[i].linhas.size(); ++k)
                        if (l.pedidos[i].linhas[k].codprod == p.codprod)
                            atendida += dado[i][k];
                EXPECT_EQ(u(p.atendida), atendida) << onde << " F7 product " << p.codprod;
                // The remainder is the unfloored shelf less what was served, so a product with a
                // negative shelf shows a negative remainder.
                EXPECT_EQ(u(p.resta()), l.prateleira(reservam, p.codprod) - atendida)
                    << onde << " F7 product " << p.codprod;
            }
        }
    }
};

TEST_F(OraculoTest, EveryFigureAgreesWithTheOracleOnRandomShops)
{
    // Shop formats are set around the checks and reset after them; the expected texts are written
    // with a decimal comma.
    applyShopFormats();
    // With a fixed seed, all 60 shops are the same on every run, so a failure names a shop that
    // can be drawn again.
    QRandomGenerator rng(20261213);
    for (int loja = 0; loja < 60; ++loja) {
        DbTest::SetUp();
        sortear(rng);
        // An ASSERT inside conferir only returns from conferir. This wrapper turns such a fatal
        // failure into the end of this test, so the loop stops at the first shop that fails.
        ASSERT_NO_FATAL_FAILURE(conferir("shop " + std::to_string(loja)));
    }
    resetFormatSettings();
}

TEST_F(OraculoTest, EveryFigureAgreesWithTheOracleOnTheDemoShop)
{
    applyShopFormats();
    loadDemo();
    ASSERT_NO_FATAL_FAILURE(conferir("demo"));
    resetFormatSettings();
}

} // namespace
