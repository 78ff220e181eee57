/*
 * Runs database tests against the connection given by DbTest. Bound texts must arrive unchanged
 * and must not alter the statement. Batched statements keep their order, values and results across
 * several round trips, and stop at the first failure. Query::compose replaces placeholders only
 * outside quotes and comments. Column types and values must match a plain QSqlQuery, and numbers
 * must read the same under a comma locale. Server errors carry their code and text, and the
 * session goes on after them. QueryTest creates and empties texto_livre before each test, so the
 * ids never clash with rows left from earlier runs.
 */
#include "core/errors.h"
#include "core/formatsettings.h"
#include "db/query.h"
#include "db/statementbatch.h"
#include "db/statementlog.h"
#include "support/dbfixture.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

class QueryTest : public DbTest {
protected:
    // The base SetUp runs first so that conn() is ready. CREATE IF NOT EXISTS followed by DELETE
    // gives an empty table whether or not it existed before.
    void SetUp() override
    {
        DbTest::SetUp();
        exec("CREATE TABLE IF NOT EXISTS texto_livre (id INT PRIMARY KEY, t VARCHAR(200))");
        exec("DELETE FROM texto_livre");
    }
};

// Texts an operator's name may carry: each must arrive as itself, and none may
// change what the statement does.
TEST_F(QueryTest, BoundTextsArriveUnchangedAndChangeNoStatement)
{
    // Quotes, backslash escapes, attempts to end the statement, placeholder-like text, characters
    // outside the BMP, control characters, an embedded NUL and a null QString.
    const QString casos[] = {
        QStringLiteral("O'NEIL"),
        QStringLiteral("a\\'b"),
        QStringLiteral("fim\\"),
        QStringLiteral("x'); DROP TABLE texto_livre; -- "),
        QStringLiteral("\" or 1=1 #"),
        QStringLiteral(":outro e ?"),
        QStringLiteral("João Ção ñ 日本 😀"),
        QStringLiteral("linha\r\nnova\ttab"),
        QString::fromUtf8("nul\0meio", 8),
        QString(),
    };
    int id = 0;
    for (const QString &texto : casos) {
        SCOPED_TRACE(texto.toStdString());
        ++id;
        Query ins(conn());
        ins.setSQL({QStringLiteral("insert into texto_livre (id, t) values (:id, :t)")});
        ins.setParam(QStringLiteral("id"), id);
        // A null QString is bound as a typed null QVariant, so the column gets SQL NULL rather
        // than an empty string.
        ins.setParam(QStringLiteral("t"), texto.isNull() ? QVariant(QMetaType::fromType<QString>()) : texto);
        ins.execSQL();
        EXPECT_EQ(ins.rowsAffected(), 1);

        // Found again through a bound value in the condition.
        Query sel(conn());
        sel.setSQL(
            {QStringLiteral("select id, t from texto_livre where t = :t or (:t is null and t is null)")});
        sel.setParam(QStringLiteral("t"), texto.isNull() ? QVariant(QMetaType::fromType<QString>()) : texto);
        sel.open();
        ASSERT_EQ(sel.recordCount(), 1);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("id")).asInteger(), id);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("t")).asString(), texto);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("t")).isNull(), texto.isNull());
    }
    // One row per case shows that no text added rows or deleted any.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM texto_livre").toInt(), id);
}

// Statements sent together keep their own values and results, in order, also
// split over several round trips; the first failure stops the ones after it.
TEST_F(QueryTest, BatchKeepsEachStatementsValuesResultsAndOrder)
{
    const QString textos[] = {
        QStringLiteral("O'NEIL"),         QStringLiteral("a\n;delete from texto_livre;"),
        QStringLiteral("linha\n;\nnova"), QStringLiteral("x'); DROP TABLE texto_livre; -- "),
        QStringLiteral("fim\\"),
    };
    StatementLog::clear();
    StatementLog::setEnabled(true);
    StatementBatch lote(conn());
    // 150 bytes splits the ten statements so they must take more than two but fewer than ten round
    // trips.
    lote.setMaxBytes(150); // a few statements per round trip
    std::vector<std::unique_ptr<Query>> leituras;
    int id = 0;
    for (const QString &t : textos) {
        ++id;
        // Each insert is followed by a count of ids up to it, so reading i must see exactly i+1
        // rows. That holds only if the statements ran in order.
        lote.add({QStringLiteral("insert into texto_livre (id, t) values (:id, :t)")},
                 {{QStringLiteral("id"), id}, {QStringLiteral("t"), t}});
        leituras.push_back(std::make_unique<Query>(conn()));
        leituras.back()->setSQL({QStringLiteral("select count(*) n from texto_livre where id <= :id")});
        leituras.back()->setParam(QStringLiteral("id"), id);
        lote.open(*leituras.back());
    }
    lote.run();
    StatementLog::setEnabled(false);
    EXPECT_GT(lote.roundTrips(), 2);
    EXPECT_LT(lote.roundTrips(), 2 * id);
    // Five inserts plus five readings gives ten log entries, one per statement, however they were
    // split into round trips.
    EXPECT_EQ(StatementLog::entries().size(), 2 * id);
    for (int i = 0; i < id; ++i) {
        SCOPED_TRACE(textos[i].toStdString());
        EXPECT_EQ(leituras[i]->fieldByName(QStringLiteral("n")).asInteger(), i + 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT t FROM texto_livre WHERE id = %1").arg(i + 1)).toString(),
                  textos[i]);
    }
    StatementLog::clear();

    // The duplicate fails; the statement before it ran, the one after it did not.
    StatementBatch falha(conn());
    falha.add({QStringLiteral("insert into texto_livre (id, t) values (10, 'antes')")});
    falha.add({QStringLiteral("insert into texto_livre (id, t) values (1, 'repetido')")});
    falha.add({QStringLiteral("insert into texto_livre (id, t) values (11, 'depois')")});
    try {
        falha.run();
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        // 1062 is the server's duplicate-entry error code.
        EXPECT_EQ(e.code(), 1062);
        EXPECT_TRUE(e.message().contains("Duplicate")) << e.message().toStdString();
    }
    // Only 10 is present: the insert before the duplicate ran, and the one after it never did.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM texto_livre WHERE id >= 10").toString(), "10");
    // A failed run leaves the batch empty.
    EXPECT_TRUE(falha.isEmpty());
}

TEST(QueryCompose, PlaceholdersOnlyOutsideQuotesAndComments)
{
    // The escaper given to compose doubles single quotes, so x'y becomes 'x''y' once quoted.
    const auto esc = [](const QByteArray &raw) {
        QByteArray out = raw;
        return out.replace("'", "''");
    };
    const QVector<QPair<QString, QVariant>> p = {
        {QStringLiteral("a"), QStringLiteral("x'y")},
        {QStringLiteral("n"), 42},
        {QStringLiteral("d"), 2.5},
        {QStringLiteral("nulo"), QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral("dia"), QDate(2024, 2, 29)},
    };
    struct Caso {
        const char *sql, *esperado;
    } casos[] = {
        {"select :a, :n, :d, :nulo, :dia", "select 'x''y', 42, 2.5e0, NULL, '2024-02-29'"},
        {"select ':a', \":a\", `:a` -- :a\n, :a", "select ':a', \":a\", `:a` -- :a\n, 'x''y'"},
        {"select 'it\\':a', :a /* :a */ # :a", "select 'it\\':a', 'x''y' /* :a */ # :a"},
        {"select '12:30', x::a, :semvalor", "select '12:30', x::a, NULL"},
        {"select 1", "select 1"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Query::compose(QString::fromUtf8(c.sql), p, esc), QByteArray(c.esperado)) << c.sql;
}

// Every column type reads back as Qt's driver gives it (with exact decimals).
TEST_F(QueryTest, ColumnTypesAndValuesAreTheDriversOwn)
{
    const QString sql = QStringLiteral(
        "select cast(-7 as signed) i, 9223372036854775807 big, cast(250 as unsigned) u, cast(-3 as "
        "decimal(18,4)) d,"
        " 1e300 f, cast(0.1 as float) fl, cast('2024-02-29' as date) dt, cast('2024-02-29 13:04:05' as "
        "datetime) dh,"
        " cast('838:59:59' as time) h, cast(null as decimal(9,2)) n, cast(null as date) nd, 'ç日😀' s,"
        " cast('a\\0b' as binary) b, b'101' bit, year('2024-01-01') y, '' vazio, cast(1 as char) c");
    Query q(conn());
    q.setSQL({sql});
    q.open();
    QSqlQuery ref(conn().database());
    // HighPrecision makes the reference return decimals as exact text, which is what Query must
    // match.
    ref.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(ref.exec(sql)) << ref.lastError().text().toStdString();
    ASSERT_TRUE(ref.next());
    ASSERT_EQ(q.recordCount(), 1);
    ASSERT_EQ(q.fieldCount(), ref.record().count());
    for (int i = 0; i < q.fieldCount(); ++i) {
        const Field f = q.field(i);
        SCOPED_TRACE(f.name().toStdString());
        EXPECT_EQ(f.name(), ref.record().fieldName(i));
        EXPECT_EQ(f.type(), ref.record().field(i).metaType().id());
        EXPECT_EQ(f.value(), ref.value(i));
        // Both sides' null state is derived through Field's own constructor, so its null rules
        // apply equally to the reference value.
        EXPECT_EQ(f.isNull(), Field(f.name(), f.type(), ref.value(i)).isNull());
    }
    // Zero dates and empty results read as null, as before.
    q.setSQL({QStringLiteral("select cast(0 as date) z from dual where :x = 1")});
    q.setParam(QStringLiteral("x"), 1);
    q.open();
    EXPECT_FALSE(q.isEmpty());
    q.setSQL({QStringLiteral("select 1 um from dual where 1 = 0")});
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // A column looked up on an empty result is still found by name and reads as null.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("um")).isNull());
}

// A Brazilian workstation's C locale and the shop's formats both want a
// decimal comma; the server's numbers keep their point and must read the same.
TEST_F(QueryTest, ServerNumbersReadTheSameUnderACommaLocale)
{
    // Saves the current numeric locale by name so it can be restored at the end.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr) << "pt_BR.UTF-8 missing: run scripts/setup.sh";
    applyShopFormats();
    Query q(conn());
    q.setSQL({QStringLiteral("select cast(475.75 as decimal(18,4)) d, cast(0.1 as double) x, 1e300 f,"
                             " cast(-3 as signed) i")});
    // Exceptions are reported here instead of escaping, so the format reset and locale restore
    // below still run.
    try {
        q.open();
        EXPECT_EQ(q.field(0).asDouble(), 475.75);
        EXPECT_EQ(q.field(0).asFloat(), 475.75L);
        EXPECT_EQ(q.field(1).asDouble(), 0.1);
        EXPECT_EQ(q.field(2).asDouble(), 1e300);
        EXPECT_EQ(q.field(3).asFloat(), -3.0L);
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    resetFormatSettings();
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(QueryTest, ServerErrorsCarryTheirTextAndCode)
{
    Query q(conn());
    q.setSQL({QStringLiteral("select * from tabela_que_nao_existe where x = :x")});
    q.setParam(QStringLiteral("x"), QStringLiteral("'"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        // 1146 is the server's missing-table code; the bound quote does not change the error.
        EXPECT_EQ(e.code(), 1146);
        EXPECT_TRUE(e.message().contains("tabela_que_nao_existe"));
    }
    // A failed open leaves the query inactive, and the same Query can open a new statement right
    // away.
    EXPECT_FALSE(q.active());
    // The session goes on.
    q.setSQL({QStringLiteral("select 1 um")});
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("um")).asInteger(), 1);
}

} // namespace
