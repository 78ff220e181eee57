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

TEST(QtPeloEstoque, GivesWhatTheStockCoversNeverBelowZeroNorAboveTheSale)
{
    const struct {
        const char *name;
        std::optional<double> stock, asked, sold, expected;
    } cases[] = {
        {"covered", 50, 5, 5, std::nullopt},
        {"exact", 5, 5, 5, std::nullopt},
        {"short", 2, 5, 5, 2},
        {"fractional", 1.5, 2.5, 2.5, 1.5},
        {"zero stock", 0, 5, 5, 0},
        {"negative stock", -1, 5, 5, 0},
        {"no stock value", std::nullopt, 5, 5, 0},
        {"raised above the sale", 6, 7, 5, 5},
        {"already cut to the stock", 2, 2, 5, std::nullopt},
        {"emptied cell", 2, std::nullopt, 5, std::nullopt},
    };
    for (const auto &c : cases) {
        ItemRow row;
        row.qt = c.stock;
        row.qtVendida = c.asked;
        row.QtOrig = c.sold;
        EXPECT_EQ(qtPeloEstoque(row), c.expected) << c.name;
    }
}

class CortePeloEstoqueTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        seed();
    }
    void TearDown() override { resetFormatSettings(); }

    static void seed()
    {
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (9, 'MERCADO NOVE', 'NOVE')");
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis) VALUES "
             "(1, 'SOBRA', 50, 6, 12.5, 5), (2, 'EXATO', 5, 4, 10, 5), (3, 'POUCO', 2, 4, 10, 5), "
             "(4, 'ZERADO', 0, 4, 10, 5), (5, 'NEGATIVO', -1, 4, 10, 5), (6, 'FRACAO', 1.5, 4, 10, 5)");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vldesconto) "
             "VALUES (500, 'N', 9, 1, 1, 'V', 0), (400, 'N', 9, 1, 1, 'V', 0)");
        exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES "
             "(1, 500, 1, 9, 1, 5, 12.5, 62.5), (2, 500, 1, 9, 2, 5, 10, 50), (3, 500, 1, 9, 3, 5, 10, 50), "
             "(4, 500, 1, 9, 4, 5, 10, 50), (5, 500, 1, 9, 5, 5, 10, 50), (6, 500, 1, 9, 6, 2.5, 10, 25), "
             "(7, 400, 1, 9, 3, 1, 10, 10)"); // an older order wants product 3 too
        USUARIO = "ANA";
        CODUSUARIO = "7";
    }

    // Opens order 500 in the editor, runs `act` inside its modal loop, and
    // returns what the database holds afterwards.
    QString withEditor(const std::function<void(TfrmLista &)> &act)
    {
        TvuzOduver main(AppSettings{}, newConnection());
        EXPECT_TRUE(main.locateNumped("500"));
        EXPECT_TRUE(test::withEditor(main, act));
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
    ASSERT_TRUE(main.aguardarFaltas()); // its statements run on a thread of their own
    ASSERT_TRUE(main.locateNumped("500"));
    StatementLog::clear();
    StatementLog::setEnabled(true);
    EXPECT_TRUE(test::withEditor(main, [](TfrmLista &f) {
        EXPECT_EQ(f.memTable().index(2, MemTable::ColumnCount).data().toString(), "1 (resta 1)");
    }));
    StatementLog::setEnabled(false);
    EXPECT_EQ(StatementLog::entries().filter("as outros").size(), 1)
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
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 4");

        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(f.DBGrid1(), Qt::Key_F6);
        // A button's shortcut clicks it once its press is shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.row(2).changed(); }, 2000));
        EXPECT_TRUE(dialogs.entries.isEmpty()) << dialogs.texts().join("|").toStdString();
        const QStringList expected = {"5", "5", "2", "0", "0", "1,5"};
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(t.index(r, MemTable::ColQtVendida).data().toString(), expected[r]) << r;
        EXPECT_FALSE(t.index(0, 1).data(Qt::BackgroundRole).isValid());
        EXPECT_FALSE(t.index(1, 1).data(Qt::BackgroundRole).isValid());
        for (int r = 2; r < 6; ++r)
            EXPECT_EQ(t.index(r, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
                      MemTable::changedColor());
        EXPECT_EQ(f.pstatusPanel(0)->text(), "Itens: 6");
        EXPECT_EQ(f.pstatusPanel(1)->text(), "Itens em falta: 0");
        EXPECT_EQ(f.pstatusPanel(2)->text(), "Valor cortado: 140,00"); // (3 + 5 + 5 + 1) x 10
        EXPECT_TRUE(f.btnCortarEstoque()->toolTip().contains("F6"));
        EXPECT_TRUE(f.isVisible()); // nothing is saved until "Salvar"
        f.btnSalvar()->click();
    });
    EXPECT_TRUE(dialogs.texts().contains("Corte processado com sucesso."));

    // The same quantities typed by hand, on the same data.
    DbTest::SetUp();
    seed();
    const QString typed = withEditor([](TfrmLista &f) {
        const QStringList quantities = {"5", "5", "2", "0", "0", "1,5"};
        for (int r = 0; r < 6; ++r)
            f.memTable().setQtVendidaText(r, quantities[r]);
        f.btnSalvar()->click();
    });
    EXPECT_EQ(cutByKey, typed);
    EXPECT_TRUE(cutByKey.contains("3,2.0000,20.0000")) << cutByKey.toStdString(); // item 3 now 2 x 10
}

} // namespace
