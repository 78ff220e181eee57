/*
 * Tests how shared shelf stock is split among pending orders and written back. A list of orders is
 * loaded with carregarDistribuicao, estoque::propor gives each item a quantity from the shared
 * stock, and GravaDistribuicao writes the orders one at a time, reporting a situation per order.
 * The first test checks that this matches cutting each order by hand through ProcessaCorte. Other
 * tests cover stock or items that change after the proposal, two allocations running at once, and
 * the distribution and ruptura windows driven by keys. The UI tests use timers that poll the
 * active modal widget, so they act on windows and answer message boxes from inside those windows'
 * own event loops.
 */
#include "app/ui/distribuicao.h"
#include "app/ui/mainwindow.h"
#include "app/ui/rupturas.h"
#include "core/formatsettings.h"
#include "db/query.h"
#include "estoque/regra.h"
#include "login/session.h"
#include "ordercut/distribuicao.h"
#include "ordercut/processacorte.h"
#include "support/dbfixture.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <latch>
#include <thread>

using namespace ravelo;
using ravelo::test::DbTest;
using Situacao = GravaDistribuicao::Situacao;

namespace {

// The orders of the proposal's table test on the server, in the list's order
// 300, 400, 100, 200, 500 (400 is left out):
//   product 1 stock 10 covers all, product 2 stock 5 covers exactly,
//   product 3 stock 4 runs out in the middle of order 100, product 4 stock 0,
//   product 5 stock -2, product 6 stock 7 on three lines of order 200,
//   product 7 stock 2.5 with fractional quantities.
const QVector<QPair<qint64, QString>> lista = {{300, "A"}, {400, "D"}, {100, "B"}, {200, "C"}, {500, "E"}};
// Each order's quantities worked out by hand, in the list's order.
const QVector<QPair<qint64, QVector<double>>> aMao = {
    {300, {3, 2, 3, 0, 1.25}}, {100, {3, 1, 0}}, {200, {3, 4, 3, 1, 1.25}}, {500, {2}}};

// Fixture that seeds one client, one seller, seven products and five orders (100 to 500) into a
// fresh database before each test; estado() then reads the resulting rows back as one comparable
// string.
class DistribuicaoTest : public DbTest {
protected:
    // The stock as the shelf: these figures were worked out with qtestoque
    // shared among the orders.
    void SetUp() override
    {
        // The base setup runs first so the reading setting and the seeded rows apply to the
        // database it prepares.
        DbTest::SetUp();
        setPedidosReservam(false);
        seed();
    }
    // Undoes the number formats that tests switch on with applyShopFormats.
    void TearDown() override { resetFormatSettings(); }

    static void seed()
    {
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (9, 'MERCADO NOVE', 'NOVE')");
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        // Stock per product, traced against aMao: product 3 has 4, order 300 takes 3, so order 100
        // gets the 1 left of its 3. Product 6 has 7, and order 200's three lines of 3 get 3, 3 and
        // 1. Product 7 has 2.5: order 300 takes 1.25, and order 200's 1.5 gets the 1.25 left.
        exec(
            "INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis) VALUES "
            "(1, 'P1', 10, 6, 12.5, 5), (2, 'P2', 5, 3, 6, 5), (3, 'P3', 4, 1, 3, 5), (4, 'P4', 0, 4, 10, 5),"
            "(5, 'P5', -2, 2, 4, 5), (6, 'P6', 7, 0.5, 2, 5), (7, 'P7', 2.5, 2, 5, 5)");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vldesconto) VALUES "
             "(100, 'N', 9, 1, 1, 'V', 0), (200, 'N', 9, 1, 1, 'V', 0), (300, 'N', 9, 1, 1, 'V', 0), "
             "(400, 'N', 9, 1, 1, 'V', 0), (500, 'N', 9, 1, 1, 'V', 0)");
        // Items are listed by coditem, which is the order each order's quantities take in aMao:
        // order 200 is items 9 to 13, giving {3, 4, 3, 1, 1.25}. Item 20 is order 400's only item,
        // and the proposal leaves that order out.
        exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES "
             "(1, 300, 1, 9, 1, 3, 10, 30), (2, 300, 1, 9, 2, 2, 5, 10), (3, 300, 1, 9, 3, 3, 2, 6), "
             "(4, 300, 1, 9, 4, 2, 7, 14), (5, 300, 1, 9, 7, 1.25, 4, 5), "
             "(6, 100, 1, 9, 2, 3, 5, 15), (7, 100, 1, 9, 3, 3, 2, 6), (8, 100, 1, 9, 5, 1, 3, 3), "
             "(9, 200, 1, 9, 6, 3, 1, 3), (10, 200, 1, 9, 1, 4, 10, 40), (11, 200, 1, 9, 6, 3, 1, 3), "
             "(12, 200, 1, 9, 6, 3, 1, 3), (13, 200, 1, 9, 7, 1.5, 4, 6), "
             "(14, 500, 1, 9, 1, 2, 10, 20), (20, 400, 1, 9, 3, 2, 2, 4)");
        // The user name and code are globals that the writers below receive as arguments and store
        // on cut rows.
        USUARIO = "ANA";
        CODUSUARIO = "7";
    }

    // Items, cuts, stock and orders as the database holds them.
    static QString estado()
    {
        // Joins four ordered group_concats with " / ": items with their values and margins, cut
        // rows, stock per product, and order headers. Comparing two results compares all of these
        // tables at once.
        return scalar(
                   "select concat_ws(' / ',"
                   " (select group_concat(concat_ws(',', coditem, numped, qt, vlliq, percomissao, pcusto, "
                   "vlcusto, vllucro, perlucro, vllucroreal, perlucroreal, vlcomissao) order by coditem) "
                   "from pedidoitens),"
                   " (select group_concat(concat_ws(',', NumPed, CodProd, CodCli, Qt, CodUsur, Usuario, "
                   "VLUNIT) order by NumPed, CodProd, Qt) from ruptura),"
                   " (select group_concat(concat_ws(',', codprod, qtestoque) order by codprod) from cadprod),"
                   " (select group_concat(concat_ws(',', numped, Pronto, vltotal, vlliquido, vlcusto, "
                   "vlcomissao, perlucro) order by numped) from pedido))")
            .toString();
    }

    static estoque::Proposta propor(const DistribuicaoLida &lida)
    {
        // Passes {400} alongside the orders, matching the list note that order 400 is left out of
        // the share.
        return estoque::propor(paraDistribuir(lida.pedidos), {400}, lida.acervos);
    }
};

TEST_F(DistribuicaoTest, SavesEveryOrderExactlyAsCutByHandInTheListsOrder)
{
    applyShopFormats();
    const auto pedidos = carregarDistribuicao(conn(), lista);
    const estoque::Proposta proposta = propor(pedidos);
    for (const auto &[numped, qt] : aMao) {
        // The proposal also holds order 400, so each hand-worked order is found by its number
        // rather than by position.
        const auto it = std::find_if(proposta.pedidos.begin(), proposta.pedidos.end(),
                                     [n = numped](const auto &p) { return p.numped == n; });
        EXPECT_EQ(it->qt, qt) << numped;
    }
    Query qry(conn());
    GravaDistribuicao grava(qry, pedidos, proposta, USUARIO, CODUSUARIO);
    // Five orders are listed and 400 is left out, so 4 are to be written.
    EXPECT_EQ(grava.aGravar(), 4);
    int vezes = 0;
    // gravarProximo writes one order per call and returns false when none is left, so the loop
    // counts the orders written.
    while (grava.gravarProximo())
        ++vezes;
    EXPECT_EQ(vezes, 4);
    // Results follow the list's order, so index 1 is order 400, marked Fora.
    const Situacao esperadas[] = {Situacao::Gravado, Situacao::Fora, Situacao::Gravado, Situacao::Gravado,
                                  Situacao::Gravado};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grava.resultados().at(i).situacao, esperadas[i])
            << grava.resultados().at(i).motivo.toStdString();
    // The summary separates its lines with \r.
    EXPECT_TRUE(grava.resumo().startsWith("Gravados: 4\rDeixados de fora: 1\r"))
        << grava.resumo().toStdString();
    const QString distribuido = estado();

    // By hand: each order opened as the editor loads it, the quantities typed, saved.
    DbTest::SetUp();
    seed();
    for (const auto &[numped, qt] : aMao) {
        Query itens(conn());
        itens.setSQL(itensDoPedido(QString::number(numped)));
        itens.open();
        MemTable t;
        t.load(itens);
        ASSERT_EQ(t.rowCount(), qt.size());
        // Only cells whose quantity differs from the original are typed, as a user would.
        // fieldText formats the value under the shop formats applied at the start.
        for (int r = 0; r < qt.size(); ++r)
            if (qt.at(r) != t.row(r).QtOrig)
                t.setQtVendidaText(r, fieldText(std::optional<double>(qt.at(r))));
        Query eu(conn());
        ASSERT_EQ(ProcessaCorte(eu).executar(t.rows(), QString::number(numped), USUARIO, CODUSUARIO),
                  ProcessaCorte::Result::Saved);
    }
    // The allocation and the hand cuts must leave identical items, cuts, stock and headers.
    EXPECT_EQ(distribuido, estado());
    EXPECT_EQ(scalar("select group_concat(numped order by numped) from pedido where Pronto='N'").toString(),
              "400");
    // Five shortfalls: 300's product 4 (0 of 2), 100's product 3 (1 of 3) and product 5 (0 of 1),
    // and 200's item 12 (1 of 3) and item 13 (1.25 of 1.5).
    EXPECT_EQ(scalar("select count(*) from ruptura").toInt(), 5);
}

TEST_F(DistribuicaoTest, AnOrderWhoseStockOrItemsChangedAfterTheProposalIsListedAndNotWritten)
{
    const auto pedidos = carregarDistribuicao(conn(), lista);
    const estoque::Proposta proposta = propor(pedidos);
    // Meanwhile, elsewhere: stock arrives for product 5 (only in order 100,
    // which would now get 1 of it) and for product 1 (which every order gets
    // in full anyway), and order 500's item is raised.
    auto outra = newConnection();
    {
        Query q(*outra);
        // Product 5 goes from -2 to 1, so order 100 would now get 1 instead of 0. Product 1 goes
        // from 10 to 17, which changes nothing, since its orders take only 9 in total.
        q.add("update cadprod set qtestoque = qtestoque + 3 where codprod = 5");
        q.execSQL();
        q.setSQL({"update cadprod set qtestoque = qtestoque + 7 where codprod = 1"});
        q.execSQL();
        // Raising item 14 makes order 500's items differ from what was loaded.
        q.setSQL({"update pedidoitens set qt = 5 where coditem = 14"});
        q.execSQL();
    }
    // Taken after the outside changes, so the later check shows that nothing for 100 or 500 was
    // written over them.
    const QString antes100 =
        scalar("select group_concat(concat_ws(',', coditem, qt, vlliq)) from pedidoitens "
               "where numped in (100, 500)")
            .toString();
    // The writer uses the test's own connection, not the one that made the outside changes.
    Query qry(conn());
    GravaDistribuicao grava(qry, pedidos, proposta, "ANA", "7");
    while (grava.gravarProximo()) {
    }
    const auto &res = grava.resultados();
    EXPECT_EQ(res.at(0).situacao, Situacao::Gravado);
    // Index 2 is order 100, whose proposal gave product 5 nothing.
    EXPECT_EQ(res.at(2).situacao, Situacao::Alterado);
    EXPECT_EQ(res.at(2).motivo,
              "o estoque do produto 5 mudou desde a proposta: o pedido recebia 0 e agora receberia 1");
    EXPECT_EQ(res.at(3).situacao, Situacao::Gravado);
    // Index 4 is order 500, refused because its item was raised.
    EXPECT_EQ(res.at(4).situacao, Situacao::Alterado);
    EXPECT_TRUE(res.at(4).motivo.contains("itens do pedido mudaram")) << res.at(4).motivo.toStdString();
    EXPECT_TRUE(grava.resumo().contains("Alterados enquanto isso, não gravados: 2\r   Pedido 100: "));
    EXPECT_EQ(scalar("select group_concat(numped order by numped) from pedido where Pronto='N'").toString(),
              "100,400,500");
    EXPECT_EQ(scalar("select group_concat(concat_ws(',', coditem, qt, vlliq)) from pedidoitens "
                     "where numped in (100, 500)")
                  .toString(),
              antes100);
    EXPECT_EQ(scalar("select count(*) from ruptura where NumPed in (100, 500)").toInt(), 0);
    EXPECT_EQ(
        scalar("select group_concat(qt order by coditem) from pedidoitens where numped = 200").toString(),
        "3.0000,4.0000,3.0000,1.0000,1.2500");
    // -2 plus the 3 that arrived, with no cut from order 100 added back to it.
    EXPECT_EQ(scalar("select qtestoque from cadprod where codprod = 5").toDouble(), 1);
}

TEST_F(DistribuicaoTest, TwoAllocationsAtOnceNeitherOverServesNorSavesAnOrderTwice)
{
    // The two threads list the same five orders in different priority orders, so their proposals
    // disagree about who gets scarce stock.
    const QVector<QPair<qint64, QString>> listas[2] = {
        {{300, "A"}, {100, "B"}, {200, "C"}, {500, "E"}, {400, "D"}},
        {{200, "C"}, {400, "D"}, {100, "B"}, {500, "E"}, {300, "A"}},
    };
    // Seeded stock per product, used to check the final stock against the cuts recorded.
    const QMap<qint32, double> inicial = {{1, 10}, {2, 5}, {3, 4}, {4, 0}, {5, -2}, {6, 7}, {7, 2.5}};
    struct Saida {
        DistribuicaoLida lida;
        estoque::Proposta proposta;
        QVector<GravaDistribuicao::Resultado> resultados;
        QString erro;
    } saidas[2];
    // Both threads must finish proposing before either writes, so both proposals start from the
    // seeded stock.
    std::latch propostas(2);
    const auto rodar = [&](int k) {
        try {
            // Each thread opens its own connection with the fixture's settings, so the two writers
            // run as separate database sessions.
            Connection c(conn().settings());
            saidas[k].lida = carregarDistribuicao(c, listas[k]);
            // No order is excluded here, so order 400 competes too.
            saidas[k].proposta = estoque::propor(paraDistribuir(saidas[k].lida.pedidos));
            propostas.arrive_and_wait(); // both proposals seen the same stock
            Query q(c);
            // Each thread writes under its own user code, 1 or 2, so the cut rows show which
            // writer recorded them.
            GravaDistribuicao grava(q, saidas[k].lida, saidas[k].proposta, "ANA", QString::number(k + 1));
            while (grava.gravarProximo()) {
            }
            saidas[k].resultados = grava.resultados();
        } catch (const std::exception &e) {
            saidas[k].erro = QString::fromUtf8(e.what());
        }
    };
    std::thread a(rodar, 0), b(rodar, 1);
    a.join();
    b.join();
    ASSERT_TRUE(saidas[0].erro.isEmpty()) << saidas[0].erro.toStdString();
    ASSERT_TRUE(saidas[1].erro.isEmpty()) << saidas[1].erro.toStdString();

    for (qint64 numped : {100, 200, 300, 400, 500}) {
        int gravados = 0, listados = 0, quem = -1, pos = -1;
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < saidas[k].resultados.size(); ++i) {
                const auto &r = saidas[k].resultados.at(i);
                if (r.numped != numped)
                    continue;
                if (r.situacao == Situacao::Gravado) {
                    ++gravados;
                    quem = k;
                    pos = i;
                } else {
                    EXPECT_TRUE(r.situacao == Situacao::Alterado || r.situacao == Situacao::Falhou)
                        << numped << " " << int(r.situacao);
                    ++listados;
                }
            }
        // Each order appears once in each thread's results, so it is saved by exactly one writer,
        // or by neither and listed by both.
        EXPECT_TRUE((gravados == 1 && listados == 1) || (gravados == 0 && listados == 2)) << numped;
        const QString pronto =
            scalar(QStringLiteral("select Pronto from pedido where numped=%1").arg(numped)).toString();
        if (!gravados) {
            EXPECT_EQ(pronto, "N") << numped;
            continue;
        }
        // Exactly what its proposal gave: never more. An order cut to nothing is deleted, as by hand.
        const auto &pedido = saidas[quem].lida.pedidos.at(pos);
        const auto &qt = saidas[quem].proposta.pedidos.at(pos).qt;
        const bool nada = std::all_of(qt.begin(), qt.end(), [](double x) { return x <= 0; });
        // An order whose items were all cut to zero no longer has a header row, so the lookup
        // gives an empty string.
        EXPECT_EQ(pronto, nada ? "" : "S") << numped;
        for (int i = 0; i < pedido.itens.size(); ++i) {
            // A deleted item reads as null and is compared as 0.
            const QVariant agora = scalar(QStringLiteral("select qt from pedidoitens where coditem=%1")
                                              .arg(*pedido.itens.at(i).codItem));
            EXPECT_DOUBLE_EQ(agora.isNull() ? 0.0 : agora.toDouble(), qt.at(i)) << numped << " item " << i;
            EXPECT_LE(qt.at(i), *pedido.itens.at(i).QtOrig);
        }
        // The count of distinct writers equals 1 exactly when the order has any cut rows, so only
        // the writer that saved it recorded cuts.
        EXPECT_EQ(
            scalar(QStringLiteral("select count(distinct CodUsur) from ruptura where NumPed=%1").arg(numped))
                .toInt(),
            scalar(QStringLiteral("select count(*) > 0 from ruptura where NumPed=%1").arg(numped)).toInt())
            << numped;
    }
    // Every cut went back to stock once, and no stock is below what either proposal left.
    for (auto it = inicial.cbegin(); it != inicial.cend(); ++it) {
        const double agora =
            scalar(QStringLiteral("select qtestoque from cadprod where codprod=%1").arg(it.key())).toDouble();
        const double cortes =
            scalar(QStringLiteral("select coalesce(sum(Qt), 0) from ruptura where CodProd=%1").arg(it.key()))
                .toDouble();
        // Final stock must equal seeded stock plus every cut quantity for the product, each
        // counted once.
        EXPECT_DOUBLE_EQ(agora, it.value() + cortes) << it.key();
        for (const auto &s : saidas)
            for (const auto &p : s.proposta.produtos)
                if (p.codprod == it.key()) {
                    // Neither proposal's leftover for the product may exceed what is now in stock.
                    EXPECT_GE(agora, p.resta()) << it.key();
                }
    }
}

// Runs `f` once, on the first modal window of type T to show, from the
// window's own event loop; stops watching when it goes out of scope.
template <typename T> class QuandoAbrir {
public:
    // Polls every 20 ms because the modal window runs its own event loop; the timer fires inside
    // that loop.
    explicit QuandoAbrir(std::function<void(T *)> f)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, f = std::move(f)] {
            auto *janela = qobject_cast<T *>(QApplication::activeModalWidget());
            // The timer is stopped before f runs, and the isActive check drops any timeout that
            // still arrives, so f runs at most once even if it spins nested loops.
            if (!janela || !m_timer.isActive())
                return;
            m_timer.stop();
            f(janela);
        });
        m_timer.start(20);
    }

private:
    // Owned by value, so destroying the watcher also stops the polling.
    QTimer m_timer;
};

// Real message boxes, answered as they appear: Yes to the question, OK to the rest.
class CaixasNaTela {
public:
    // Keeps the previous dialog provider and installs QtDialogs so real message boxes appear; the
    // destructor puts the previous provider back.
    CaixasNaTela() : m_anterior(&dialogs())
    {
        setDialogs(&m_tela);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Each answered box's text is kept in the order shown, for the test to check.
            textos << box->text();
            // A question box is answered Yes; any other box has no Yes button and is answered OK.
            QAbstractButton *b = box->button(QMessageBox::Yes);
            (b ? b : box->button(QMessageBox::Ok))->click();
        });
        m_timer.start(20);
    }
    ~CaixasNaTela() { setDialogs(m_anterior); }
    QStringList textos;

private:
    Dialogs *m_anterior;
    QtDialogs m_tela;
    QTimer m_timer;
};

TEST_F(DistribuicaoTest, FromTheListByKeyLeavingAnOrderOutAndStoppingAfterTheFirst)
{
    applyShopFormats();
    CaixasNaTela caixas;
    TvuzOduver main(AppSettings{}, newConnection());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Sorting descending on the order column puts 500 first, and the proposal follows the grid's
    // order.
    main.DBGrid1()->sortByColumn(1, Qt::DescendingOrder); // PEDIDO: 500 first
    QStringList vistos;
    bool fechou = false;
    // The key's button clicks once its press is shown: act when the window is up.
    QuandoAbrir<FrmDistribuicao> espera([&](FrmDistribuicao *janela) {
        const auto &p = janela->proposta().pedidos;
        for (const auto &x : p)
            vistos << QString::number(x.numped);
        // Order 400 out with Space on its row.
        // The list may still take the activation back once its FALTAS arrive:
        // the row's key needs the window active and the grid focused.
        for (int i = 0; i < 200 && !(janela->isActiveWindow() && janela->gridPedidos()->hasFocus()); ++i) {
            janela->activateWindow();
            janela->gridPedidos()->setFocus();
            QTest::qWait(10);
        }
        EXPECT_TRUE(janela->gridPedidos()->hasFocus());
        // Row 1 is order 400; column 7 shows each order's situation.
        janela->gridPedidos()->setCurrentCell(1, 1);
        QTest::keyClick(janela->gridPedidos(), Qt::Key_Space);
        EXPECT_FALSE(janela->proposta().pedidos.at(1).incluido);
        EXPECT_EQ(janela->gridPedidos()->item(1, 7)->text(), "Fora");
        // Stop once the first order is saved.
        QObject::connect(janela, &FrmDistribuicao::pedidoGravado, janela, [janela](int feitos) {
            ASSERT_TRUE(janela->progresso());
            EXPECT_TRUE(janela->progresso()->isVisible());
            if (feitos == 1)
                janela->progresso()->cancel();
        });
        janela->btnGravar()->click();
        ASSERT_TRUE(janela->gravou());
        EXPECT_EQ(janela->gravacao()->resultados().at(0).situacao, Situacao::Gravado);
        // Five orders, one saved, 400 left out: the other three were never written.
        EXPECT_EQ(janela->gravacao()->conta(Situacao::Interrompido), 3);
        EXPECT_EQ(janela->gridPedidos()->item(0, 7)->text(), "Gravado");
        // After a save the window no longer allows writing again.
        EXPECT_FALSE(janela->btnGravar()->isEnabled());
        fechou = true;
        janela->reject();
    });
    // F7 opens the distribution window as a modal, and the watcher's callback runs inside it.
    QTest::keyClick(main.DBGrid1(), Qt::Key_F7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechou; }, 5000));
    EXPECT_EQ(vistos, QStringList({"500", "400", "300", "200", "100"}));
    // Two boxes are expected: the confirmation question and the closing summary.
    ASSERT_EQ(caixas.textos.size(), 2) << caixas.textos.join("|").toStdString();
    EXPECT_TRUE(caixas.textos.at(0).startsWith("Gravar o corte de 4 pedido(s), um a um?"));
    EXPECT_TRUE(caixas.textos.at(1).startsWith("Gravação interrompida: os pedidos que faltavam não foram "
                                               "gravados.\nGravados: 1\nDeixados de fora: 1\n"))
        << caixas.textos.at(1).toStdString();
    EXPECT_TRUE(caixas.textos.at(1).contains("Não gravados (gravação interrompida): 3"));
    EXPECT_EQ(scalar("select group_concat(numped order by numped) from pedido where Pronto='S'").toString(),
              "500");
    // The list was searched again: the saved order is gone from it.
    EXPECT_EQ(main.pedidosMostrados().size(), 4);
}

TEST_F(DistribuicaoTest, NothingToShareSaysSoAndRupturasOpensByKey)
{
    applyShopFormats();
    CaixasNaTela caixas;
    TvuzOduver main(AppSettings{}, newConnection());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // A filter that matches no client leaves the list empty, so distributing only shows a message.
    main.edtFiltro()->setText("nenhum cliente assim");
    main.btnDistribuir()->click();
    EXPECT_EQ(caixas.textos, QStringList({"Nenhum pedido na lista para distribuir o estoque."}));

    // One cut row for product 3 in order 100 gives the ruptura window something to show.
    exec("INSERT INTO ruptura (CodProd, CodCli, Qt, Data, CodUsur, Usuario, NumPed, VLUNIT) "
         "VALUES (3, 9, 2, CURRENT_DATE, 7, 'ANA', 100, 2)");
    QString visto;
    QuandoAbrir<FrmRupturas> espera([&](FrmRupturas *janela) {
        // A missing row fails the test below instead of crashing it.
        const auto texto = [janela](int row, int col) {
            const QTableWidgetItem *item = janela->grid()->item(row, col);
            return item ? item->text() : QStringLiteral("(sem célula %1,%2)").arg(row).arg(col);
        };
        const QTableWidgetItem *titulo = janela->grid()->horizontalHeaderItem(1);
        visto = (titulo ? titulo->text() : QStringLiteral("(sem título)")) + " " + texto(0, 1) + " " +
                texto(0, 3);
        janela->reject();
    });
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.DBGrid1()->setFocus();
    // Ctrl+R on the grid opens the ruptura window.
    QTest::keyClick(main.DBGrid1(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visto.isEmpty(); }, 5000));
    // The comma decimal comes from the shop formats applied at the start.
    EXPECT_EQ(visto, "PRODUTO P3 4,00"); // this month, by product
}

} // namespace

namespace {

// The demo shop as the README's first command opens it, under the shop's
// default reading: qtestoque is what the pending orders left.
class DistribuicaoDemoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The session variable is set on the connection before the demo data loads.
        exec("SET @chave = '4821'");
        loadDemo();
        USUARIO = "DEMO";
        CODUSUARIO = "1";
    }
    void TearDown() override { resetFormatSettings(); }
};

TEST_F(DistribuicaoDemoTest, F7CutsOnlyWhatTheShelfCannotCoverAndLeavesTheBookkeepingStock)
{
    applyShopFormats();
    // Stock per product before the allocation, as integers.
    const QString antes =
        scalar("select group_concat(concat(codprod, '=', cast(qtestoque as signed)) order by codprod) "
               "from cadprod")
            .toString();
    CaixasNaTela caixas;
    TvuzOduver main(AppSettings{}, newConnection());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const auto *leitura = main.findChild<QLabel *>("leituraDoEstoque");
    ASSERT_TRUE(leitura);
    // The main window's label shows the reading in which pending orders reserve stock.
    EXPECT_EQ(leitura->text(), estoque::descricao(estoque::Leitura::PedidosReservam));
    QString resumo;
    int cortados = 0;
    // Records the summary and the number of cut items, saves, then closes the window.
    QuandoAbrir<FrmDistribuicao> espera([&](FrmDistribuicao *janela) {
        resumo = janela->resumo()->text();
        for (const auto &p : janela->proposta().pedidos)
            cortados += p.itensCortados;
        janela->btnGravar()->click();
        janela->reject();
    });
    QTest::keyClick(main.DBGrid1(), Qt::Key_F7);
    // Waits until the summary was captured and the distribution window has closed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !resumo.isEmpty() && !qobject_cast<FrmDistribuicao *>(QApplication::activeModalWidget());
        },
        10000));
    EXPECT_TRUE(resumo.contains("Prioridade: os pedidos mais antigos primeiro (data, hora e número)"))
        << resumo.toStdString();
    EXPECT_GT(cortados, 0);
    ASSERT_EQ(caixas.textos.size(), 2) << caixas.textos.join("|").toStdString();
    // The second box is the summary after saving, with 31 orders written.
    EXPECT_TRUE(caixas.textos.at(1).startsWith("Distribuição gravada.\nGravados: 31\n"))
        << caixas.textos.at(1).toStdString();

    // Only the products below zero were cut, by what they were below zero;
    // qtestoque then reads 0 for them, as the business system's own
    // bookkeeping gives once no pending order holds them, and stays as it
    // was for every other product.
    EXPECT_EQ(scalar("select group_concat(concat(CodProd, '=', s) order by CodProd) from "
                     "(select CodProd, cast(sum(Qt) as signed) s from ruptura group by CodProd) r")
                  .toString(),
              "4=2,9=3,16=5");
    QString depois = antes;
    // The expected stock is the earlier snapshot with those three products at 0 and every other
    // product unchanged.
    depois.replace("4=-2,", "4=0,").replace("9=-3,", "9=0,").replace("16=-5,", "16=0,");
    EXPECT_EQ(scalar("select group_concat(concat(codprod, '=', cast(qtestoque as signed)) order by codprod) "
                     "from cadprod")
                  .toString(),
              depois);
}

} // namespace
