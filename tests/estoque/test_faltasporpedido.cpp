#include "db/query.h"
#include "estoque/faltas.h"
#include "ordercut/abrepedido.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"
#include "support/dbfixture.h"

#include <QMap>

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

// One shop on the server, every figure worked out by hand under both readings
// of qtestoque. Priority: 30 (no date) first, then 10, 5 and 20 (same time
// as 5, higher number), 7 last.
//   product 1 qtestoque 10: asked 2 + 5 + 20
//   product 2 qtestoque 0: asked 4 + 1, and 0 and -1 that ask nothing
//   product 3 qtestoque -3: asked 2 + 2 + 1 + 1
//   product 4 qtestoque -0.1: asked 0.1 + 0.2 by one order
//   product 5 qtestoque -20: asked 3
class FaltasPorPedidoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente) VALUES (1, 'JOSÉ')");
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (1, 'SOBRA', 10), (2, 'JUSTO', 0),"
             " (3, 'FALTA', -3), (4, 'FRACAO', -0.1), (5, 'MUITO NEGATIVO', -20)");
        exec("INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, numpedtab, tipopedido) VALUES "
             "(10, 'N', '2026-12-01', '09:00:00', 1, 1, 'V'), (5, 'N', '2026-12-01', '10:00:00', 1, 1, 'V'),"
             " (20, 'N', '2026-12-01', '10:00:00', 1, 1, 'V'), (30, 'N', NULL, NULL, 1, 1, 'V'),"
             " (7, 'N', '2026-12-02', '08:00:00', 1, 1, 'V'),"
             // Not pending: asks nothing of anyone.
             " (40, 'S', '2026-11-01', '08:00:00', 1, 1, 'V')");
        int coditem = 0;
        const std::pair<qint64, const char *> pedidos[] = {{10, "3:2 2:4 1:5"}, {5, "3:2 4:0.1 4:0.2"},
                                                           {20, "3:1 2:0 5:3"}, {30, "1:2 2:-1"},
                                                           {7, "3:1 2:1 1:20"}, {40, "3:50 1:50"}};
        for (const auto &[numped, itens] : pedidos)
            for (const QString &par : QString::fromLatin1(itens).split(' '))
                exec(QStringLiteral("INSERT INTO pedidoitens (coditem, numped, codcli, codprod, qt, punit) "
                                    "VALUES (%1, %2, 1, %3, %4, 1)")
                         .arg(++coditem)
                         .arg(numped)
                         .arg(par.section(':', 0, 0), par.section(':', 1, 1)));
    }

    // The order as the editor opens it: items and OUTROS PEDIDOS.
    struct Aberto {
        MemTable tabela;
        OutrosPedidos outros;
    };
    static void abrir(qint64 numped, Aberto &a)
    {
        Query itens(conn()), outros(conn());
        abrePedido(itens, outros, QString::number(numped));
        a.tabela.load(itens);
        a.outros.ler(outros, numped, estoque::leituraDe(conn()));
    }
};

TEST_F(FaltasPorPedidoTest, EveryFigureAfterTheOrdersAheadUnderBothReadings)
{
    const struct {
        bool reservam;
        QHash<qint64, int> faltas;
        // Product: shortfall, asked, orders; only the short ones, largest first.
        QVector<std::tuple<qint32, double, double, int>> geral;
        // OUTROS PEDIDOS of order 5's product 3 and of order 7's product 2.
        QString outros5, outros7;
        // What F6 leaves in order 5's lines.
        QVector<std::optional<double>> corte5;
    } cases[] = {
        {true,
         {{5, 2}, {20, 2}, {7, 1}},
         {{3, 3, 6, 4}, {5, 3, 3, 1}, {4, 0.1, 0.3, 1}},
         "4 (resta 1)",
         "4 (resta 1)",
         {1, {}, 0.1}},
        {false,
         {{10, 2}, {5, 3}, {20, 2}, {7, 3}},
         {{1, 17, 27, 3}, {3, 6, 6, 4}, {2, 5, 5, 2}, {5, 3, 3, 1}, {4, 0.3, 0.3, 1}},
         "4 (resta 0)",
         "4 (resta 0)",
         {0, 0, 0}},
    };
    for (const auto &c : cases) {
        setPedidosReservam(c.reservam);
        const char *leitura = c.reservam ? "pedidos reservam" : "estoque livre";
        EXPECT_EQ(Faltas(conn()).porPedido(), c.faltas) << leitura;

        const QVector<Faltas::Produto> geral = Faltas(conn()).geral();
        ASSERT_EQ(geral.size(), c.geral.size()) << leitura;
        for (int i = 0; i < geral.size(); ++i) {
            const auto &[codprod, falta, pedida, pedidos] = c.geral.at(i);
            EXPECT_EQ(geral.at(i).codprod, codprod) << leitura << " " << i;
            EXPECT_DOUBLE_EQ(geral.at(i).falta, falta) << leitura << " " << codprod;
            EXPECT_DOUBLE_EQ(geral.at(i).pedida, pedida) << leitura << " " << codprod;
            EXPECT_EQ(geral.at(i).pedidos, pedidos) << leitura << " " << codprod;
        }

        // The editor counts each order's lines as FALTAS does.
        for (qint64 numped : {10, 5, 20, 30, 7}) {
            Aberto a;
            abrir(numped, a);
            EXPECT_EQ(itensEmFalta(a.tabela.rows(), a.outros), c.faltas.value(numped))
                << leitura << " " << numped;
        }
        Aberto cinco, sete;
        abrir(5, cinco);
        abrir(7, sete);
        EXPECT_EQ(cinco.outros.texto(cinco.tabela.row(0)), c.outros5) << leitura;
        EXPECT_EQ(sete.outros.texto(sete.tabela.row(1)), c.outros7) << leitura;
        EXPECT_EQ(cortePeloEstoque(cinco.tabela.rows(), cinco.outros), c.corte5) << leitura;
    }
}

TEST_F(FaltasPorPedidoTest, OrdersOfAProductByPriorityWithWhatTheyAsk)
{
    // Lines of 0 or less ask nothing: orders 20 and 30 are not listed for product 2.
    const auto pedidos = Faltas(conn()).pedidosDoProduto(2);
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.at(0).numped, 10);
    EXPECT_DOUBLE_EQ(pedidos.at(0).qt, 4);
    EXPECT_EQ(pedidos.at(1).numped, 7);
    QStringList ordem;
    for (const auto &p : Faltas(conn()).pedidosDoProduto(3))
        ordem << QString::number(p.numped);
    EXPECT_EQ(ordem.join(' '), "10 5 20 7");
}

} // namespace
