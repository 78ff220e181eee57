/*
 * Gives each test suite its own MariaDB database on the private test server, plus helpers that
 * tests run statements through. SetUpTestSuite creates a database with a unique name over a
 * server-level connection, opens the shared static connection on it and loads the schema. SetUp
 * empties every table before each test, and TearDownTestSuite drops the database and closes the
 * connection. Every helper except newConnection uses that one static connection, so they need
 * SetUpTestSuite to have succeeded. newConnection builds further connections from the same
 * settings, database name and stock-reading flag.
 */
#include "support/dbfixture.h"

#include "core/errors.h"
#include "db/sqlfile.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <atomic>

namespace ravelo::test {

// Shared by every test of the running suite. It is null until SetUpTestSuite connects and null
// again after TearDownTestSuite.
std::unique_ptr<Connection> DbTest::s_conn;
// Kept apart from the connection so newConnection can copy it. SetUp puts it back to true for each
// test.
bool DbTest::s_pedidosReservam = true;
QString DbTest::s_dbName;

ConnectionSettings serverSettings()
{
    ConnectionSettings s;
    const QByteArray port = qgetenv("RAVELO_TEST_DB_PORT");
    if (port.isEmpty()) {
        // ADD_FAILURE marks the test failed but carries on, so the caller gets settings holding
        // only their defaults.
        ADD_FAILURE() << "RAVELO_TEST_DB_PORT is not set: run the tests through scripts/test.sh";
        return s;
    }
    s.host = QStringLiteral("127.0.0.1");
    s.port = port.toInt();
    s.user = QStringLiteral("root");
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    // No database is named, so the connection reaches the server itself, which CREATE DATABASE in
    // SetUpTestSuite needs.
    s.database = QString();
    return s;
}

namespace {
QString uniqueDbName()
{
    // The counter tells apart suites run in the same process, and the pid tells apart processes
    // sharing one server. For suite EstoqueTest in process 4242 on the first call, the result is
    // "t_estoquetest_4242_1".
    static std::atomic<int> n{0};
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_suite();
    QString suite = info ? QString::fromLatin1(info->name()) : QStringLiteral("suite");
    // Only a-z, 0-9 and "_" remain, since the name is put into SQL unquoted.
    suite = suite.toLower()
                .replace(QRegularExpression(QStringLiteral("[^a-z0-9]")), QStringLiteral("_"))
                .left(40);
    return QStringLiteral("t_%1_%2_%3").arg(suite).arg(QCoreApplication::applicationPid()).arg(++n);
}
} // namespace

void DbTest::SetUpTestSuite()
{
    ConnectionSettings s = serverSettings();
    // When the host is localhost nothing is created and s_conn stays null, so SetUp then fails
    // every test of the suite.
    if (s.host == QStringLiteral("localhost"))
        return;
    s_dbName = uniqueDbName();
    {
        // The admin connection lives in its own block, so it is destroyed before the suite
        // connection is opened.
        Connection admin(s);
        QSqlQuery q(admin.database());
        // On failure this throws DatabaseError and leaves s_conn null.
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(s_dbName)))
            throw DatabaseError(q.lastError().text());
    }
    s.database = s_dbName;
    s_conn = std::make_unique<Connection>(s);
    // The schema is loaded once per suite. Tests see it emptied between runs, never rebuilt.
    runSqlFile(*s_conn, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
}

void DbTest::TearDownTestSuite()
{
    if (!s_conn)
        return;
    {
        QSqlQuery q(s_conn->database());
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(s_dbName));
    }
    s_conn.reset();
}

void DbTest::SetUp()
{
    ASSERT_TRUE(s_conn) << "no test database: is the MariaDB test server running?";
    s_conn->rollback();
    setPedidosReservam(true);
    QSqlQuery q(s_conn->database());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = '%1'")
                   .arg(s_dbName)));
    // Names are collected first because the same query object then runs each DELETE, and its next
    // exec would discard the remaining SELECT rows.
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    for (const QString &t : tables)
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM `%1`").arg(t))) << q.lastError().text().toStdString();
}

Connection &DbTest::conn()
{
    return *s_conn;
}

void DbTest::exec(const QString &sql)
{
    QSqlQuery q(s_conn->database());
    if (!q.exec(sql))
        ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QVariant DbTest::scalar(const QString &sql)
{
    QSqlQuery q(s_conn->database());
    // High precision keeps DECIMAL values exact, as text, instead of rounding them to double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) {
        ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    if (!q.next())
        return QString();
    return q.value(0);
}

QString DbTest::checksums(const QString &tables)
{
    QSqlQuery q(s_conn->database());
    if (!q.exec(QStringLiteral("CHECKSUM TABLE ") + tables)) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return {};
    }
    QString out;
    while (q.next())
        out += q.value(0).toString() + '=' + q.value(1).toString() + ';';
    return out;
}

void DbTest::loadDemo()
{
    runSqlFile(*s_conn, QStringLiteral(RAVELO_SOURCE_DIR "/db/demo.sql"));
}

void DbTest::setPedidosReservam(bool sim)
{
    s_pedidosReservam = sim;
    // The open connection is changed too, so conn() follows the new flag at once and not only
    // connections made afterwards.
    if (s_conn)
        s_conn->settings().pedidosReservam = sim;
}

std::unique_ptr<Connection> DbTest::newConnection()
{
    ConnectionSettings s = serverSettings();
    s.database = s_dbName;
    s.pedidosReservam = s_pedidosReservam;
    return std::make_unique<Connection>(s);
}

QString DbTest::databaseName()
{
    return s_dbName;
}

void DbTest::restartServer()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_DIR"));
    const QString port = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PORT"));
    ASSERT_FALSE(dir.isEmpty()) << "RAVELO_TEST_DB_DIR is not set: run the tests through scripts/test.sh";
    const QString script = QStringLiteral(RAVELO_SOURCE_DIR "/scripts/dbserver.sh");
    // Stop always runs before start. An ASSERT failure ends restartServer without the later step.
    // Each step may take up to 60 s, and merged channels put the script's error output into the
    // failure message.
    for (const QStringList &args : {QStringList{"stop", dir}, QStringList{"start", dir, port}}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(script, args);
        ASSERT_TRUE(p.waitForFinished(60000)) << "dbserver.sh " << args.join(' ').toStdString();
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
}

} // namespace ravelo::test
