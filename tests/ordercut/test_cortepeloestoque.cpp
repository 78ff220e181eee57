/*
 * Tests the stock cut. First come the pure functions itensEmFalta and cortePeloEstoque over lists
 * of ItemRow. Then order 500 is opened in the TfrmLista editor through TvuzOduver: F6 cuts short
 * lines, colours them, updates the status bar, and Salvar writes the result. The fixture seeds six
 * products with stock from 50 down to -1 and an older order 400 that also wants product 3.
 * setPedidosReservam chooses whether qtestoque is read as the shelf (false) or as what pending
 * orders left (true). Message boxes are collected by dialogs, so their texts can be checked
 * afterwards.
 */
#include "app/ui/mainwindow.h"
#include "core/formatsettings.h"
#include "db/statementlog.h"
#include "login/session.h"
#include "ordercut/outrospedidos.h"
#include "ordercut/ui/frmlista.h"
#include "support/dbfixture.h"
#include "support/editorloop.h"
#include "support/recordingdialogs.h"

#include <QBrush>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;

namespace {

// One row per line of the order, in the grid's order: product, stock, the
// quantity now and as sold; what F6 leaves in it (empty: unchanged), and the
// lines the status bar counts short before F6.
TEST(CortePeloEstoque, SharesEachProductsStockOverItsLinesInGridOrder)
{
    struct Linha {
        qint32 codprod;
        std::optional<double> stock, asked, sold, expected;
    };
    // Nine lines of 20 against 122: six take 120, the seventh gets 2, and the last two get 0, so
    // three are short. A line's current quantity consumes stock even when lowered: 1 of 4, then 5
    // asked, leaves 3. Other products' lines are skipped. Zero, negative or missing stock cuts to
    // 0. A quantity raised above the sale (7 against a sale of 5, with 6 in stock) is cut to 5.
    // The test expects 0.1 + 0.2 against 0.3 to count as covered, though in doubles 0.1 + 0.2
    // exceeds 0.3.
    const struct {
        const char *name;
        QVector<Linha> linhas;
        int emFalta;
    } cases[] = {
        {"covered", {{1, 50, 5, 5, {}}}, 0},
        {"exact", {{1, 5, 5, 5, {}}}, 0},
        {"one line short", {{1, 2, 5, 5, 2}}, 1},
        {"fractional", {{1, 1.5, 2.5, 2.5, 1.5}}, 1},
        {"fractions that add up exactly", {{1, 0.3, 0.1, 0.1, {}}, {1, 0.3, 0.2, 0.2, {}}}, 0},
        {"zero stock", {{1, 0, 5, 5, 0}}, 1},
        {"negative stock", {{1, -1, 5, 5, 0}}, 1},
        {"no stock value", {{1, std::nullopt, 5, 5, 0}}, 1},
        {"raised above the sale", {{1, 6, 7, 5, 5}}, 1},
        {"already cut to the stock", {{1, 2, 2, 5, {}}}, 0},
        {"emptied cell", {{1, 2, std::nullopt, 5, {}}}, 0},
        {"nine lines share 122",
         {{7, 122, 20, 20, {}},
          {7, 122, 20, 20, {}},
          {7, 122, 20, 20, {}},
          {7, 122, 20, 20, {}},
          {7, 122, 20, 20, {}},
          {7, 122, 20, 20, {}},
          {7, 122, 20, 20, 2},
          {7, 122, 20, 20, 0},
          {7, 122, 20, 20, 0}},
         3},
        {"lines of another product in between",
         {{1, 4, 3, 3, {}}, {2, 10, 9, 9, {}}, {1, 4, 3, 3, 1}, {2, 10, 1, 1, {}}},
         1},
        {"a line already lowered leaves stock to the next", {{1, 4, 1, 3, {}}, {1, 4, 5, 5, 3}}, 1},
        {"zero stock on several lines", {{1, 0, 2, 2, 0}, {1, 0, 3, 3, 0}}, 2},
        {"negative stock on several lines", {{1, -4, 2, 2, 0}, {1, -4, 3, 3, 0}}, 2},
        {"a line cut to 0 takes nothing", {{1, 2, 0, 2, {}}, {1, 2, 2, 2, {}}}, 0},
    };
    for (const auto &c : cases) {
        QVector<ItemRow> rows;
        for (const Linha &l : c.linhas) {
            ItemRow row;
            row.codprod = l.codprod;
            // In ItemRow, qt holds the product's stock, qtVendida the quantity now in the cell,
            // and QtOrig the quantity as sold.
            row.qt = l.stock;
            row.qtVendida = l.asked;
            row.QtOrig = l.sold;
            rows.append(row);
        }
        EXPECT_EQ(itensEmFalta(rows, OutrosPedidos()), c.emFalta) << c.name;
        // One entry per row. An empty entry leaves the row unchanged.
        const auto cortes = cortePeloEstoque(rows, OutrosPedidos());
        ASSERT_EQ(cortes.size(), rows.size()) << c.name;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(cortes.at(i), c.linhas.at(i).expected) << c.name << " line " << i;
            // Applying the cuts as the editor would must leave nothing short, so the two functions
            // agree on what "short" means.
            if (cortes.at(i))
                rows[i].qtVendida = cortes.at(i);
        }
        EXPECT_EQ(itensEmFalta(rows, OutrosPedidos()), 0) << c.name << ": nothing short after the cut";
    }
}

// qtestoque read as the shelf unless a test says otherwise.
class CortePeloEstoqueTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The shelf reading must be set before seeding, because the default test later switches
        // it.
        setPedidosReservam(false);
        seed();
    }
    void TearDown() override { resetFormatSettings(); }

    static void seed()
    {
        // paramgerais row the editor reads; no other table needs it.
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (9, 'MERCADO NOVE', 'NOVE')");
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis) VALUES "
             "(1, 'SOBRA', 50, 6, 12.5, 5), (2, 'EXATO', 5, 4, 10, 5), (3, 'POUCO', 2, 4, 10, 5), "
             "(4, 'ZERADO', 0, 4, 10, 5), (5, 'NEGATIVO', -1, 4, 10, 5), (6, 'FRACAO', 1.5, 4, 10, 5)");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vldesconto) "
             "VALUES (500, 'N', 9, 1, 1, 'V', 0), (400, 'N', 9, 1, 1, 'V', 0)");
        // Order 500 asks 5 of products 1 to 5 and 2.5 of product 6, always at price 10 except
        // product 1.
        exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES "
             "(1, 500, 1, 9, 1, 5, 12.5, 62.5), (2, 500, 1, 9, 2, 5, 10, 50), (3, 500, 1, 9, 3, 5, 10, 50), "
             "(4, 500, 1, 9, 4, 5, 10, 50), (5, 500, 1, 9, 5, 5, 10, 50), (6, 500, 1, 9, 6, 2.5, 10, 25), "
             "(7, 400, 1, 9, 3, 1, 10, 10)"); // an older order wants product 3 too
        // Session globals. The snapshot below includes ruptura's user columns, so two runs
        // compared against each other must see the same values.
        USUARIO = "ANA";
        CODUSUARIO = "7";
    }

    // Opens order 500 in the editor, runs `act` inside its modal loop, and
    // returns what the database holds afterwards.
    QString withEditor(const std::function<void(TfrmLista &)> &act)
    {
        // A fresh connection and window each time, so a second run in the same test reads the
        // database anew.
        TvuzOduver main(AppSettings{}, newConnection());
        EXPECT_TRUE(main.locateNumped("500"));
        EXPECT_TRUE(test::withEditor(main, act));
        // Items, ruptura, stock and orders go into one string, so two runs are compared with a
        // single EXPECT_EQ.
        return scalar(
                   "select concat_ws(' / ',"
                   " (select group_concat(concat_ws(',', coditem, qt, vlliq, percomissao, pcusto, vlcusto,"
                   "  vllucro, perlucro, vllucroreal, perlucroreal, vlcomissao) order by coditem) from "
                   "pedidoitens),"
                   " (select group_concat(concat_ws(',', CodProd, CodCli, Qt, CodUsur, Usuario, NumPed, "
                   "VLUNIT)"
                   "  order by CodProd) from ruptura),"
                   " (select group_concat(concat_ws(',', codprod, qtestoque) order by codprod) from cadprod),"
                   " (select group_concat(concat_ws(',', numped, Pronto, vltotal, vlliquido, vlcusto, "
                   "vlcomissao)"
                   "  order by numped) from pedido))")
            .toString();
    }

    RecordingDialogs dialogs;
};

// The items and OUTROS PEDIDOS travel together: the editor does not read the
// figures a second time when it loads the order.
TEST_F(CortePeloEstoqueTest, OpeningAnOrderReadsOutrosPedidosOnce)
{
    TvuzOduver main(AppSettings{}, newConnection());
    // Waits for the background statements, so they do not land in the log captured below.
    ASSERT_TRUE(main.aguardarFaltas()); // its statements run on a thread of their own
    ASSERT_TRUE(main.locateNumped("500"));
    StatementLog::clear();
    StatementLog::setEnabled(true);
    EXPECT_TRUE(test::withEditor(main, [](TfrmLista &f) {
        // Row 2 is product 3. Order 400 is older and takes 1, so 2 - 1 leaves 1.
        EXPECT_EQ(f.memTable().index(2, MemTable::ColumnCount).data().toString(), "1 (resta 1)");
    }));
    StatementLog::setEnabled(false);
    // Only one statement carries the subquery, so the figures are read once with the items.
    EXPECT_EQ(
        StatementLog::entries().filter("pedidoitens.codprod in (select codprod from pedidoitens").size(), 1)
        << StatementLog::entries().join(" || ").toStdString();
    StatementLog::clear();
}

TEST_F(CortePeloEstoqueTest, CutsShortItemsPaintsThemAndSavesAsTypedQuantitiesWould)
{
    const QString cutByKey = withEditor([this](TfrmLista &f) {
        MemTable &t = f.memTable();
        ASSERT_EQ(t.rowCount(), 6);
        EXPECT_EQ(t.headerData(MemTable::ColumnCount, Qt::Horizontal, Qt::DisplayRole).toString(),
                  "OUTROS PEDIDOS");
        EXPECT_EQ(t.index(2, MemTable::ColumnCount).data().toString(), "1 (resta 1)"); // order 400 is older
        EXPECT_EQ(t.index(0, MemTable::ColumnCount).data().toString(), "0 (resta 50)");
        // The four short lines are product 3 (5 wanted, 1 left), product 4 (0), product 5 (-1) and
        // product 6 (1.5 of 2.5).
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 4");
        // FALTA keeps its own figure; where the shared rule gives another, the cell says so.
        EXPECT_EQ(t.index(3, MemTable::ColFalta).data().toString(), "0");
        EXPECT_TRUE(t.index(3, MemTable::ColFalta).data(Qt::ToolTipRole).toString().startsWith("Faltam 5 "));
        // For product 5 the FALTA cell shows 5 - (-1) = 6, while the tooltip gives 5, the most the
        // line can lose.
        EXPECT_EQ(t.index(4, MemTable::ColFalta).data().toString(), "6");
        EXPECT_TRUE(t.index(4, MemTable::ColFalta).data(Qt::ToolTipRole).toString().startsWith("Faltam 5 "));
        // Order 400 is older and takes 1 of product 3's 2 first.
        EXPECT_TRUE(t.index(2, MemTable::ColFalta).data(Qt::ToolTipRole).toString().startsWith("Faltam 4 "));
        EXPECT_FALSE(t.index(0, MemTable::ColFalta).data(Qt::ToolTipRole).isValid() &&
                     !t.index(0, MemTable::ColFalta).data(Qt::ToolTipRole).toString().isEmpty());

        f.activateWindow();
        // The key only reaches the grid's shortcut once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(f.DBGrid1(), Qt::Key_F6);
        // A button's shortcut clicks it once its press is shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.row(2).changed(); }, 2000));
        EXPECT_TRUE(dialogs.entries.isEmpty()) << dialogs.texts().join("|").toStdString();
        // Fractions are displayed with the shop's comma.
        const QStringList expected = {"5", "5", "1", "0", "0", "1,5"};
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(t.index(r, MemTable::ColQtVendida).data().toString(), expected[r]) << r;
        // Only cut rows get the changed colour; rows 0 and 1 keep no background.
        EXPECT_FALSE(t.index(0, 1).data(Qt::BackgroundRole).isValid());
        EXPECT_FALSE(t.index(1, 1).data(Qt::BackgroundRole).isValid());
        for (int r = 2; r < 6; ++r)
            EXPECT_EQ(t.index(r, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
                      MemTable::changedColor());
        EXPECT_EQ(f.pstatusPanel(0)->text(), "Itens: 6");
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 0");
        EXPECT_EQ(f.pstatusPanel(2)->text(), "Valor cortado: 150,00"); // (4 + 5 + 5 + 1) x 10
        EXPECT_TRUE(f.btnCortarEstoque()->toolTip().contains("F6"));
        EXPECT_TRUE(f.isVisible()); // nothing is saved until "Salvar"
        f.btnSalvar()->click();
    });
    EXPECT_TRUE(dialogs.texts().contains("Corte processado com sucesso."));

    // The same quantities typed by hand, on the same data.
    DbTest::SetUp();
    setPedidosReservam(false);
    seed();
    const QString typed = withEditor([](TfrmLista &f) {
        const QStringList quantities = {"5", "5", "1", "0", "0", "1,5"};
        for (int r = 0; r < 6; ++r)
            f.memTable().setQtVendidaText(r, quantities[r]);
        f.btnSalvar()->click();
    });
    EXPECT_EQ(cutByKey, typed);
    EXPECT_TRUE(cutByKey.contains("3,1.0000,10.0000")) << cutByKey.toStdString(); // item 3 now 1 x 10
}

// The shop's default reading: qtestoque is what the pending orders left, so
// the shelf is qtestoque plus what they ask. Only the product below zero is
// short, by what it is below zero, and the save leaves qtestoque at what the
// business system's own bookkeeping then gives.
TEST_F(CortePeloEstoqueTest, UnderTheDefaultReadingF6CutsOnlyWhatTheShelfCannotCover)
{
    // Under this reading the shelf is qtestoque plus what pending orders ask. Product 3 has 2 + 5
    // + 1 - 1 = 7 left and product 4 has 0 + 5 = 5, so both are covered. Product 5 has -1 + 5 = 4
    // and is 1 short.
    setPedidosReservam(true);
    const QString depois = withEditor([this](TfrmLista &f) {
        MemTable &t = f.memTable();
        ASSERT_EQ(t.rowCount(), 6);
        EXPECT_EQ(t.index(2, MemTable::ColumnCount).data().toString(),
                  "1 (resta 7)"); // 2 + 5 + 1, less 400's 1
        EXPECT_EQ(t.index(4, MemTable::ColumnCount).data().toString(), "0 (resta 4)"); // -1 + 5
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 1");
        EXPECT_EQ(t.index(3, MemTable::ColFalta).data(Qt::ToolTipRole).toString(), ""); // zero is covered
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(f.DBGrid1(), Qt::Key_F6);
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.row(4).changed(); }, 2000));
        const QStringList expected = {"5", "5", "5", "5", "4", "2,5"};
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(t.index(r, MemTable::ColQtVendida).data().toString(), expected[r]) << r;
        f.btnSalvar()->click();
    });
    EXPECT_TRUE(dialogs.texts().contains("Corte processado com sucesso."));
    // The cut of 1 for product 5 is recorded in ruptura.
    EXPECT_EQ(scalar("select group_concat(concat(CodProd, '=', Qt)) from ruptura").toString(), "5=1.0000");
    // Returning the cut unit brings product 5 from -1 to 0.
    EXPECT_EQ(scalar("select qtestoque from cadprod where codprod = 5").toDouble(), 0);
    // Item 5 is saved as 4 at price 10.
    EXPECT_TRUE(depois.contains("5,4.0000,40.0000")) << depois.toStdString();
}

// A product on several lines of the order: F6 shares its stock from the top,
// and the save writes the shares, not the whole stock on every line.
TEST_F(CortePeloEstoqueTest, LinesOfOneProductShareItsStockWhenCutByKey)
{
    exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vldesconto) "
         "VALUES (600, 'N', 9, 1, 1, 'V', 0)");
    exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES "
         "(61, 600, 1, 9, 2, 3, 10, 30), (62, 600, 1, 9, 1, 1, 12.5, 12.5), (63, 600, 1, 9, 2, 3, 10, 30), "
         "(64, 600, 1, 9, 2, 3, 10, 30)");                                // product 2 has 5 in stock
    exec("UPDATE pedido SET dtpedido = CURRENT_DATE WHERE numped = 500"); // 600 goes first
    TvuzOduver main(AppSettings{}, newConnection());
    ASSERT_TRUE(main.locateNumped("600"));
    EXPECT_TRUE(test::withEditor(main, [this](TfrmLista &f) {
        MemTable &t = f.memTable();
        ASSERT_EQ(t.rowCount(), 4);
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 2");
        EXPECT_TRUE(t.index(2, MemTable::ColFalta).data(Qt::ToolTipRole).toString().startsWith("Faltam 1 "));
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(f.DBGrid1(), Qt::Key_F6);
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.row(3).changed(); }, 2000));
        const QStringList expected = {"3", "1", "2", "0"};
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(t.index(r, MemTable::ColQtVendida).data().toString(), expected[r]) << r;
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 0");
        f.btnSalvar()->click();
    }));
    EXPECT_TRUE(dialogs.texts().contains("Corte processado com sucesso."));
    // The line cut to 0 (item 64) is no longer in pedidoitens after the save.
    EXPECT_EQ(scalar("select group_concat(concat(coditem, '=', qt) order by coditem) from pedidoitens "
                     "where numped = 600")
                  .toString(),
              "61=3.0000,62=1.0000,63=2.0000");
    EXPECT_EQ(scalar("select qtestoque from cadprod where codprod = 2").toDouble(), 9); // 5 + the 4 cut
}

} // namespace
