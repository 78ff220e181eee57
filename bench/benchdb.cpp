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
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
        std::exit(1);
    }
}

BenchDatabase::BenchDatabase(const QString &name) : m_name(name)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = qEnvironmentVariableIntValue("RAVELO_TEST_DB_PORT");
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    s.database = QString(); // the server itself, to make the database
    {
        Connection admin(s);
        run(admin, "DROP DATABASE IF EXISTS " + name);
        run(admin, "CREATE DATABASE " + name + " CHARACTER SET utf8mb4");
    }
    s.database = name;
    m_conn = std::make_unique<Connection>(s);
    runSqlFile(*m_conn, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
}

BenchDatabase::~BenchDatabase()
{
    run(*m_conn, "DROP DATABASE " + m_name);
}

} // namespace ravelo::bench
