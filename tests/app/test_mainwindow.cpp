/*
 * Drives the main window TvuzOduver against the DbTest database: the parameter check, the
 * pending-order grid's contents and formats, error reports from handlers, keyboard focus order,
 * and Qt's translated texts and font. The tests read the window's messages from the
 * RecordingDialogs fixture member's entries. The window reports during construction, so entries
 * are checked right after it is built. Two orders for customer 1 are inserted before each test.
 */
#include "app/ui/mainwindow.h"
#include "core/formatsettings.h"
#include "support/dbfixture.h"
#include "ui/application.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;

namespace {

class MainWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (1, 'CLIENTE', 'FANT')");
        // Order 11 is newer than 10 and has a NULL discount, which the grid must show as an empty
        // cell.
        exec(
            "INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, numpedtab, tipopedido, vltotal, "
            "vldesconto) VALUES (10, 'N', '2026-03-05', '08:30:00', 1, 1, 'V', 1234.5, 0), "
            "(11, 'N', '2026-03-06', '09:00:00', 1, 1, 'V', 7, NULL)");
    }
    // applyShopFormats changes settings that outlive a test, so they are reset after each one.
    void TearDown() override { resetFormatSettings(); }

    QString cell(TvuzOduver &w, int row, int col)
    {
        // data() reads the display role, so the text is the formatted value the grid shows.
        return w.DBGrid1()->model()->index(row, col).data().toString();
    }

    RecordingDialogs dialogs;
};

TEST_F(MainWindowTest, ForbiddingParametersWarnAndLeaveTheGridEmpty)
{
    // 'S' in the first flag forbids the listing, so the window warns once during construction and
    // loads nothing.
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('S', 'S')");
    TvuzOduver w(AppSettings{}, newConnection());
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].text,
              "Antes de Continuar verifique no cadastro de parâmetros os campos: \r\r * Receber Pedidos como "
              "Orçamento: DESMARCADO\r * Cortar Produtos sem Estoque: MARCADO");
    EXPECT_EQ(dialogs.entries[0].caption, "Atenção");
    EXPECT_EQ(w.DBGrid1()->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, GridShowsNewestFirstWithShopFormats)
{
    applyShopFormats();
    // 'N' then 'S' is the allowed combination, so there is no warning and both orders load.
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    TvuzOduver w(AppSettings{}, newConnection());
    EXPECT_TRUE(dialogs.entries.isEmpty());
    auto *m = w.DBGrid1()->model();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 14); // the designed columns, then FALTAS
    EXPECT_EQ(m->headerData(12, Qt::Horizontal).toString(), "LÍQUIDO");
    EXPECT_EQ(w.DBGrid1()->columnWidth(5), 245);
    // Row 0 is order 11 because the list is newest first. Dates and money use the shop formats,
    // e.g. 1234.5 shows as 1.234,50.
    EXPECT_EQ(cell(w, 0, 1), "11");
    EXPECT_EQ(cell(w, 0, 2), "06/03/2026");
    EXPECT_EQ(cell(w, 0, 3), "09:00:00");
    EXPECT_EQ(cell(w, 1, 10), "1.234,50");
    EXPECT_EQ(cell(w, 1, 11), "0,00");
    EXPECT_EQ(cell(w, 0, 11), ""); // null discount
    // qryListanumped follows the grid's current row, which starts on the first row.
    EXPECT_EQ(w.qryListanumped(), "11");
    EXPECT_EQ(w.DBGrid1()->currentIndex().row(), 0);
    EXPECT_EQ(w.DBGrid1()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Moving the current index to row 1 is enough to switch the current order to 10.
    w.DBGrid1()->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(w.qryListanumped(), "10");
}

TEST_F(MainWindowTest, ServerDownIsReportedAndTheWindowStillOpens)
{
    ConnectionSettings s = test::serverSettings();
    // The test expects nothing to answer on this port, so the first search in the constructor
    // fails and is reported as an error.
    s.port = 1;
    TvuzOduver w(AppSettings{}, std::make_unique<Connection>(s));
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs.entries[0].text.startsWith(
        "Não foi possível pesquisar os pedidos.\r\rNão foi possível conectar"))
        << dialogs.entries[0].text.toStdString();
    EXPECT_EQ(w.DBGrid1()->model()->rowCount(), 0);
}

// Every handler is a boundary: a failure becomes one report that says what was
// being done, with the server's text, and nothing reaches the event loop.
TEST_F(MainWindowTest, HandlerFailuresAreReportedWithWhatWasBeingDone)
{
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    TvuzOduver w(AppSettings{}, newConnection());
    ASSERT_TRUE(dialogs.entries.isEmpty());
    // With the items table renamed, opening an order fails while the search still works. The
    // second rename then makes the search fail too.
    exec("RENAME TABLE pedidoitens TO pedidoitens_fora");
    // Emitting activated runs the open-order handler, as Enter or a double-click would.
    emit w.DBGrid1()->activated(w.DBGrid1()->currentIndex());
    exec("RENAME TABLE pedido TO pedido_fora");
    w.btnPesquisar()->click();
    // The tables are renamed back before any ASSERT, so a failing assertion cannot leave the
    // schema broken for later tests.
    exec("RENAME TABLE pedido_fora TO pedido, pedidoitens_fora TO pedidoitens");

    // Exactly two reports: each failure reaches the dialogs once and none escapes as an exception.
    ASSERT_EQ(dialogs.entries.size(), 2);
    EXPECT_TRUE(dialogs.entries[0].text.startsWith("Não foi possível abrir o pedido.\r\r"));
    EXPECT_TRUE(dialogs.entries[0].text.contains("pedidoitens")); // the server's own text
    EXPECT_TRUE(dialogs.entries[1].text.startsWith("Não foi possível pesquisar os pedidos.\r\r"));
    EXPECT_TRUE(dialogs.entries[1].text.contains("pedido"));
    for (const auto &e : dialogs.entries)
        EXPECT_EQ(e.icon, MsgIcon::Error);
}

// The list takes the keyboard after a login; Tab reaches both buttons and
// comes back; letters typed in the list move nothing.
TEST_F(MainWindowTest, KeyboardReachesEveryControlAndLettersMoveNothing)
{
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    TvuzOduver w(AppSettings{}, newConnection());
    w.show();
    w.activateWindow();
    // hasFocus stays false unless the window is active, so the focus checks wait for activation
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // A login from the logoff button, accepted as a successful check does.
    w.btnLogoff()->setFocus();
    // The login dialog opens modally during the key press, so this zero-delay timer accepts it
    // from inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        if (auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            login->accept();
    });
    QTest::keyClick(w.btnLogoff(), Qt::Key_Space);
    // Focus may reach the grid only after the dialog closes and events are processed, so the test
    // waits up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.DBGrid1()->hasFocus(); }, 2000));

    // Tab must cycle grid, filter, then the six buttons in order, and return to the grid.
    QTest::keyClick(w.DBGrid1(), Qt::Key_Tab);
    EXPECT_TRUE(w.edtFiltro()->hasFocus());
    QTest::keyClick(w.edtFiltro(), Qt::Key_Tab);
    EXPECT_TRUE(w.btnPesquisar()->hasFocus());
    QTest::keyClick(w.btnPesquisar(), Qt::Key_Tab);
    EXPECT_TRUE(w.btnFaltaEstoque()->hasFocus());
    QTest::keyClick(w.btnFaltaEstoque(), Qt::Key_Tab);
    EXPECT_TRUE(w.btnFaltaGeral()->hasFocus());
    QTest::keyClick(w.btnFaltaGeral(), Qt::Key_Tab);
    EXPECT_TRUE(w.btnDistribuir()->hasFocus());
    QTest::keyClick(w.btnDistribuir(), Qt::Key_Tab);
    EXPECT_TRUE(w.btnRupturas()->hasFocus());
    QTest::keyClick(w.btnRupturas(), Qt::Key_Tab);
    EXPECT_TRUE(w.btnLogoff()->hasFocus());
    QTest::keyClick(w.btnLogoff(), Qt::Key_Tab);
    EXPECT_TRUE(w.DBGrid1()->hasFocus());

    // On order 10, typing "11" would otherwise jump to order 11.
    w.DBGrid1()->setCurrentIndex(w.DBGrid1()->model()->index(1, 1));
    // Neither digits nor letters may move the selection by keyboard search; the row must stay at
    // 1.
    QTest::keyClicks(w.DBGrid1(), "11");
    QTest::keyClicks(w.DBGrid1(), "CLIENTE");
    EXPECT_EQ(w.DBGrid1()->currentIndex().row(), 1);
    EXPECT_EQ(w.qryListanumped(), "10");
    EXPECT_TRUE(dialogs.entries.isEmpty());
}

// Needs Qt's Portuguese translations loaded and Tahoma installed. A line edit's standard context
// menu is a ready source of translated Qt strings.
TEST(Appearance, QtTextsArePortugueseAndTheDesignedFontIsThere)
{
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    // Ampersands marking shortcut keys are removed before matching.
    const QString all = texts.join('|').remove('&');
    EXPECT_TRUE(all.contains("Desfazer")) << all.toStdString();
    EXPECT_TRUE(all.contains("Colar")) << all.toStdString();
    // QFontInfo reports the family actually resolved, so a substituted font would fail here.
    EXPECT_EQ(QFontInfo(QFont("Tahoma")).family(), "Tahoma");
    // Ravelo's own icon, drawn at 256 px, for every window.
    const QIcon icone = Application::icone();
    ASSERT_FALSE(icone.isNull());
    // Exactly one size, 256 by 256, is offered.
    EXPECT_EQ(icone.availableSizes(), QList<QSize>{QSize(256, 256)});
}

} // namespace
