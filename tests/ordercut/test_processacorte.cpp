/*
 * Tests ProcessaCorte::executar, which writes an order cut in one transaction. The statement log
 * shows the order: it locks the order row and checks Pronto, locks the changed products, reads
 * products and sellers once, then updates each item, inserts its ruptura row and moves its stock.
 * It then re-totals the order and marks it 'S'. load reads rows through itensDoPedido and MemTable
 * as the editor does, and save runs executar as user O'NEIL on a chosen connection. The tests
 * cover retries after lock waits, deadlocks, killed connections and unanswered COMMITs, and
 * concurrent saves.
 */
#include "core/errors.h"
#include "core/formatsettings.h"
#include "db/query.h"
#include "db/statementlog.h"
#include "ordercut/processacorte.h"
#include "support/dbfixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <thread>

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

class ProcessaCorteTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The trigger is dropped in case an earlier test that failed left it behind.
        exec("DROP TRIGGER IF EXISTS falha_ruptura");
        applyShopFormats();
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        // Product 1 starts at stock 10 and product 2 at stock 2; the expected stocks in later
        // tests are derived from these.
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis, "
             "PerComissExt) "
             "VALUES (1, 'ARROZ', 10, 6, 12.5, 5, 3), (2, 'FEIJAO', 2, 4, 10, 5, 3)");
        // Order 500 gets items 11 and 12, and order 501 gets items 21 and 22.
        order(500, 1);
        order(501, 2);
    }

    void TearDown() override
    {
        exec("DROP TRIGGER IF EXISTS falha_ruptura");
        StatementLog::setEnabled(false);
        StatementLog::clear();
        resetFormatSettings();
    }

    // An order of customer 9 with item 1 (5 × 12.50 of product 1) and item 2 (5 × 10.00 of product 2).
    void order(int numped, int firstItem)
    {
        exec(QStringLiteral("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, vldesconto) "
                            "VALUES (%1, 'N', 9, 1, 1, 0)")
                 .arg(numped));
        // Item codes come from firstItem: for example, order(501, 2) creates items 21 and 22.
        exec(QStringLiteral(
                 "INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                 "VALUES (%1, %3, 1, 9, 1, 5, 12.5, 62.5), (%2, %3, 1, 9, 2, 5, 10, 50)")
                 .arg(firstItem * 10 + 1)
                 .arg(firstItem * 10 + 2)
                 .arg(numped));
    }

    // The rows as the editor loads them.
    QVector<ItemRow> load(Connection &c, int numped)
    {
        Query q(c);
        for (const QString &line : itensDoPedido(QString::number(numped)))
            q.add(line);
        q.open();
        MemTable t;
        t.load(q);
        return t.rows();
    }

    ProcessaCorte::Result save(const QVector<ItemRow> &rows, int numped = 500, Connection *c = nullptr)
    {
        // The user name has an apostrophe, so the tests can check how it is passed to the server.
        Query qryEu(c ? *c : conn());
        ProcessaCorte corte(qryEu);
        return corte.executar(rows, QString::number(numped), QStringLiteral("O'NEIL"), QStringLiteral("7"));
    }

    static QString snapshot() { return checksums("pedido, pedidoitens, ruptura, cadprod"); }

    QString num(const QString &sql) { return scalar(sql).toString(); }
};

TEST_F(ProcessaCorteTest, CutFiveToThree)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);

    EXPECT_EQ(num("SELECT qt FROM pedidoitens WHERE coditem = 11"), "3.0000");
    // The values follow from 5 cut to 3: vlliq 3 × 12.5 = 37.5, vlcusto 3 × 6 = 18, and the order
    // total 37.5 + 50 = 87.5.
    EXPECT_EQ(num("SELECT vlliq FROM pedidoitens WHERE coditem = 11"), "37.5000");
    EXPECT_EQ(num("SELECT pcusto FROM pedidoitens WHERE coditem = 11"), "6.0000");
    EXPECT_EQ(num("SELECT vlcusto FROM pedidoitens WHERE coditem = 11"), "18.0000");
    EXPECT_EQ(num("SELECT vlcomissao FROM pedidoitens WHERE coditem = 11"), "0.6300"); // 5% of 12.50, rounded
    EXPECT_EQ(num("SELECT vltotal FROM pedido WHERE numped = 500"), "87.5000");
    EXPECT_EQ(
        num("SELECT CONCAT(CodFilial, '|', CodProd, '|', CodCli, '|', Qt, '|', CodUsur, '|', Usuario, '|', "
            "NumPed, '|', VLUNIT, '|', Data = CURRENT_DATE) FROM ruptura"),
        "1|1|9|2.0000|7|O'NEIL|500|12.5000|1");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
    EXPECT_EQ(num("SELECT Pronto FROM pedido WHERE numped = 500"), "S");
    EXPECT_EQ(num("SELECT qt FROM pedidoitens WHERE coditem = 12"), "5.0000"); // untouched
}

struct QtyCase {
    const char *name;
    double newQty;
    const char *itemQt;  // "" when the item row is deleted
    const char *ruptura; // ruptura.Qt, "" when none
    const char *estoque; // product 1 stock afterwards (10 before)
};

class QuantityCases : public ProcessaCorteTest, public ::testing::WithParamInterface<QtyCase> {};

TEST_P(QuantityCases, ItemRupturaAndStock)
{
    const QtyCase &c = GetParam();
    auto rows = load(conn(), 500);
    rows[0].qtVendida = c.newQty;
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT qt FROM pedidoitens WHERE coditem = 11"), QLatin1String(c.itemQt));
    EXPECT_EQ(num("SELECT Qt FROM ruptura"), QLatin1String(c.ruptura));
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), QLatin1String(c.estoque));
    EXPECT_EQ(num("SELECT Pronto FROM pedido WHERE numped = 500"), "S");
}

// Worked cases for item 11 (sold 5, stock 10). At 0 the item row is deleted, 5 is recorded and
// stock becomes 15. At -1 the row is deleted, 6 is recorded and stock becomes 16. At 7 nothing is
// recorded and stock falls to 8. At 2.5, 2.5 is recorded and stock becomes 12.5.
INSTANTIATE_TEST_SUITE_P(Cases, QuantityCases,
                         ::testing::Values(QtyCase{"ToZeroDeletes", 0, "", "5.0000", "15.0000"},
                                           QtyCase{"NegativeDeletesAndCutsMore", -1, "", "6.0000", "16.0000"},
                                           QtyCase{"RaisedLowersStock", 7, "7.0000", "", "8.0000"},
                                           QtyCase{"Fraction", 2.5, "2.5000", "2.5000", "12.5000"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessaCorteTest, CuttingEverythingDeletesTheOrder)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 0;
    rows[1].qtVendida = 0;
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT COUNT(*) FROM pedido WHERE numped = 500"), "0");
    EXPECT_EQ(num("SELECT COUNT(*) FROM pedidoitens WHERE numped = 500"), "0");
    // Both items are cut to 0, so the order row goes too. Ruptura records 5 + 5 = 10, and product
    // 2's stock goes from 2 to 7.
    EXPECT_EQ(num("SELECT SUM(Qt) FROM ruptura"), "10.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "7.0000");
}

TEST_F(ProcessaCorteTest, NothingChangedOnlyMarksTheOrderReady)
{
    const auto rows = load(conn(), 500);
    StatementLog::setEnabled(true);
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT Pronto FROM pedido WHERE numped = 500"), "S");
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "0");
    const QStringList log = StatementLog::entries();
    // With no change the log holds six statements: no product lock, no lookups, no item statements
    // and no re-total, only the order's lock and mark between the transaction's start and end.
    ASSERT_EQ(log.size(), 6) << log.join(" || ").toStdString();
    EXPECT_EQ(log[1], "SET SESSION innodb_lock_wait_timeout = 1");
    EXPECT_EQ(log[2], "select @@max_allowed_packet");
    EXPECT_EQ(log[3], "select Pronto from pedido\nwhere numped=500 for update");
    EXPECT_EQ(log[4], "update pedido set pronto='S'\nwhere numped=500");
}

// An item cut to nothing before an item raised from nothing: halfway the
// order's items add up to zero, and the order must still be there at the end.
TEST_F(ProcessaCorteTest, OrderWorthNothingHalfwayKeepsItsRaisedItem)
{
    // Item 12 starts at 0. Cutting item 11 first leaves an order worth nothing before item 12 is
    // raised to 2, and the order must not be deleted then. The expected values are a total of 2 ×
    // 10 = 20 and product 2's stock 2 - 2 = 0.
    exec("UPDATE pedidoitens SET qt = 0, vlliq = 0 WHERE coditem = 12");
    auto rows = load(conn(), 500);
    ASSERT_EQ(rows.size(), 2);
    rows[0].qtVendida = 0;
    rows[1].qtVendida = 2;
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT CONCAT(Pronto, '|', vltotal, '|', vlliquido) FROM pedido WHERE numped = 500"),
              "S|20.0000|20.0000");
    EXPECT_EQ(num("SELECT GROUP_CONCAT(coditem, ':', qt) FROM pedidoitens WHERE numped = 500"), "12:2.0000");
    EXPECT_EQ(num("SELECT Qt FROM ruptura"), "5.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "0.0000");
}

TEST_F(ProcessaCorteTest, EmptyEditorMarksTheOrderReady)
{
    ASSERT_EQ(save({}), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT Pronto FROM pedido WHERE numped = 500"), "S");
}

TEST_F(ProcessaCorteTest, StatementOrderForOneRowWithPoints)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 2.5;
    StatementLog::setEnabled(true);
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    const QStringList log = StatementLog::entries();
    QStringList heads;
    // Keeps only the first two words of each statement's first line, so the check covers the order
    // of statements and not their full text.
    for (const QString &s : log)
        heads << s.section(' ', 0, 1).section('\n', 0, 0);
    EXPECT_EQ(heads,
              (QStringList{"START TRANSACTION", "SET SESSION", "select @@max_allowed_packet", "select Pronto",
                           "select codprod", "select *", "select *", "update pedidoitens", "INSERT INTO",
                           "update cadprod", " SELECT", "UPDATE pedido", "update pedido", "COMMIT"}));
    EXPECT_EQ(log[4], "select codprod from cadprod\nwhere codprod in (1)\norder by codprod for update");
    EXPECT_EQ(log[5], "select * from cadprod where codprod in (1)");
    EXPECT_EQ(log[6], "select * from cadfunc where codfunc in (1)");
    // The computed values are written into the statement's text, rounded on the server.
    EXPECT_EQ(log[7], "update pedidoitens set \nqt=2.5,\nvlliq=round(2.5*12.5,2),\npercomissao=round(5,2)\n"
                      ",pcusto='6'\n,vlcusto=6*2.5\n,vllucro= round(14.6875,2)\n,perlucro= round(47,2)\n"
                      ",vllucroreal=round(16.25,2)\n,perlucroreal=round(52,2)\n,vlcomissao=round(0.625,2)\n"
                      "where coditem=11");
    // The user code and name travel as :CodUsur and :Usuario placeholders, and the stock change as
    // :qt, instead of inside the text.
    EXPECT_TRUE(log[8].contains("\n2.5,\nCURRENT_DATE,\nCURRENT_TIME,\n:CodUsur,\n:Usuario,\n500,\n12.5)"));
    EXPECT_EQ(log[9], "update cadprod set qtestoque=qtestoque+:qt\nwhere codprod=1");
    // The user's name never reaches a statement's text.
    EXPECT_FALSE(log.join("").contains("NEIL"));
}

// The editor reads the numbers of many rows straight from the server's text:
// every one must equal what the query's own field gives, to the last bit.
TEST_F(ProcessaCorteTest, LoadedNumbersEqualTheFieldsReading)
{
    // Covers values with four decimals, large magnitudes, negatives, exponent notation and an
    // integer. memcmp compares the bits of the loaded double with the field's own reading, so any
    // parse that differs in the last bit fails.
    const char *const valores[] = {
        "0.1",     "0.0001", "99999999999999.9999", "-1234.5678", "0.3333", "2.675", "1e-4",
        "-0.0001", "7",      "123456.7891"};
    exec("DELETE FROM pedidoitens");
    int item = 100;
    for (const char *v : valores)
        exec(QStringLiteral(
                 "INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                 "VALUES (%1, 500, 1, 9, 1, %2, %2, 0)")
                 .arg(++item)
                 .arg(QLatin1String(v)));
    const auto rows = load(conn(), 500);
    Query q(conn());
    q.setSQL({QStringLiteral("select qt from pedidoitens where numped = 500 order by coditem")});
    q.open();
    ASSERT_EQ(rows.size(), q.recordCount());
    for (const ItemRow &r : rows) {
        const double esperado = static_cast<double>(q.fieldByName(QStringLiteral("qt")).asFloat());
        // qtVendida is dereferenced like an optional; it is set for every loaded row.
        EXPECT_EQ(std::memcmp(&*r.qtVendida, &esperado, sizeof esperado), 0)
            << q.fieldByName("qt").asString().toStdString();
        EXPECT_EQ(*r.punit, esperado);
        q.next();
    }
}

// Every statement goes as text: nothing is prepared on the server, and the
// products and sellers are read once for the whole save, not once per item.
TEST_F(ProcessaCorteTest, SaveSendsEveryStatementAsTextAndReadsTheLookupsOnce)
{
    // seq_1_to_20 yields 1 to 20, which adds products 11 to 30 and one item for each on order 500,
    // 22 rows in all.
    exec("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis, PerComissExt) "
         "SELECT seq + 10, 'P', 5, 1, 2, 1, 1 FROM seq_1_to_20");
    exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) "
         "SELECT 100 + seq, 500, 1, 9, seq + 10, 4, 3, 12 FROM seq_1_to_20");
    auto rows = load(conn(), 500);
    ASSERT_EQ(rows.size(), 22);
    for (ItemRow &r : rows)
        r.qtVendida = 1;
    // All four counters in one statement, which itself counts as one select.
    const auto counters = [] {
        // The counters run on the same session as the save, since save() without a connection uses
        // conn(), so the session status covers exactly the save's statements.
        QSqlQuery q(conn().database());
        EXPECT_TRUE(q.exec("SELECT SUM(IF(VARIABLE_NAME = 'COM_STMT_PREPARE', VARIABLE_VALUE, 0)),"
                           " SUM(IF(VARIABLE_NAME = 'COM_STMT_EXECUTE', VARIABLE_VALUE, 0)),"
                           " SUM(IF(VARIABLE_NAME = 'COM_STMT_CLOSE', VARIABLE_VALUE, 0)),"
                           " SUM(IF(VARIABLE_NAME = 'COM_SELECT', VARIABLE_VALUE, 0))"
                           " FROM information_schema.SESSION_STATUS"))
            << q.lastError().text().toStdString();
        EXPECT_TRUE(q.next());
        QVector<qint64> v;
        for (int i = 0; i < 4; ++i)
            v << q.value(i).toLongLong();
        return v;
    };
    const QVector<qint64> before = counters();
    StatementLog::setEnabled(true);
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    const QVector<qint64> after = counters();
    EXPECT_EQ(after[0] - before[0], 0) << "prepared";
    EXPECT_EQ(after[1] - before[1], 0) << "executed";
    EXPECT_EQ(after[2] - before[2], 0) << "closed";
    // The packet limit, the order row, the stock lock, the two lookups and the
    // re-total's read: every select the server saw is one in the statement log.
    const qint64 selects = after[3] - before[3] - 1;
    const QStringList log = StatementLog::entries();
    EXPECT_EQ(
        selects,
        log.filter(QRegularExpression("^\\s*select", QRegularExpression::CaseInsensitiveOption)).size());
    EXPECT_EQ(log.filter("select * from cadprod").size(), 1);
    EXPECT_EQ(log.filter("select * from cadfunc").size(), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "22");
    EXPECT_EQ(num("SELECT SUM(Usuario = 'O''NEIL') FROM ruptura"), "22");
}

TEST_F(ProcessaCorteTest, EmptiedQuantityStopsTheSaveAndWritesNothing)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    // An empty quantity stops the save with ConversionError before anything is written, and Pronto
    // stays 'N'.
    rows[1].qtVendida.reset();
    const QString before = snapshot();
    EXPECT_THROW(save(rows), ConversionError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(num("SELECT Pronto FROM pedido WHERE numped = 500"), "N");
}

TEST_F(ProcessaCorteTest, FailureInsideRollsBackAndTheRetryAppliesOnce)
{
    exec("CREATE TRIGGER falha_ruptura BEFORE INSERT ON ruptura FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'");
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    rows[1].qtVendida = 1;
    const QString before = snapshot();
    try {
        save(rows);
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("falha simulada"));
    }
    EXPECT_EQ(snapshot(), before);

    exec("DROP TRIGGER falha_ruptura");
    // After the failed attempt was undone, the retry applies once: 2 ruptura rows, product 1 at 10
    // + 2 = 12 and product 2 at 2 + 4 = 6.
    ASSERT_EQ(save(rows), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "2");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "6.0000");

    // A second save of the same edits finds the order ready and writes nothing.
    const QString after = snapshot();
    // The order is now 'S', so the same rows are refused as already processed.
    EXPECT_EQ(save(rows), ProcessaCorte::Result::AlreadyProcessed);
    EXPECT_EQ(snapshot(), after);
}

// The items' statements travel together: one failing in the middle stops the
// ones after it, undoes the ones before it and is the error reported.
TEST_F(ProcessaCorteTest, StatementFailingMidBatchWritesNothingAndIsTheOneReported)
{
    // Only product 2's ruptura insert fails, so the first item's update, ruptura and stock
    // statements all run before the failure.
    exec(
        "CREATE TRIGGER falha_ruptura BEFORE INSERT ON ruptura FOR EACH ROW "
        "IF NEW.CodProd = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ruptura do produto 2 recusada'; "
        "END IF");
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    rows[1].qtVendida = 1;
    const QString before = snapshot();
    StatementLog::setEnabled(true);
    try {
        save(rows);
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "ruptura do produto 2 recusada");
    }
    EXPECT_EQ(snapshot(), before);
    // The log ends at the statement that failed, after the first item's three.
    const QStringList log = StatementLog::entries();
    ASSERT_GE(log.size(), 5);
    EXPECT_TRUE(log[log.size() - 2].startsWith("INSERT INTO ruptura")) << log.join(" || ").toStdString();
    EXPECT_TRUE(log[log.size() - 2].contains("\n2,\n")) << log[log.size() - 2].toStdString();
    EXPECT_EQ(log.last(), "ROLLBACK");
    // The single stock update in the log is the first item's; the rollback undid it.
    EXPECT_EQ(log.filter("update cadprod").size(), 1);
}

TEST_F(ProcessaCorteTest, OrderCutMeanwhileByAnotherOperatorIsLeftAlone)
{
    auto mine = load(conn(), 500);
    auto theirs = load(conn(), 500);
    mine[0].qtVendida = 3;
    theirs[0].qtVendida = 4;
    // The other operator's save goes first (5 to 4, stock 10 + 1 = 11). Mine then finds the order
    // ready and writes nothing.
    ASSERT_EQ(save(theirs), ProcessaCorte::Result::Saved);
    const QString after = snapshot();
    EXPECT_EQ(save(mine), ProcessaCorte::Result::AlreadyProcessed);
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "11.0000");
}

TEST_F(ProcessaCorteTest, ConcurrentSavesLoseNoStock)
{
    // Many rounds of two orders returning stock of the same products at the same time.
    for (int round = 0; round < 5; ++round) {
        // Each round sets both orders back to pending before loading them.
        exec("UPDATE pedido SET Pronto = 'N'");
        auto a = load(conn(), 500);
        auto b = load(conn(), 501);
        // The rows are loaded before item quantities return to 5. From the second round on the
        // database still holds the last round's 4 and 3, so QtOrig is forced to 5 to match the
        // reset.
        for (auto *rows : {&a, &b}) {
            (*rows)[0].QtOrig = 5;
            (*rows)[0].qtVendida = 4;
            (*rows)[1].QtOrig = 5;
            (*rows)[1].qtVendida = 3;
        }
        exec("UPDATE pedidoitens SET qt = 5");
        std::vector<std::string> errors;
        std::mutex m;
        auto worker = [&](const QVector<ItemRow> &rows, int numped) {
            try {
                auto c = newConnection();
                Query qryEu(*c);
                ProcessaCorte corte(qryEu);
                if (corte.executar(rows, QString::number(numped), "T", "1") != ProcessaCorte::Result::Saved)
                    throw std::runtime_error("not saved");
            } catch (const std::exception &e) {
                std::lock_guard<std::mutex> lock(m);
                errors.push_back(e.what());
            }
        };
        std::thread t1(worker, a, 500);
        std::thread t2(worker, b, 501);
        t1.join();
        t2.join();
        // errors.front() is only evaluated when the assertion fails, that is, when the list is not
        // empty.
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    // 5 rounds × 2 orders × 1 unit, and × 2 units.
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "20.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "22.0000");
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "20");
}

} // namespace

namespace {

TEST_F(ProcessaCorteTest, DeadlockWithAnotherSessionIsRetried)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 4; // product 1 first,
    rows[1].qtVendida = 4; // then product 2
    std::atomic<bool> holding{false};
    std::string otherError;
    // The other session holds product 2, while the save's lock read takes product 1 and waits for
    // product 2. The other session's update of product 1 then closes the cycle, and the server
    // picks the save as the victim. The save must retry once the other session has rolled back.
    std::thread other([&] {
        auto c = newConnection();
        QSqlQuery q(c->database());
        q.exec("START TRANSACTION");
        // Many changes make this session the heavier one, so the server picks the save as the victim.
        q.exec("INSERT INTO ruptura (Qt) SELECT 1 FROM seq_1_to_200");
        q.exec("UPDATE cadprod SET descricao = 'B' WHERE codprod = 2");
        holding = true;
        QThread::msleep(400); // the save now waits for product 2 while holding product 1
        if (!q.exec("UPDATE cadprod SET descricao = 'A' WHERE codprod = 1"))
            otherError = q.lastError().text().toStdString();
        q.exec("ROLLBACK");
    });
    while (!holding)
        QThread::msleep(5);
    EXPECT_EQ(save(rows), ProcessaCorte::Result::Saved);
    other.join();
    // The other session's update must succeed, which shows the server did not pick it as the
    // victim.
    EXPECT_EQ(otherError, "");
    // Each product moves once despite the retry: 10 + 1 = 11 and 2 + 1 = 3.
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "11.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "3.0000");
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "2");
}

} // namespace

namespace {

TEST_F(ProcessaCorteTest, RefusalSaysWhatWasFound)
{
    struct Caso {
        const char *nome, *preparo;
        QString mensagem;
    } casos[] = {
        {"OrderGone", "DELETE FROM pedido WHERE numped = 500",
         ProcessaCorte::msgPedidoInexistente.arg("500")},
        {"LowerCaseFlag", "UPDATE pedido SET Pronto = 'n' WHERE numped = 500",
         ProcessaCorte::msgNaoPendente.arg("500", "n")},
        {"OtherFlag", "UPDATE pedido SET Pronto = 'X' WHERE numped = 500",
         ProcessaCorte::msgNaoPendente.arg("500", "X")},
        {"AlreadyReady", "UPDATE pedido SET Pronto = 'S' WHERE numped = 500", ProcessaCorte::msgJaProcessado},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from a pending order 500. The rows are loaded first, then the order is
        // changed under them.
        exec("DELETE FROM pedido WHERE numped = 500");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, vldesconto) VALUES (500, 'N', "
             "9, 1, 1, 0)");
        auto rows = load(conn(), 500);
        rows[0].qtVendida = 3;
        exec(c.preparo);
        const QString before = snapshot();
        Query qryEu(conn());
        ProcessaCorte corte(qryEu);
        // Every refusal, including a deleted order and a lower-case 'n', comes back as
        // AlreadyProcessed with its own message and writes nothing.
        EXPECT_EQ(corte.executar(rows, "500", "T", "1"), ProcessaCorte::Result::AlreadyProcessed);
        EXPECT_EQ(corte.mensagem(), c.mensagem);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_TRUE(ProcessaCorte::msgNaoPendente.arg("500", "n").contains("contém 'n'"));
}

TEST_F(ProcessaCorteTest, StockRowsAreLockedInProductOrder)
{
    ItemRow a, b, c;
    a.codprod = 30, a.QtOrig = 5, a.qtVendida = 4;
    b.codprod = 7, b.QtOrig = 5, b.qtVendida = 0;
    c.codprod = 12, c.QtOrig = 5, c.qtVendida = 5; // unchanged: not touched, not locked
    // Only changed rows are locked. Duplicates are merged and the codes are sorted ascending, so
    // 30 and 7 become (7,30). A row whose quantity is unchanged adds nothing, and with no changed
    // row there is no lock statement at all.
    EXPECT_EQ(ProcessaCorte::travaProdutos({a, b, c, a}),
              (QStringList{"select codprod from cadprod", "where codprod in (7,30)",
                           "order by codprod for update"}));
    EXPECT_TRUE(ProcessaCorte::travaProdutos({c}).isEmpty());
}

TEST_F(ProcessaCorteTest, ALockHeldElsewhereEndsTheSaveInTimeWithNothingWritten)
{
    auto rows = load(conn(), 500);
    rows[1].qtVendida = 4;
    auto other = newConnection();
    // This session keeps product 2 locked for as long as its transaction stays open.
    QSqlQuery hold(other->database());
    ASSERT_TRUE(hold.exec("START TRANSACTION"));
    ASSERT_TRUE(hold.exec("SELECT * FROM cadprod WHERE codprod = 2 FOR UPDATE"));

    auto mine = newConnection();
    mine->settings().lockWaitTimeout = 2;
    const QString before = snapshot();
    Query qryEu(*mine);
    ProcessaCorte corte(qryEu);
    QElapsedTimer clock;
    clock.start();
    try {
        corte.executar(rows, "500", "T", "1");
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), ProcessaCorte::msgOutroOperador);
        EXPECT_TRUE(e.lockWaitTimeout());
    }
    // With the lock held elsewhere, the save must give up after about two seconds with the
    // other-operator message and record at least one wait.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LT(clock.elapsed(), 3500);
    EXPECT_GE(corte.estatisticas().esperas, 1);
    EXPECT_EQ(snapshot(), before);

    // Once the other operator is done, the same save goes through.
    hold.exec("ROLLBACK");
    // The same ProcessaCorte object goes through once the lock is released: product 2 goes from 2
    // to 3.
    ASSERT_EQ(corte.executar(rows, "500", "T", "1"), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "3.0000");
}

TEST_F(ProcessaCorteTest, ASaveKilledMidwayThatCannotReconnectWritesNothingAndTheNextAppliesOnce)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    rows[1].qtVendida = 4;
    auto mine = newConnection();
    const int port = mine->settings().port;
    const QString id = QString::number([&] {
        QSqlQuery q(mine->database());
        q.exec("SELECT CONNECTION_ID()");
        q.next();
        return q.value(0).toLongLong();
    }());
    const QString before = snapshot();
    // Once killed, the server is out of reach for the run that would follow.
    std::atomic<bool> unreachable{false};
    // Before each connection attempt the hook picks the real port, or port 1 once the killer has
    // acted, so the retry after the kill cannot reach the server.
    mine->setBeforeConnect([&](Connection &c) { c.settings().port = unreachable ? 1 : port; });

    // Holds the second item's row, so the save stops after writing the first
    // item, its ruptura and its stock, and is then killed there.
    std::atomic<bool> holding{false};
    std::string killed, lockError;
    std::thread killer([&] {
        auto c = newConnection();
        QSqlQuery q(c->database());
        if (!q.exec("START TRANSACTION") ||
            !q.exec("SELECT * FROM pedidoitens WHERE coditem = 12 FOR UPDATE"))
            lockError = q.lastError().text().toStdString();
        holding = true;
        // Generous: a loaded machine (the sanitizer run) is slow to reach the wait.
        for (int i = 0; i < 1000; ++i) {
            QThread::msleep(10);
            // innodb_trx may not list the wait for seconds on a loaded machine;
            // a statement of this tiny save still running after 300 ms is waiting.
            q.exec("SELECT (SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_state = 'LOCK WAIT' "
                   "AND trx_mysql_thread_id = " +
                   id +
                   ") + (SELECT COUNT(*) FROM information_schema.processlist WHERE command = 'Query' "
                   "AND time_ms > 300 AND id = " +
                   id + ") > 0");
            if (q.next() && q.value(0).toInt() == 1) {
                unreachable = true;
                killed = q.exec("KILL " + id) ? "yes" : q.lastError().text().toStdString();
                break;
            }
        }
        q.exec("ROLLBACK");
    });
    while (!holding)
        QThread::msleep(5);
    Query qryEu(*mine);
    ProcessaCorte corte(qryEu);
    try {
        corte.executar(rows, "500", "T", "1");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(
            e.message().startsWith("A conexão com o banco de dados caiu durante a gravação do corte.\r"
                                   "Nada foi gravado"))
            << e.message().toStdString();
    }
    killer.join();
    EXPECT_EQ(lockError, "");
    EXPECT_EQ(killed, "yes");
    // One re-run was attempted and failed to reconnect. Because the killed transaction is undone
    // on the server, the tables match the snapshot.
    EXPECT_EQ(corte.estatisticas().reexecucoes, 1);
    EXPECT_EQ(snapshot(), before);

    unreachable = false;
    // Once the server is reachable again, the next run applies once: 2 ruptura rows and stocks 12
    // and 3.
    ASSERT_EQ(corte.executar(rows, "500", "T", "1"), ProcessaCorte::Result::Saved);
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "2");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "3.0000");
}

} // namespace

namespace {

// Reads the server-side session id of a connection, which the tests use to KILL it from another
// session.
QString connectionId(Connection &c)
{
    QSqlQuery q(c.database());
    q.exec("SELECT CONNECTION_ID()");
    q.next();
    return q.value(0).toString();
}

TEST_F(ProcessaCorteTest, ALockWaitPartWayIsUndoneBeforeTheRetry)
{
    auto rows = load(conn(), 500);
    // The first try writes item 11, waits on item 12 and times out. If that try were not undone,
    // product 1 would end at 14 instead of 12.
    rows[0].qtVendida = 3; // written before the wait
    rows[1].qtVendida = 4; // its item row is held elsewhere a while
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        auto c = newConnection();
        QSqlQuery q(c->database());
        q.exec("START TRANSACTION");
        q.exec("SELECT * FROM pedidoitens WHERE coditem = 12 FOR UPDATE");
        holding = true;
        QThread::msleep(1600); // past the first try's one-second wait
        q.exec("ROLLBACK");
    });
    while (!holding)
        QThread::msleep(5);
    auto mine = newConnection();
    mine->settings().lockWaitTimeout = 4;
    Query qryEu(*mine);
    ProcessaCorte corte(qryEu);
    const auto result = corte.executar(rows, "500", "T", "1");
    holder.join();
    ASSERT_EQ(result, ProcessaCorte::Result::Saved);
    EXPECT_GE(corte.estatisticas().esperas, 1);
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "3.0000");
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "2");
}

TEST_F(ProcessaCorteTest, AConnectionCutBetweenTwoStatementsRunsTheSaveAgainWhole)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    rows[1].qtVendida = 4;
    auto mine = newConnection();
    auto killer = newConnection();
    const QString id = connectionId(*mine);
    // The hook runs before each use of the connection. It kills the session once the ruptura
    // insert is logged, before the order's re-total and mark.
    mine->setCheckAfterIdle(0); // any check of the connection would run now
    StatementLog::setEnabled(true);
    StatementLog::clear();
    bool cut = false;
    // Cut once the items, their ruptura and stock are written, before the
    // order's total and mark: the save is then half done on the server.
    mine->setBeforeUse([&] {
        const QStringList log = StatementLog::entries();
        const bool itemsSent = std::any_of(
            log.begin(), log.end(), [](const QString &s) { return s.startsWith("INSERT INTO ruptura"); });
        if (!cut && itemsSent) {
            cut = true;
            Query kill(*killer);
            kill.add("KILL " + id);
            kill.execSQL();
        }
    });
    Query qryEu(*mine);
    ProcessaCorte corte(qryEu);
    // The reconnect reruns the whole save from the start. Each value appears once: item quantities
    // 3 and 4, a total of 3 × 12.5 + 4 × 10 = 77.5, 2 ruptura rows and stocks 12 and 3.
    ASSERT_EQ(corte.executar(rows, "500", "T", "1"), ProcessaCorte::Result::Saved);
    mine->setBeforeUse({});
    EXPECT_TRUE(cut);
    EXPECT_EQ(corte.estatisticas().reexecucoes, 1);
    EXPECT_EQ(mine->reconnects(), 1);
    EXPECT_EQ(num("SELECT GROUP_CONCAT(qt ORDER BY coditem) FROM pedidoitens WHERE numped = 500"),
              "3.0000,4.0000");
    EXPECT_EQ(num("SELECT vltotal FROM pedido WHERE numped = 500"), "77.5000");
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "2");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "3.0000");
}

TEST_F(ProcessaCorteTest, ASaveRightAfterTheConnectionDiedReconnectsBeforeItStarts)
{
    auto rows = load(conn(), 500);
    rows[0].qtVendida = 3;
    auto mine = newConnection();
    // Still within the idle window, no idle check would run; the save must still find the dead
    // connection and reconnect before its one try.
    mine->setCheckAfterIdle(60000); // still inside the idle window
    auto killer = newConnection();
    Query kill(*killer);
    kill.add("KILL " + connectionId(*mine));
    kill.execSQL();

    Query qryEu(*mine);
    ProcessaCorte corte(qryEu);
    ASSERT_EQ(corte.executar(rows, "500", "T", "1"), ProcessaCorte::Result::Saved);
    EXPECT_EQ(corte.estatisticas().tentativas, 1);
    EXPECT_EQ(mine->reconnects(), 1);
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
}

// The connection drops as the COMMIT is sent. Either the server never got it
// (nothing written) or it applied it and the answer was lost: the run that
// follows settles which, and the operator is told the cut was saved, once.
TEST_F(ProcessaCorteTest, ACommitLeftUnansweredIsSettledByTheNextRun)
{
    // Runs twice: once the COMMIT never reaches the server, and once the hook commits on the same
    // connection before the kill, so the answer is what gets lost.
    for (const bool applied : {false, true}) {
        SCOPED_TRACE(applied ? "applied" : "not applied");
        exec("DELETE FROM ruptura");
        exec("UPDATE cadprod SET qtestoque = IF(codprod = 1, 10, 2)");
        exec("UPDATE pedido SET Pronto = 'N' WHERE numped = 500");
        exec("UPDATE pedidoitens SET qt = 5 WHERE numped = 500");
        auto rows = load(conn(), 500);
        rows[0].qtVendida = 3;
        auto mine = newConnection();
        auto killer = newConnection();
        const QString id = connectionId(*mine);
        StatementLog::setEnabled(true);
        StatementLog::clear();
        bool cut = false;
        mine->setBeforeUse([&] {
            const QStringList log = StatementLog::entries();
            // The hook acts only on the first use after COMMIT has been logged.
            if (cut || log.isEmpty() || log.last() != "COMMIT")
                return;
            cut = true;
            if (applied) { // the server commits; its answer never arrives
                QSqlQuery commit(mine->database());
                ASSERT_TRUE(commit.exec("COMMIT"));
            }
            Query kill(*killer);
            kill.add("KILL " + id);
            kill.execSQL();
        });
        Query qryEu(*mine);
        ProcessaCorte corte(qryEu);
        ASSERT_EQ(corte.executar(rows, "500", "T", "1"), ProcessaCorte::Result::Saved);
        mine->setBeforeUse({});
        EXPECT_TRUE(cut);
        EXPECT_EQ(corte.estatisticas().reexecucoes, 1);
        // confirmadaAntes is true only when the earlier COMMIT took effect. In both runs the
        // operator gets no refusal message, and the cut exists once.
        EXPECT_EQ(corte.estatisticas().confirmadaAntes, applied);
        EXPECT_EQ(corte.mensagem(), "");
        EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "1");
        EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "12.0000");
        EXPECT_EQ(num("SELECT Pronto FROM pedido WHERE numped = 500"), "S");
    }
}

// Two operators save at once; a third session holds both products until
// both saves wait, so they meet in the middle every time.
class SavesAtOnce : public ProcessaCorteTest {
protected:
    struct Outcome {
        // AlreadyProcessed is the default, so a run that threw leaves it unchanged and its error
        // text is checked separately.
        ProcessaCorte::Result result = ProcessaCorte::Result::AlreadyProcessed;
        ProcessaCorte::Estatisticas stats;
        std::string error;
    };

    // Saves now waiting in a locking read (the holder's own is done).
    static int lockWaits()
    {
        // Counts the other sessions whose running statement contains "for update", that is, the
        // saves blocked on the holder's lock. The fixture's own session is excluded by its id.
        return scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE command = 'Query' AND info "
                      "LIKE '%for update%' AND id <> CONNECTION_ID()")
            .toInt();
    }

    std::pair<Outcome, Outcome> together(const QVector<ItemRow> &a, int pedA, const QVector<ItemRow> &b,
                                         int pedB)
    {
        auto holder = newConnection();
        QSqlQuery hold(holder->database());
        EXPECT_TRUE(hold.exec("START TRANSACTION"));
        // Both products are locked before either save starts, so both saves are blocked at their
        // lock read when the holder rolls back.
        EXPECT_TRUE(hold.exec("SELECT * FROM cadprod WHERE codprod IN (1, 2) FOR UPDATE"));
        Outcome oa, ob;
        auto run = [&](const QVector<ItemRow> &rows, int numped, Outcome &o) {
            try {
                auto c = newConnection();
                c->settings().lockWaitTimeout = 30; // three seconds a try: time to see both wait
                Query qryEu(*c);
                ProcessaCorte corte(qryEu);
                o.result = corte.executar(rows, QString::number(numped), "T", "1");
                o.stats = corte.estatisticas();
            } catch (const std::exception &e) {
                o.error = e.what();
            }
        };
        std::thread ta(run, std::cref(a), pedA, std::ref(oa));
        std::thread tb(run, std::cref(b), pedB, std::ref(ob));
        // Waits up to 400 × 5 ms = 2 s for both saves to be waiting before the locks are released.
        for (int i = 0; i < 400 && lockWaits() < 2; ++i)
            QThread::msleep(5);
        EXPECT_EQ(lockWaits(), 2);
        hold.exec("ROLLBACK");
        ta.join();
        tb.join();
        EXPECT_EQ(oa.error, "");
        EXPECT_EQ(ob.error, "");
        return {oa, ob};
    }
};

TEST_F(SavesAtOnce, TheSameOrderIsCutOnce)
{
    auto a = load(conn(), 500);
    auto b = load(conn(), 500);
    a[0].qtVendida = 3;
    b[0].qtVendida = 1;
    b[1].qtVendida = 2;
    const auto [oa, ob] = together(a, 500, b, 500);
    // Both saves cut the same order, so exactly one of them is Saved and the other is
    // AlreadyProcessed.
    ASSERT_NE(oa.result, ob.result) << "exactly one of them saves";
    const bool aSaved = oa.result == ProcessaCorte::Result::Saved;
    // If a saved: 10 + 2 = 12, product 2 unchanged at 2, one ruptura row. If b saved: 10 + 4 = 14,
    // 2 + 3 = 5, two rows.
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), aSaved ? "12.0000" : "14.0000");
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), aSaved ? "2.0000" : "5.0000");
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), aSaved ? "1" : "2");
}

TEST_F(SavesAtOnce, TheSameProductsInOppositeOrderNeitherDeadlockNorLoseStock)
{
    auto a = load(conn(), 500);
    auto b = load(conn(), 501);
    // Order 501's rows are reversed so that product 2's item comes first. The lock read still
    // takes the products in codprod order, so the two saves cannot deadlock.
    std::reverse(b.begin(), b.end()); // product 2 first
    a[0].qtVendida = 4;
    a[1].qtVendida = 3;
    b[0].qtVendida = 1;
    b[1].qtVendida = 0;
    const auto [oa, ob] = together(a, 500, b, 501);
    EXPECT_EQ(oa.result, ProcessaCorte::Result::Saved);
    EXPECT_EQ(ob.result, ProcessaCorte::Result::Saved);
    EXPECT_EQ(oa.stats.deadlocks + ob.stats.deadlocks, 0);
    // Order 500 returns 1 of product 1 and 2 of product 2; order 501 returns 5 of product 1 and 4
    // of product 2.
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 1"), "16.0000"); // 10 + 1 + 5
    EXPECT_EQ(num("SELECT qtestoque FROM cadprod WHERE codprod = 2"), "8.0000");  // 2 + 2 + 4
    EXPECT_EQ(num("SELECT COUNT(*) FROM ruptura"), "4");
}

} // namespace
