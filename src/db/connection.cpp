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
    if (connected() && !m_inTransaction &&
        (m_lost || !m_lastUse.isValid() || m_lastUse.elapsed() >= m_checkAfterIdleMs) && !answers()) {
        close();
        ++m_reconnects;
    }
    if (!connected())
        open();
    m_lastUse.start();
    return m_db;
}

void Connection::ensureAlive()
{
    if (m_inTransaction || !connected())
        return;
    if (!answers()) {
        close();
        ++m_reconnects;
    }
}

bool Connection::answers()
{
    if (m_lost)
        return false;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("DO 1")))
        return true;
    // Any failure of this trivial statement means the session is unusable.
    return false;
}

void Connection::open()
{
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
    // The client library must never reconnect by itself: a silent reconnect in
    // the middle of a save would lose its transaction and go on without it.
    QString options = QStringLiteral("MYSQL_OPT_RECONNECT=0;MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                     "MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%3")
                          .arg(m_settings.connectTimeout)
                          .arg(m_settings.readTimeout)
                          .arg(m_settings.writeTimeout);
    if (!m_settings.socket.isEmpty())
        options += QStringLiteral(";UNIX_SOCKET=") + m_settings.socket;
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        const QString err = m_db.lastError().text();
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados em %1:%2.\r%3\r\r"
                                           "Verifique o servidor em sys.txt e a senha em ravelo.ini.")
                                .arg(m_settings.host)
                                .arg(m_settings.port)
                                .arg(err),
                            m_db.lastError().nativeErrorCode().toInt());
    }
    m_lost = false;
    // Statements compose their own texts; the session must read them the same way.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4")) ||
        !q.exec(
            QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(m_settings.lockWaitTimeout))) {
        const QString err = q.lastError().text();
        m_db.close();
        throw DatabaseError(err, q.lastError().nativeErrorCode().toInt());
    }
}

void Connection::close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    m_inTransaction = false;
    m_lost = false;
}

void Connection::startTransaction()
{
    // A unit of work begins here: make sure it starts on a live connection.
    ensureAlive();
    QSqlDatabase &db = database();
    StatementLog::record(QStringLiteral("START TRANSACTION"));
    if (!db.transaction()) {
        const QSqlError err = db.lastError();
        const int code = err.nativeErrorCode().toInt();
        if (DatabaseError::isConnectionLost(code))
            m_lost = true;
        throw DatabaseError(QStringLiteral("Não foi possível iniciar a transação: %1").arg(err.text()), code);
    }
    m_inTransaction = true;
}

void Connection::commit()
{
    StatementLog::record(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    if (!m_db.commit()) {
        const QSqlError err = m_db.lastError();
        const int code = err.nativeErrorCode().toInt();
        if (DatabaseError::isConnectionLost(code))
            m_lost = true;
        QString text = err.databaseText();
        if (text.isEmpty())
            text = err.text();
        throw DatabaseError(text, code);
    }
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    StatementLog::record(QStringLiteral("ROLLBACK"));
    // On a lost connection the server undoes the transaction by itself; asking
    // it again could only wait out the read time-out.
    if (m_db.isValid() && m_db.isOpen() && !m_lost)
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
