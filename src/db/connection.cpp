#include "db/connection.h"

#include "core/errors.h"
#include "db/statementlog.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace ravelo {

namespace {
QString nextName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("ravelo_%1").arg(++counter);
}
} // namespace

Connection::Connection(ConnectionSettings settings) : m_settings(std::move(settings)), m_name(nextName()) {}

Connection::~Connection()
{
    close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::connected() const { return m_db.isValid() && m_db.isOpen(); }

QSqlDatabase &Connection::database()
{
    if (connected())
        return m_db;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    if (!m_db.isValid()) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        if (!m_db.isValid())
            throw DatabaseError(QStringLiteral("Driver do banco de dados MySQL não disponível."));
    }
    m_db.setHostName(m_settings.host);
    m_db.setPort(m_settings.port);
    m_db.setDatabaseName(m_settings.database);
    m_db.setUserName(m_settings.user);
    m_db.setPassword(m_settings.password);
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5");
    if (!m_settings.socket.isEmpty())
        options += QStringLiteral(";UNIX_SOCKET=") + m_settings.socket;
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        const QString err = m_db.lastError().text();
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados em %1:%2.\r%3\r\r"
                                           "Verifique o servidor em sys.txt e a senha em ravelo.ini.")
                                .arg(m_settings.host)
                                .arg(m_settings.port)
                                .arg(err));
    }
    // Statements compose their own texts; the session must read them the same way.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4")))
        throw DatabaseError(q.lastError().text());
    return m_db;
}

void Connection::close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    m_inTransaction = false;
}

void Connection::startTransaction()
{
    QSqlDatabase &db = database();
    StatementLog::record(QStringLiteral("START TRANSACTION"));
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("Não foi possível iniciar a transação: %1").arg(db.lastError().text()));
    m_inTransaction = true;
}

void Connection::commit()
{
    StatementLog::record(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    if (!m_db.commit())
        throw DatabaseError(QStringLiteral("Não foi possível confirmar a transação: %1").arg(m_db.lastError().text()));
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    StatementLog::record(QStringLiteral("ROLLBACK"));
    if (m_db.isValid() && m_db.isOpen())
        m_db.rollback();
}

Transaction::Transaction(Connection &conn) : m_conn(conn) { m_conn.startTransaction(); }

Transaction::~Transaction()
{
    if (!m_done)
        m_conn.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_conn.commit();
}

} // namespace ravelo
