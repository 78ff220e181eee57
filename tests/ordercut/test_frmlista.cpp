/*
 * Tests the order-cut editor, TfrmLista, against a real database. Each test seeds order 500 and
 * its items, builds the main window and opens the editor through test::withEditor, as a double
 * click does. It then drives the editor with simulated keys and clicks. RecordingDialogs records
 * the texts and icons of the application's message calls and feeds them scripted answers.
 * ScreenBoxes is used where a real modal box must take the focus. Checksums of the four tables the
 * save touches, taken before and after, show whether a refused, cancelled or failed save wrote
 * anything.
 */
#include "app/ui/mainwindow.h"
#include "core/errors.h"
#include "core/formatsettings.h"
#include "login/session.h"
#include "ordercut/ui/frmlista.h"
#include "support/dbfixture.h"
#include "support/editorloop.h"
#include "support/recordingdialogs.h"
#include "support/screenboxes.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QElapsedTimer>

#include <functional>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;
using ravelo::test::ScreenBoxes;

namespace {

// Polls `done` every 10 ms through QTest::qWait, which also processes events, so queued slots and
// modal boxes get to run. It stops once `done` holds or `ms` milliseconds have passed. The final
// call reports the state at the deadline, not the result of the loop's last check.
bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

class FrmListaTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (9, 'MERCADO NOVE', 'NOVE')");
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        // Each product hits a different shortfall case against a sold quantity of 5: stock 50,
        // stock exactly 0, stock 2 and stock -1.
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis) VALUES "
             "(1, 'COM ESTOQUE', 50, 6, 12.5, 5), (2, 'ZERADO', 0, 4, 10, 5), (3, 'POUCO', 2, 4, 10, 5), "
             "(4, 'NEGATIVO', -1, 4, 10, 5)");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vldesconto) "
             "VALUES (500, 'N', 9, 1, 1, 'V', 0)");
        // Item 5 refers to product 77, which is not in cadprod, so the editor's load must leave it
        // out and show four rows.
        exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES "
             "(1, 500, 1, 9, 1, 5, 12.5, 62.5), (2, 500, 1, 9, 2, 5, 10, 50), (3, 500, 1, 9, 3, 5, 10, 50), "
             "(4, 500, 1, 9, 4, 5, 10, 50), (5, 500, 1, 9, 77, 5, 10, 50)"); // product 77 does not exist
        // The save reads these session globals; the ruptura row written by a save later holds
        // 'ANA' and '7'.
        USUARIO = "ANA";
        CODUSUARIO = "7";
        // The main window gets its own connection. Its list must have order 500 as its current
        // row, because that is the order the simulated double click opens.
        main = std::make_unique<TvuzOduver>(AppSettings{}, newConnection());
        ASSERT_EQ(main->qryListanumped(), "500");
    }
    void TearDown() override
    {
        // The window is released before the shared format settings go back to their defaults, so
        // the next test starts from a clean state.
        main.reset();
        resetFormatSettings();
    }

    // Opens the editor as a double click does and runs `act` inside its modal loop.
    void withEditor(const std::function<void(TfrmLista &)> &act)
    {
        // withEditor reports whether the editor opened and its modal loop ended. The global
        // frmLista must be null afterwards, which shows the editor did not outlive its loop.
        EXPECT_TRUE(test::withEditor(*main, act));
        EXPECT_TRUE(frmLista.isNull());
    }

    // Equal snapshots before and after a step mean that no row in these four tables was written.
    static QString snapshot() { return checksums("pedido, pedidoitens, ruptura, cadprod"); }

    static QModelIndex qtCell(TfrmLista &f, int row)
    {
        return f.memTable().index(row, MemTable::ColQtVendida);
    }

    // Types into the quantity cell of a row without confirming it.
    static QLineEdit *typeInto(TfrmLista &f, int row, const QString &text)
    {
        // The cell must be current before edit() opens the delegate's line editor on it. The test
        // then reads the editor back through delegate()->currentEditor().
        f.DBGrid1()->setCurrentIndex(qtCell(f, row));
        f.DBGrid1()->edit(qtCell(f, row));
        auto *edit = qobject_cast<QLineEdit *>(f.delegate()->currentEditor());
        EXPECT_NE(edit, nullptr);
        if (edit) {
            // Selecting all first makes the typed text replace the quantity shown rather than add
            // to it.
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        return edit;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TvuzOduver> main;
};

TEST_F(FrmListaTest, LoadsItemsWithShortfallAndPaintsRows)
{
    withEditor([](TfrmLista &f) {
        EXPECT_EQ(f.windowTitle(), "Lista de Produtos");
        EXPECT_EQ(f.lblPedido()->text(), "500");
        EXPECT_EQ(f.DBText1()->text(), "MERCADO NOVE");
        EXPECT_EQ(f.DBText2()->text(), "NOVE");
        MemTable &t = f.memTable();
        ASSERT_EQ(t.rowCount(), 4); // the item without a product is not loaded
        auto cell = [&](int r, int c) { return t.index(r, c).data().toString(); };
        EXPECT_EQ(cell(0, MemTable::ColFalta), "0"); // stock 50 covers 5
        EXPECT_EQ(cell(1, MemTable::ColFalta), "0"); // stock exactly 0
        EXPECT_EQ(cell(2, MemTable::ColFalta), "3"); // stock 2
        EXPECT_EQ(cell(3, MemTable::ColFalta), "6"); // stock -1
        // Row 3 falls short, so the whole row is yellow and bold; row 0 is covered by stock and
        // has no background at all.
        EXPECT_EQ(t.index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
        EXPECT_TRUE(t.index(3, 1).data(Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(t.index(0, 0).data(Qt::BackgroundRole).isValid());

        // Only the sold quantity is editable.
        EXPECT_TRUE(t.flags(qtCell(f, 0)) & Qt::ItemIsEditable);
        EXPECT_FALSE(t.flags(t.index(0, MemTable::ColQtEstoque)) & Qt::ItemIsEditable);

        QSignalSpy changed(&t, &QAbstractItemModel::dataChanged);
        // Typing 3 on the product with stock -1 gives a shortfall of 3 - (-1) = 4. The check reads
        // the model right after Return commits the text.
        QLineEdit *edit = typeInto(f, 3, "3");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(cell(3, MemTable::ColFalta), "4");
        // The whole row repaints in its new colour, OUTROS PEDIDOS too.
        ASSERT_EQ(changed.size(), 1);
        // A single dataChanged spans up to the last column. That is column ColumnCount, one past
        // MemTable's own columns, so the extra column repaints as well.
        EXPECT_EQ(changed[0][1].toModelIndex().column(), t.columnCount() - 1);
        EXPECT_EQ(t.columnCount(), MemTable::ColumnCount + 1);
        // A row whose quantity differs from the loaded one turns pink. Typing 5 again brings back
        // yellow, so the colour follows the comparison with the loaded value and not the mere fact
        // that an edit took place.
        EXPECT_EQ(t.index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 230, 230));
        // Set back to what it was: no longer changed.
        edit = typeInto(f, 3, "5");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(t.index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    });
}

TEST_F(FrmListaTest, NonNumberIsRefusedAndTheCellStaysInEdit)
{
    // Shop formats make the comma the decimal separator, which the refusal text and the later
    // "2,5" depend on.
    applyShopFormats();
    withEditor([&](TfrmLista &f) {
        QLineEdit *edit = typeInto(f, 0, "abc");
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(dialogs.entries.size(), 1);
        EXPECT_EQ(dialogs.entries[0].text, "'abc' não é uma quantidade.\rDigite só o número, como 3 ou 2,5.");
        // After the refusal the line editor stays open and the model keeps the loaded 5.
        EXPECT_TRUE(f.delegate()->editing());
        EXPECT_EQ(f.memTable().row(0).qtVendida, 5.0);

        // A decimal comma is a number.
        edit->selectAll();
        // The same editor takes the corrected text. "2,5" is read as 2.5, and Enter then moves the
        // current cell down one row.
        QTest::keyClicks(edit, "2,5");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(f.delegate()->editing());
        EXPECT_EQ(f.memTable().row(0).qtVendida, 2.5);
        EXPECT_EQ(f.DBGrid1()->currentIndex().row(), 1); // Enter went down a row
    });
}

// Refused text with a real modal box that takes the focus: the cell keeps the
// operator and the text however the operator tries to leave, and nothing is saved.
TEST_F(FrmListaTest, RefusedTextSurvivesARealMessageBoxAndEveryWayOut)
{
    applyShopFormats();
    const QString before = snapshot();
    const QString notANumber = "'abc' não é uma quantidade.\nDigite só o número, como 3 ou 2,5.";
    struct Way {
        const char *name;
        std::function<void(TfrmLista &, QLineEdit *)> leave;
    };
    // Each way of leaving the cell runs in a fresh editor and with fresh ScreenBoxes, so the boxes
    // and focus left by one case cannot affect the next.
    const Way ways[] = {
        {"Enter", [](TfrmLista &, QLineEdit *edit) { QTest::keyClick(edit, Qt::Key_Return); }},
        {"Tab", [](TfrmLista &, QLineEdit *edit) { QTest::keyClick(edit, Qt::Key_Tab); }},
        {"arrow", [](TfrmLista &, QLineEdit *edit) { QTest::keyClick(edit, Qt::Key_Down); }},
        {"click on another cell",
         [](TfrmLista &f, QLineEdit *) {
             const QRect other = f.DBGrid1()->visualRect(f.memTable().index(2, MemTable::ColDescricao));
             QTest::mouseClick(f.DBGrid1()->viewport(), Qt::LeftButton, {}, other.center());
         }},
        {"click on Salvar",
         [](TfrmLista &f, QLineEdit *) { QTest::mouseClick(f.btnSalvar(), Qt::LeftButton); }},
        {"Ctrl+S",
         [](TfrmLista &, QLineEdit *edit) { QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ScreenBoxes boxes;
        withEditor([&](TfrmLista &f) {
            QLineEdit *edit = typeInto(f, 0, "abc");
            ASSERT_TRUE(edit);
            // The QPointer becomes null if the line editor is deleted while the box is shown, and
            // the test then stops before touching a dangling pointer.
            QPointer<QLineEdit> guard(edit);
            // The editor must be the active window with the focus in the line editor; otherwise
            // the check that the box took the focus would prove nothing.
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            edit->setFocus();
            way.leave(f, edit);
            ASSERT_TRUE(
                waitFor([&] { return !boxes.texts.isEmpty() && QApplication::activeModalWidget() == &f; }));
            QTest::qWait(50);   // anything queued behind the box runs now
            f.activateWindow(); // back to the editor, as the window system does
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            EXPECT_EQ(boxes.texts, QStringList{notANumber});
            EXPECT_TRUE(boxes.boxWasActive); // the box took the focus from the editor
            ASSERT_TRUE(guard);
            // The same line editor must still be open, keeping the refused text selected and the
            // focus, on row 0, with the model's value unchanged.
            EXPECT_EQ(f.delegate()->currentEditor(), guard.data());
            EXPECT_EQ(guard->text(), "abc");
            EXPECT_EQ(guard->selectedText(), "abc");
            EXPECT_EQ(QApplication::focusWidget(), guard.data());
            EXPECT_EQ(f.DBGrid1()->currentIndex().row(), 0);
            EXPECT_EQ(f.memTable().row(0).qtVendida, 5.0);
            EXPECT_TRUE(f.isVisible());

            // Corrected, the same way out works.
            guard->selectAll();
            QTest::keyClicks(guard, "3");
            QTest::keyClick(guard, Qt::Key_Return);
            EXPECT_FALSE(f.delegate()->editing());
            EXPECT_EQ(f.memTable().row(0).qtVendida, 3.0);
        });
    }
    // After all six ways, and after the corrected text was committed in each, the tables are
    // unchanged: nothing reaches the database without a save.
    EXPECT_EQ(snapshot(), before);
}

// Quantities the order cannot take are refused in the cell, before any statement.
TEST_F(FrmListaTest, NegativeAndOversizedQuantitiesAreRefusedWithNothingWritten)
{
    applyShopFormats();
    const QString negative =
        "A quantidade não pode ser negativa: devolveria ao estoque mais do que o pedido tem."
        "\rPara cortar o item inteiro, informe 0.";
    const auto tooLarge = [](const QString &typed) {
        // The reported maximum uses the shop format's thousands dot.
        return "A quantidade '" + typed + "' é grande demais para o pedido.\rInforme no máximo 2.828.426.";
    };
    const struct {
        const char *typed;
        QString message;
    } cases[] = {
        {"-1", negative},
        {"-0,5", negative},
        {"99999999999", tooLarge("99999999999")},
        {"2828427", tooLarge("2828427")}, // one above the largest the columns hold for this item
        {"1E300", tooLarge("1E300")},
    };
    const QString before = snapshot();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.entries.clear();
        withEditor([&](TfrmLista &f) {
            QLineEdit *edit = typeInto(f, 0, c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(f.delegate()->editing());
            // Calling the save handler directly while the cell holds a refused value shows the
            // same warning again. That is why each case expects exactly two identical texts, with
            // no confirmation question between them.
            f.btnSalvarClick(); // refused again: no question, no statement
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.memTable().row(0).qtVendida, 5.0);
        });
        ASSERT_EQ(dialogs.texts(), QStringList(2, c.message));
        EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Warning);
    }
    EXPECT_EQ(snapshot(), before);

    // The largest accepted quantity is one the server stores.
    dialogs.entries.clear();
    withEditor([&](TfrmLista &f) {
        // The largest accepted value goes through the full save. The server stores it as
        // 2828426.0000.
        QTest::keyClick(typeInto(f, 0, "2828426"), Qt::Key_Return);
        f.btnSalvarClick();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(dialogs.texts().last(), "Corte processado com sucesso.");
    EXPECT_EQ(scalar("SELECT qt FROM pedidoitens WHERE coditem = 1").toString(), "2828426.0000");
}

TEST_F(FrmListaTest, EscapeWhileEditingLeavesWithoutWriting)
{
    const QString before = snapshot();
    for (const char *typed : {"1", "abc"}) { // refused text does not hold the operator back
        withEditor([&](TfrmLista &f) {
            QLineEdit *edit = typeInto(f, 0, typed);
            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible()) << typed;
        });
    }
    // The typed text was a change: asked each time, answered Yes.
    EXPECT_EQ(dialogs.texts(), QStringList(2, TfrmLista::msgDescartar));
    EXPECT_EQ(snapshot(), before);
}

// Leaving with unsaved changes asks first, through a real message box; without
// changes the editor closes as it always did.
TEST_F(FrmListaTest, LeavingWithChangesAsksFirst)
{
    const QString before = snapshot();
    struct Case {
        const char *name;
        std::function<void(TfrmLista &)> change; // empty: nothing changed
        std::function<void(TfrmLista &)> leave;
    };
    // The key goes to the focused widget, or to the form when nothing has the focus, so Escape
    // reaches whatever would get it in real use.
    const auto escape = [](TfrmLista &f) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &f, Qt::Key_Escape);
    };
    const auto sair = [](TfrmLista &f) { QTest::mouseClick(f.btnSair(), Qt::LeftButton); };
    // "confirmed" commits the 1 with Return. "pending" leaves it typed in the open line editor,
    // which must still count as a change.
    const auto confirmed = [](TfrmLista &f) { QTest::keyClick(typeInto(f, 2, "1"), Qt::Key_Return); };
    const auto pending = [](TfrmLista &f) { typeInto(f, 2, "1"); };
    const Case cases[] = {
        {"unchanged, Escape", {}, escape},
        {"unchanged, Sair", {}, sair},
        {"confirmed quantity, Escape", confirmed, escape},
        {"confirmed quantity, Sair", confirmed, sair},
        {"quantity still in the cell, Escape", pending, escape},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenBoxes boxes;
        // The first leave declines and keeps the editor open; the second accepts and discards the
        // change.
        boxes.answers = {false, true}; // first "keep editing", then "discard"
        withEditor([&](TfrmLista &f) {
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            f.DBGrid1()->setFocus();
            if (c.change)
                c.change(f);
            c.leave(f);
            // Without a change the editor closes at the first leave and shows no box, which
            // matches the empty expected list for these cases.
            if (!c.change) {
                EXPECT_FALSE(f.isVisible());
                return;
            }
            ASSERT_TRUE(
                waitFor([&] { return boxes.texts.size() == 1 && QApplication::activeModalWidget() == &f; }));
            EXPECT_TRUE(f.isVisible()); // "Não": still there, with the change
            EXPECT_TRUE(f.haAlteracoes());
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            c.leave(f);
            EXPECT_TRUE(waitFor([&] { return !f.isVisible(); }));
        });
        EXPECT_EQ(boxes.texts, c.change ? QStringList(2, TfrmLista::msgDescartar) : QStringList());
    }
    EXPECT_EQ(snapshot(), before);
}

// An emptied cell is refused where it is typed, like any other wrong quantity:
// it never reaches the table, the cut value or the save.
TEST_F(FrmListaTest, EmptiedCellIsRefusedWhereItIsTyped)
{
    applyShopFormats();
    const QString before = snapshot();
    ScreenBoxes boxes;
    withEditor([&](TfrmLista &f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        // Typing nothing leaves the current quantity selected, so one Backspace empties the cell.
        QLineEdit *edit = typeInto(f, 0, "");
        ASSERT_TRUE(edit);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Backspace);
        ASSERT_EQ(edit->text(), "");
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(
            waitFor([&] { return !boxes.texts.isEmpty() && QApplication::activeModalWidget() == &f; }));
        EXPECT_EQ(boxes.texts,
                  QStringList{"Informe a quantidade a entregar.\nPara cortar o item inteiro, informe 0."});
        EXPECT_TRUE(f.delegate()->editing());
        EXPECT_EQ(f.memTable().row(0).qtVendida, 5.0);
        // The status panel still shows a cut value of 0,00, because the empty text never reached
        // the model.
        EXPECT_EQ(f.pstatusPanel(2)->text(), "Valor cortado: 0,00");
        // The model refuses blank text on its own with ConversionError, so code that bypasses the
        // editor cannot store it either.
        EXPECT_THROW(f.memTable().setQtVendidaText(0, " "), ConversionError);
    });
    EXPECT_EQ(snapshot(), before);
}

// A quantity raised above what was sold lowers the stock at the save: the
// question names each raised item with its new quantity.
TEST_F(FrmListaTest, ConfirmationNamesTheRaisedItems)
{
    applyShopFormats();
    const QString before = snapshot();
    ScreenBoxes boxes;
    // The only scripted answer is No, so the question is shown once and nothing is saved.
    boxes.answers = {false};
    withEditor([&](TfrmLista &f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        // Rows 0 and 3 rise above the sold 5, while row 2 is cut to 1. Only the raised rows appear
        // in the question, each formatted by the shop formats: 6000 as "6.000" and 5,5 as given.
        QTest::keyClick(typeInto(f, 0, "6000"), Qt::Key_Return); // a typo for 6
        QTest::keyClick(typeInto(f, 2, "1"), Qt::Key_Return);    // a cut, not named
        QTest::keyClick(typeInto(f, 3, "5,5"), Qt::Key_Return);
        QTest::mouseClick(f.btnSalvar(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !boxes.texts.isEmpty(); }));
        EXPECT_TRUE(f.isVisible());
    });
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], "Quantidades acima das vendidas (o estoque baixa):\n"
                              "   1 COM ESTOQUE: vendida 5, nova 6.000\n"
                              "   4 NEGATIVO: vendida 5, nova 5,5\n\n"
                              "Deseja processar corte?");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrmListaTest, SavePostsThePendingEditAndClosesTheEditor)
{
    withEditor([&](TfrmLista &f) {
        // The value is typed but not confirmed. The save must commit it first, so item 1 becomes
        // 3, ruptura records 5 - 3 = 2 with the session user, and the order is marked 'S'.
        typeInto(f, 0, "3"); // typed, not confirmed
        dialogs.answers = {true};
        f.btnSalvar()->click();
        EXPECT_FALSE(f.isVisible());
    });
    ASSERT_EQ(dialogs.texts(), (QStringList{"Deseja processar corte?", "Corte processado com sucesso."}));
    EXPECT_EQ(dialogs.entries[1].icon, MsgIcon::Information);
    EXPECT_EQ(scalar("SELECT qt FROM pedidoitens WHERE coditem = 1").toString(), "3.0000");
    EXPECT_EQ(scalar("SELECT CONCAT(Qt, '|', Usuario, '|', CodUsur) FROM ruptura").toString(),
              "2.0000|ANA|7");
    EXPECT_EQ(scalar("SELECT Pronto FROM pedido WHERE numped = 500").toString(), "S");
    // Once order 500 is marked 'S', the main list shows no rows after it is run again.
    EXPECT_EQ(main->DBGrid1()->model()->rowCount(), 0); // the list was re-run
}

TEST_F(FrmListaTest, AnsweringNoWritesNothingAndKeepsTheEdits)
{
    const QString before = snapshot();
    withEditor([&](TfrmLista &f) {
        QLineEdit *edit = typeInto(f, 0, "3");
        QTest::keyClick(edit, Qt::Key_Return);
        dialogs.answers = {false};
        f.btnSalvar()->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.memTable().row(0).qtVendida, 3.0);
    });
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrmListaTest, FailedSaveKeepsTheEditorOpenAndTheRetryAppliesOnce)
{
    // The trigger makes every ruptura insert fail with SQLSTATE 45000, so the save fails inside
    // its transaction after the item update.
    exec("DROP TRIGGER IF EXISTS falha_ruptura");
    exec("CREATE TRIGGER falha_ruptura BEFORE INSERT ON ruptura FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'");
    const QString before = snapshot();
    withEditor([&](TfrmLista &f) {
        QLineEdit *edit = typeInto(f, 0, "3");
        QTest::keyClick(edit, Qt::Key_Return);
        // A direct call lets the DatabaseError escape, while the editor stays open and the tables
        // stay unchanged.
        EXPECT_THROW(f.btnSalvarClick(), DatabaseError);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(snapshot(), before);
        // Through the button the failure stops at the handler, reported.
        dialogs.entries.clear();
        f.btnSalvar()->click();
        // Through the button there are two entries: the confirmation question, then the error box
        // with the server's message appended.
        ASSERT_EQ(dialogs.entries.size(), 2);
        EXPECT_EQ(dialogs.entries[1].icon, MsgIcon::Error);
        EXPECT_TRUE(dialogs.entries[1].text.startsWith("Não foi possível gravar o corte.\r\r"));
        EXPECT_TRUE(dialogs.entries[1].text.contains("falha simulada"));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(snapshot(), before);
        exec("DROP TRIGGER falha_ruptura");
        f.btnSalvarClick();
        EXPECT_FALSE(f.isVisible());
    });
    // After two failed attempts and one good save there is a single ruptura row, and the stock
    // moves once: 50 + 2 = 52.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ruptura").toString(), "1");
    EXPECT_EQ(scalar("SELECT qtestoque FROM cadprod WHERE codprod = 1").toString(), "52.0000");
}

TEST_F(FrmListaTest, EmptyEditorSavesAsNothingChanged)
{
    // Order 500 is left with no items. Saving an empty editor still marks the order ready and
    // closes the editor.
    exec("DELETE FROM pedidoitens");
    withEditor([&](TfrmLista &f) {
        EXPECT_EQ(f.memTable().rowCount(), 0);
        f.btnSalvarClick();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(scalar("SELECT Pronto FROM pedido WHERE numped = 500").toString(), "S");
}

} // namespace
