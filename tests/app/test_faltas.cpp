#include "app/faltas.h"
#include "app/listafaltas.h"
#include "app/pedidospendentes.h"
#include "app/ui/faltageral.h"
#include "app/ui/mainwindow.h"
#include "core/formatsettings.h"
#include "db/query.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"
#include "ordercut/ui/frmlista.h"
#include "support/dbfixture.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <tuple>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;

namespace {

// Stock against demand, qtestoque read as the shelf: above, equal, below,
// exactly zero, and a product (4) that the older order gets and leaves the
// newer one short of.
class FaltasTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        setPedidosReservam(false);
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia, cidade) VALUES "
             "(1, 'JOSÉ DA SILVA', 'MERCADINHO', 'LONDRINA'), (2, 'MARIA', 'PADARIA', 'MARINGÁ')");
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (1, 'ARROZ', 10), (2, 'FEIJÃO', 5), "
             "(3, 'PARAFUSO; 3/8\"', 2.5), (4, 'OLEO', 5), (5, 'SAL', 0)");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido) VALUES "
             "(100, 'N', 1, 1, 1, 'V'), (101, 'N', 2, 1, 1, 'V'), (102, 'N', 1, 1, 1, 'V'), "
             "(103, 'N', 2, 1, 1, 'V'), (104, 'S', 1, 1, 1, 'V'), (105, 'N', 1, 1, 1, 'V')");
        exec("INSERT INTO pedidoitens (numped, codcli, codprod, qt, punit) VALUES "
             "(100, 1, 1, 5, 1), (100, 1, 2, 5, 1), " // above and equal
             "(101, 2, 3, 4, 1), (101, 2, 1, 3, 1), " // one below
             "(102, 1, 4, 3, 1), (103, 2, 4, 3, 1), " // short only together
             "(104, 1, 5, 9, 1), "                    // not pending
             "(105, 1, 5, 1, 1)");                    // stock exactly 0
    }
};

TEST_F(FaltasTest, CountsItemsShortPerPendingOrder)
{
    const QHash<qint64, int> faltas = Faltas(conn()).porPedido();
    const struct {
        qint64 numped;
        int faltas;
    } cases[] = {{100, 0}, {101, 1}, {102, 0}, {103, 1}, {104, 0}, {105, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(faltas.value(c.numped, 0), c.faltas) << c.numped;
    EXPECT_FALSE(faltas.contains(104)); // a ready order is not looked at
}

TEST_F(FaltasTest, ListShowsTheColumnMarksFullOrdersFiltersAndSorts)
{
    TvuzOduver w(AppSettings{}, newConnection());
    ASSERT_TRUE(w.aguardarFaltas());
    QAbstractItemModel *m = w.DBGrid1()->model();
    const int col = w.faltasModel()->colFaltas();
    ASSERT_EQ(col, 13);
    EXPECT_EQ(m->headerData(col, Qt::Horizontal).toString(), "FALTAS");
    QMap<QString, QString> shown;
    QMap<QString, bool> marked;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString numped = m->index(r, 1).data().toString();
        shown[numped] = m->index(r, col).data().toString();
        marked[numped] = m->index(r, 5).data(Qt::BackgroundRole).isValid();
    }
    EXPECT_EQ(shown,
              (QMap<QString, QString>{{"100", "0"}, {"101", "1"}, {"102", "0"}, {"103", "1"}, {"105", "1"}}));
    EXPECT_EQ(marked, (QMap<QString, bool>{
                          {"100", true}, {"101", false}, {"102", true}, {"103", false}, {"105", false}}));

    // Filter: accents and case ignored; the current row follows the query.
    w.edtFiltro()->setText("maringa");
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 1).data().toString(), "103");
    w.DBGrid1()->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(w.qryListanumped(), "101");
    w.edtFiltro()->setText("10");
    EXPECT_EQ(m->rowCount(), 5);
    w.edtFiltro()->clear();

    // Sorting by FALTAS and back by order number; the query follows the grid row.
    w.DBGrid1()->sortByColumn(col, Qt::DescendingOrder);
    EXPECT_EQ(m->index(0, col).data().toString(), "1");
    w.DBGrid1()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(m->index(0, 1).data().toString(), "100");
    w.DBGrid1()->setCurrentIndex(m->index(2, 0));
    EXPECT_EQ(w.qryListanumped(), "102");

    // F5 keeps the order the operator is on while it is pending.
    exec("UPDATE cadprod SET qtestoque = 0 WHERE codprod = 4");
    w.btnPesquisar()->click();
    ASSERT_TRUE(w.aguardarFaltas());
    EXPECT_EQ(w.qryListanumped(), "102");
    EXPECT_EQ(m->index(w.DBGrid1()->currentIndex().row(), col).data().toString(), "1"); // refreshed
    exec("UPDATE pedido SET Pronto = 'S' WHERE numped = 102");
    w.btnPesquisar()->click();
    EXPECT_EQ(w.qryListanumped(), "100"); // first shown row
}

// Sorting without a mouse: Ctrl+O by the current column, again the other way.
TEST_F(FaltasTest, CtrlOSortsByTheCurrentColumnAndAgainTheOtherWay)
{
    TvuzOduver w(AppSettings{}, newConnection());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QAbstractItemModel *m = w.DBGrid1()->model();
    w.DBGrid1()->setFocus();
    w.DBGrid1()->setCurrentIndex(m->index(0, 5)); // CLIENTE
    QTest::keyClick(w.DBGrid1(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w.DBGrid1()->horizontalHeader()->sortIndicatorSection(), 5);
    EXPECT_EQ(m->index(0, 5).data().toString(), "JOSÉ DA SILVA");
    QTest::keyClick(w.DBGrid1(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w.DBGrid1()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m->index(0, 5).data().toString(), "MARIA");
}

TEST_F(FaltasTest, ListIsShownBeforeFaltasAndOnlyTheLatestSearchCountsLand)
{
    TvuzOduver w(AppSettings{}, newConnection());
    QSignalSpy prontas(&w, &TvuzOduver::faltasProntas);
    QAbstractItemModel *m = w.DBGrid1()->model();
    const int col = w.faltasModel()->colFaltas();
    // Before any event is run: the list and its current order are there, FALTAS not yet.
    ASSERT_EQ(m->rowCount(), 5);
    ASSERT_TRUE(w.DBGrid1()->currentIndex().isValid());
    EXPECT_EQ(w.qryListanumped(), m->index(w.DBGrid1()->currentIndex().row(), 1).data().toString());
    for (int r = 0; r < m->rowCount(); ++r) {
        EXPECT_EQ(m->index(r, col).data().toString(), "") << r;
        EXPECT_FALSE(m->index(r, 5).data(Qt::BackgroundRole).isValid()) << r;
    }
    // Sorting works on a list without counts.
    w.DBGrid1()->sortByColumn(col, Qt::DescendingOrder);
    w.DBGrid1()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(m->index(0, 1).data().toString(), "100");

    // Two more searches with the first counts still to come: only the last lands.
    w.btnPesquisar()->click();
    exec("UPDATE cadprod SET qtestoque = 0 WHERE codprod IN (1, 4)");
    w.btnPesquisar()->click();
    ASSERT_TRUE(w.aguardarFaltas());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(prontas.count(), 1);
    QMap<QString, QString> shown;
    for (int r = 0; r < m->rowCount(); ++r)
        shown[m->index(r, 1).data().toString()] = m->index(r, col).data().toString();
    EXPECT_EQ(shown,
              (QMap<QString, QString>{{"100", "1"}, {"101", "2"}, {"102", "1"}, {"103", "1"}, {"105", "1"}}));
}

TEST_F(FaltasTest, FaltasThatCannotBeCountedLeaveTheColumnEmptyAndSayNothing)
{
    RecordingDialogs dialogs;
    TvuzOduver w(AppSettings{}, newConnection());
    QSignalSpy falhou(w.faltasEmSegundoPlano(), &FaltasEmSegundoPlano::falhou);
    // The list's own connection works; the counts' connection is refused.
    ConnectionSettings ruim = w.UniConnection1().settings();
    ruim.password = QStringLiteral("senha-errada");
    w.faltasEmSegundoPlano()->iniciar(ruim);
    ASSERT_TRUE(w.aguardarFaltas());
    EXPECT_EQ(falhou.count(), 1);
    QAbstractItemModel *m = w.DBGrid1()->model();
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->index(0, w.faltasModel()->colFaltas()).data().toString(), "");
    EXPECT_TRUE(dialogs.entries.isEmpty());
}

// Each Ravelo login finds the list as it left it, whoever the system user is.
TEST_F(FaltasTest, ListLayoutIsRememberedPerUser)
{
    int padrao = 0;
    {
        TvuzOduver w(AppSettings{}, newConnection());
        padrao = w.DBGrid1()->columnWidth(0);
        w.logadoComo("ANA");
        w.DBGrid1()->setColumnWidth(0, 211);
        w.DBGrid1()->horizontalHeader()->moveSection(13, 0);
        w.logadoComo("BRUNO"); // a logoff and another login in the same window
        EXPECT_EQ(w.DBGrid1()->columnWidth(0), padrao);
        EXPECT_EQ(w.DBGrid1()->horizontalHeader()->logicalIndex(0), 0);
        w.DBGrid1()->setColumnWidth(0, 99);
    }
    for (const auto &[login, width, first] : {std::tuple{"ANA", 211, 13}, std::tuple{"BRUNO", 99, 0}}) {
        TvuzOduver w(AppSettings{}, newConnection());
        w.logadoComo(login);
        EXPECT_EQ(w.DBGrid1()->columnWidth(0), width) << login;
        EXPECT_EQ(w.DBGrid1()->horizontalHeader()->logicalIndex(0), first) << login;
    }
    QSettings(QStringLiteral("Ravelo"), QStringLiteral("Ravelo")).clear();
}

// A right click on the list offers to copy the cell or the whole row as shown.
TEST_F(FaltasTest, ListCopiesACellOrARowFromItsMenu)
{
    TvuzOduver w(AppSettings{}, newConnection());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView *grid = w.DBGrid1();
    const QModelIndex cell = grid->model()->index(0, 5); // CLIENTE of the first row
    const QString row0 = grid->model()->index(0, 1).data().toString();
    for (const auto &[downs, expected] :
         {std::pair{1, cell.data().toString()}, std::pair{2, QStringLiteral("\t%1\t").arg(row0)}}) {
        QApplication::clipboard()->clear();
        QTimer::singleShot(50, [downs = downs] {
            QWidget *menu = QApplication::activePopupWidget();
            ASSERT_TRUE(qobject_cast<QMenu *>(menu));
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        emit grid->customContextMenuRequested(grid->visualRect(cell).center());
        if (downs == 1)
            EXPECT_EQ(QApplication::clipboard()->text(), expected);
        else
            EXPECT_TRUE(QApplication::clipboard()->text().contains(expected))
                << QApplication::clipboard()->text().toStdString();
    }
    EXPECT_EQ(QApplication::clipboard()->text().count('\t'), grid->model()->columnCount() - 1);
}

// Orders of the same day sort by their time, both ways.
TEST_F(FaltasTest, SortingByDateAlsoSortsByTime)
{
    exec("UPDATE pedido SET dtpedido = '2026-03-02', HrPedido = CASE numped WHEN 100 THEN '15:00:00' "
         "WHEN 101 THEN '08:30:00' WHEN 102 THEN '11:00:00' ELSE '09:00:00' END");
    exec("UPDATE pedido SET dtpedido = '2026-03-01', HrPedido = '23:00:00' WHERE numped = 105");
    TvuzOduver w(AppSettings{}, newConnection());
    QAbstractItemModel *m = w.DBGrid1()->model();
    const auto order = [&] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 1).data().toString();
        return out.join(' ');
    };
    w.DBGrid1()->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(order(), "105 101 103 102 100");
    w.DBGrid1()->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(order(), "100 102 103 101 105");
}

TEST_F(FaltasTest, ShortfallAcrossPendingOrdersAndItsCsv)
{
    const QVector<Faltas::Produto> produtos = Faltas(conn()).geral();
    ASSERT_EQ(produtos.size(), 3);
    const struct {
        qint32 codprod;
        double estoque, pedida, falta;
        int pedidos;
    } expected[] = {{3, 2.5, 4, 1.5, 1}, {4, 5, 6, 1, 2}, {5, 0, 1, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(produtos[i].codprod, expected[i].codprod);
        EXPECT_DOUBLE_EQ(produtos[i].estoque, expected[i].estoque);
        EXPECT_DOUBLE_EQ(produtos[i].pedida, expected[i].pedida);
        EXPECT_DOUBLE_EQ(produtos[i].falta, expected[i].falta);
        EXPECT_EQ(produtos[i].pedidos, expected[i].pedidos);
    }
    const auto pedidos = Faltas(conn()).pedidosDoProduto(4);
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].numped, 102);
    EXPECT_EQ(pedidos[1].cliente, "MARIA");

    FrmFaltaGeral view(conn());
    view.carregar();
    EXPECT_EQ(view.gridProdutos()->rowCount(), 3);
    EXPECT_EQ(view.gridPedidos()->rowCount(), 1); // the first product's order
    QTemporaryDir dir;
    view.exportarCsv(dir.filePath("faltas.csv"));
    QFile csv(dir.filePath("faltas.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    EXPECT_EQ(lines,
              (QStringList{"CÓDIGO;DESCRIÇÃO;ESTOQUE;PEDIDO;FALTA;PEDIDOS",
                           "3;\"PARAFUSO; 3/8\"\"\";2,5;4;1,5;1", "4;OLEO;5;6;1;2", "5;SAL;0;1;1;1", ""}));

    view.exportarPdf(dir.filePath("faltas.pdf"));
    QFile pdf(dir.filePath("faltas.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

// Descriptions a spreadsheet would run stay text; the figures stay numbers, negative ones too.
TEST(FaltasCsv, DescriptionsNeverRunAsFormulasAndFiguresStayNumbers)
{
    const QVector<Faltas::Produto> produtos{{1, "=1+1", -2.5, 4, 4, 1},
                                            {2, "=HYPERLINK(\"http://x\";\"y\")", 0, 1, 1, 1},
                                            {3, "-3 PARAFUSOS", -1, 0.5, 0.5, 2},
                                            {4, "@SOMA", 1, 2, 1, 1}};
    const QStringList lines = QString::fromUtf8(faltasCsv(produtos).mid(3)).split("\r\n");
    EXPECT_EQ(lines, (QStringList{"CÓDIGO;DESCRIÇÃO;ESTOQUE;PEDIDO;FALTA;PEDIDOS", "1;'=1+1;-2,5;4;4;1",
                                  "2;\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\";0;1;1;1",
                                  "3;'-3 PARAFUSOS;-1;0,5;0,5;2", "4;'@SOMA;1;2;1;1", ""}));
}

TEST(RupturasCsv, NamesNeverRunAsFormulasAndFiguresStayNumbers)
{
    const QVector<Rupturas::Linha> linhas{{"7", "=1+1", -2, -10.5, 1}, {"+8", "@CLIENTE", 3, 4.25, 2}};
    const QStringList lines =
        QString::fromUtf8(rupturasCsv(linhas, Rupturas::Agrupamento::Cliente).mid(3)).split("\r\n");
    EXPECT_EQ(lines, (QStringList{"CÓDIGO;CLIENTE;QUANTIDADE;VALOR;CORTES", "7;'=1+1;-2;-10,5;1",
                                  "'+8;'@CLIENTE;3;4,25;2", ""}));
}

// F9 in the list, Enter on a product, Enter on one of its orders: that order
// opens in the editor, also when the filter hid it from the list; once the
// editor closes, the view is back on the same product.
TEST_F(FaltasTest, AnOrderOpensFromTheShortfallViewByKeyboard)
{
    TvuzOduver w(AppSettings{}, newConnection());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.edtFiltro()->setText("JOSÉ");
    QString opened;
    qint32 backOn = -1;
    // The button's shortcut clicks it a moment later: wait for the view.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *view = qobject_cast<FrmFaltaGeral *>(QApplication::activeModalWidget());
        if (!view)
            return;
        if (!opened.isEmpty()) { // the second time: after the editor
            poll.stop();
            backOn = view->produtoAtual();
            view->reject();
            return;
        }
        // Whatever fails below, the view is left so that the test ends.
        const auto act = [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(view));
            view->gridProdutos()->setFocus();
            view->gridProdutos()->setCurrentCell(1, 0); // product 4, in orders 102 and 103
            QTest::keyClick(view->gridProdutos(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->gridPedidos()->hasFocus(); }, 2000));
            QTest::keyClick(view->gridPedidos(), Qt::Key_Down);
            QTest::keyClick(view->gridPedidos(), Qt::Key_Return);
        };
        act();
        if (QApplication::activeModalWidget() == view) {
            poll.stop();
            view->reject();
        }
    });
    // The editor of the chosen order: read whose it is and leave it.
    QTimer editorPoll;
    QObject::connect(&editorPoll, &QTimer::timeout, [&] {
        if (!frmLista || !frmLista->isVisible())
            return;
        editorPoll.stop();
        opened = frmLista->DBText1()->text();
        frmLista->close();
    });
    poll.start(20);
    editorPoll.start(20);
    QTest::keyClick(w.DBGrid1(), Qt::Key_F9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backOn >= 0; }, 5000));
    EXPECT_EQ(opened, "MARIA");
    EXPECT_EQ(backOn, 4);
    EXPECT_EQ(w.qryListanumped(), "103");
    EXPECT_TRUE(w.edtFiltro()->text().isEmpty());
}

TEST_F(FaltasTest, OtherOrdersAndTheStockLeftAfterTheOlderOnes)
{
    ItemRow row;
    row.codprod = 4;
    row.qt = 5;
    const struct {
        qint64 numped;
        double outros, anteriores;
    } cases[] = {{102, 3, 0}, {103, 3, 3}};
    for (const auto &c : cases) {
        OutrosPedidos o;
        o.carregar(conn(), c.numped);
        EXPECT_DOUBLE_EQ(o.produto(4).outros, c.outros) << c.numped;
        EXPECT_DOUBLE_EQ(o.produto(4).anteriores, c.anteriores) << c.numped;
    }
    OutrosPedidos o;
    o.carregar(conn(), 103);
    applyShopFormats();
    EXPECT_EQ(o.texto(row), "3 (resta 2)");
    o.carregar(conn(), 100); // product 1 is also in 101, newer; product 5 only in a ready order
    EXPECT_DOUBLE_EQ(o.produto(1).outros, 3);
    EXPECT_DOUBLE_EQ(o.produto(1).anteriores, 0);
    resetFormatSettings();
}

// An order outside the pending list asks for far more rice than the stock
// has: the list's FALTAS, the shortfall view, its CSV and OUTROS PEDIDOS leave
// it out. The first row is pending, so the demand shows there.
TEST_F(FaltasTest, OrdersOutsideThePendingListAskNothingOfTheStock)
{
    const struct {
        const char *nome, *mudanca;
        bool conta;
    } casos[] = {
        {"pendente", "Pronto = 'N'", true},
        {"cancelado", "dtcancel = '2024-03-01'", false},
        {"faturado", "dtfatura = '2024-03-01'", false},
        {"em lote", "lote = 7", false},
        {"orçamento", "tipopedido = 'O'", false},
        {"já cortado", "Pronto = 'S'", false},
        {"sem tabela de preço", "numpedtab = 0, codtab = 0", false},
    };
    QTemporaryDir dir;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM pedidoitens WHERE numped = 200");
        exec("DELETE FROM pedido WHERE numped = 200");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido) VALUES "
             "(200, 'N', 2, 1, 1, 'V')");
        exec(QStringLiteral("UPDATE pedido SET %1 WHERE numped = 200").arg(QLatin1String(c.mudanca)));
        exec("INSERT INTO pedidoitens (numped, codcli, codprod, qt, punit) VALUES (200, 2, 1, 50, 1)");

        EXPECT_EQ(Faltas(conn()).porPedido().contains(200), c.conta);
        const QVector<Faltas::Produto> geral = Faltas(conn()).geral();
        const bool arrozFalta =
            std::any_of(geral.begin(), geral.end(), [](const Faltas::Produto &p) { return p.codprod == 1; });
        EXPECT_EQ(arrozFalta, c.conta);
        EXPECT_EQ(Faltas(conn()).pedidosDoProduto(1).size(), c.conta ? 3 : 2);

        FrmFaltaGeral view(conn());
        view.carregar();
        view.exportarCsv(dir.filePath("faltas.csv"));
        QFile csv(dir.filePath("faltas.csv"));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        EXPECT_EQ(csv.readAll().contains("\r\n1;ARROZ;10;58;48;3\r\n"), c.conta);

        OutrosPedidos outros;
        outros.carregar(conn(), 100); // order 101 asks 3 more
        EXPECT_DOUBLE_EQ(outros.produto(1).outros, c.conta ? 53 : 3);
    }
}

// A server that refuses the hash-join prefix (here the variable is capped and
// the mode strict) still gives the same figures, from the plain statements.
TEST_F(FaltasTest, AServerThatRefusesTheJoinPrefixGivesTheSameFigures)
{
    const QHash<qint64, int> porPedido = Faltas(conn()).porPedido();
    const QByteArray csv = faltasCsv(Faltas(conn()).geral());
    struct Restore {
        ~Restore()
        {
            qunsetenv("RAVELO_DB_SERVER_OPTIONS");
            restartServer();
        }
    } restore;
    qputenv("RAVELO_DB_SERVER_OPTIONS", "--maximum-join-cache-level=2 --sql-mode=STRICT_ALL_TABLES");
    restartServer();
    QSqlQuery prefixo(conn().database());
    ASSERT_FALSE(prefixo.exec("set statement join_cache_level=4 for select 1"));
    EXPECT_EQ(prefixo.lastError().nativeErrorCode(), "1231");

    EXPECT_EQ(Faltas(conn()).porPedido(), porPedido);
    EXPECT_EQ(faltasCsv(Faltas(conn()).geral()), csv);
    EXPECT_FALSE(porPedido.isEmpty());
}

} // namespace
