/*
 * Sets up and inspects benchmark databases on a local server. `run` and the file-local `executa`
 * each send one statement and end the process on failure, printing the server's error text and the
 * statement. `BenchDatabase` first connects without a database to drop and recreate the named one.
 * It then opens `m_conn` to that database and loads the schema file, and its destructor drops the
 * database through that same connection. `tabelasBase`, `copiaTabelas` and `marcaCorte` work on
 * any schema that the given `QSqlDatabase` handle can reach.
 */
#include "benchdb.h"

#include "db/sqlfile.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

namespace ravelo::bench {

void run(Connection &c, const QString &sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        // Only the first 200 characters of the statement are printed, since generated statements
        // can be long.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
        std::exit(1);
    }
}

BenchDatabase::BenchDatabase(const QString &name) : m_name(name)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    // The port and password come from the environment, so the bench runs against whatever server
    // the surrounding script started.
    s.port = qEnvironmentVariableIntValue("RAVELO_TEST_DB_PORT");
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    s.database = QString(); // the server itself, to make the database
    {
        Connection admin(s);
        // The drop comes first so that a database left by an interrupted run does not make the
        // `CREATE` fail.
        run(admin, "DROP DATABASE IF EXISTS " + name);
        run(admin, "CREATE DATABASE " + name + " CHARACTER SET utf8mb4");
    }
    s.database = name;
    m_conn = std::make_unique<Connection>(s);
    runSqlFile(*m_conn, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
}

BenchDatabase::~BenchDatabase()
{
    // The drop goes through the connection to the very database being dropped.
    run(*m_conn, "DROP DATABASE " + m_name);
}

namespace {
void executa(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}
} // namespace

QStringList tabelasBase(QSqlDatabase db, const QString &schema)
{
    QSqlQuery q(db);
    q.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = '" + schema +
           "' AND table_type = 'BASE TABLE' ORDER BY table_name");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void copiaTabelas(QSqlDatabase db, const QString &destino, const QString &origem, const QStringList &nomes)
{
    for (const QString &t : nomes) {
        // `TRUNCATE` before copying makes `destino` hold exactly the rows of `origem`, and it also
        // resets the table's auto-increment counter.
        executa(db, "TRUNCATE TABLE " + destino + "." + t);
        executa(db, "INSERT INTO " + destino + "." + t + " SELECT * FROM " + origem + "." + t);
    }
}

QString marcaCorte(QSqlDatabase db, const QString &schema)
{
    QSqlQuery q(db);
    // `CHECKSUM TABLE` yields one row per table with the checksum in column 1, and these are
    // joined with spaces.
    q.exec("CHECKSUM TABLE " + schema + ".pedido, " + schema + ".pedidoitens, " + schema + ".cadprod");
    QString out;
    while (q.next())
        out += q.value(1).toString() + ' ';
    // This gives "count:xor of each row's CRC32", which does not depend on row order; an empty
    // table gives "0:0".
    q.exec("SELECT CONCAT(COUNT(*), ':', COALESCE(BIT_XOR(CRC32(CONCAT_WS('|', codruptura, CodFilial, "
           "CodProd, CodCli, Qt, Data, CodUsur, Usuario, NumPed, VLUNIT))), 0)) FROM " +
           schema + ".ruptura");
    q.next();
    return out + q.value(0).toString();
}

} // namespace ravelo::bench
