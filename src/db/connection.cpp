#include "db/connection.h"

#include "core/errors.h"
#include "db/statementlog.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <mysql.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif

#include <atomic>
#include <cerrno>

namespace ravelo {

namespace {
QString nextName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("ravelo_%1").arg(++counter);
}

// True when the socket has something to read (an answer, or its end) within msecs.
bool readable(my_socket fd, int msecs)
{
#ifdef _WIN32
    WSAPOLLFD p{fd, POLLRDNORM, 0};
    return WSAPoll(&p, 1, msecs) != 0;
#else
    pollfd p{fd, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, msecs);
    while (r < 0 && errno == EINTR);
    return r != 0;
#endif
}

// Ends the session's socket: every later read or write of the library fails at once.
void cut(my_socket fd)
{
#ifdef _WIN32
    ::shutdown(fd, SD_BOTH);
#else
    ::shutdown(fd, SHUT_RDWR);
#endif
}

const int notReady = 1047; // a cluster node that may not run statements now

// "host", "host:port" or "[v6 address]:port"; the port defaults to the settings'.
std::pair<QString, int> endpoint(const QString &server, int defaultPort)
{
    QString host = server;
    int port = defaultPort;
    const int colon = int(server.lastIndexOf(QLatin1Char(':')));
    const bool bracketed = server.startsWith(QLatin1Char('['));
    if (colon > 0 &&
        (bracketed ? server.at(colon - 1) == QLatin1Char(']') : server.count(QLatin1Char(':')) == 1)) {
        bool ok = false;
        const int p = server.mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            host = server.left(colon);
            port = p;
        }
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return {host, port};
}
} // namespace

Connection::Connection(ConnectionSettings settings) : m_settings(std::move(settings)), m_name(nextName()) {}

Connection::~Connection()
{
    close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::connected() const
{
    return m_db.isValid() && m_db.isOpen();
}

QStringList Connection::servers() const
{
    QStringList list{m_settings.host};
    for (const QString &h : m_settings.failoverHosts)
        if (!h.isEmpty() && !list.contains(h, Qt::CaseInsensitive))
            list << h;
    return list;
}

QSqlDatabase &Connection::database()
{
    if (m_beforeUse)
        m_beforeUse();
    if (connected() && !m_inTransaction &&
        (m_lost || !m_lastUse.isValid() || m_lastUse.elapsed() >= m_checkAfterIdleMs) && !answers()) {
        m_lost = true;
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
        m_lost = true;
        close();
        ++m_reconnects;
        return;
    }
    m_lastUse.start(); // just checked: the statement that follows need not check again
}

st_mysql *Connection::handle()
{
    QSqlDriver *driver = m_db.isValid() ? m_db.driver() : nullptr;
    const QVariant v = driver ? driver->handle() : QVariant();
    // The driver names the type after the library's struct or its typedef.
    if (!v.isValid() || (qstrcmp(v.typeName(), "MYSQL*") != 0 && qstrcmp(v.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(v.constData());
}

bool Connection::answers()
{
    if (m_lost)
        return false;
    MYSQL *my = handle();
    if (!my || mysql_send_query(my, "DO 1", 4) != 0)
        return false;
    // A frozen server accepts the statement and never answers: wait briefly.
    if (!readable(mysql_get_socket(my), m_settings.aliveTimeout * 1000)) {
        cut(mysql_get_socket(my));
        return false;
    }
    // Any failure of this trivial statement means the session is unusable.
    return mysql_read_query_result(my) == 0;
}

bool Connection::greets(const QString &server)
{
    MYSQL *p = mysql_init(nullptr);
    if (!p)
        return true; // no memory to tell: assume the server lives
    const unsigned int t = unsigned(m_settings.aliveTimeout);
    mysql_options(p, MYSQL_OPT_CONNECT_TIMEOUT, &t);
    mysql_options(p, MYSQL_OPT_READ_TIMEOUT, &t);
    mysql_options(p, MYSQL_OPT_WRITE_TIMEOUT, &t);
    const auto [name, port] = endpoint(server, m_settings.port);
    const QByteArray h = name.toUtf8(), user = m_settings.user.toUtf8(),
                     password = m_settings.password.toUtf8(), socket = m_settings.socket.toUtf8();
    const bool ok = mysql_real_connect(p, h.constData(), user.constData(), password.constData(), nullptr,
                                       unsigned(port), socket.isEmpty() ? nullptr : socket.constData(),
                                       0) != nullptr ||
                    mysql_errno(p) < 2000; // refused by the server: it answered all the same
    mysql_close(p);
    return ok;
}

int Connection::realQuery(st_mysql *my, const QByteArray &statement)
{
    if (mysql_send_query(my, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
        return 1;
    const my_socket fd = mysql_get_socket(my);
    QElapsedTimer waited;
    waited.start();
    // Silence may be a lock wait or a long statement: only a server that no
    // longer greets a new connection is given up before the read time-out.
    while (!readable(fd, m_settings.aliveTimeout * 1000)) {
        if (waited.elapsed() >= qint64(m_settings.readTimeout) * 1000 || !greets(m_inUse)) {
            cut(fd);
            break;
        }
    }
    return mysql_read_query_result(my);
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
    const QStringList list = servers();
    const int first = m_next < list.size() ? m_next : 0;
    QStringList failures;
    int lastCode = 0;
    for (int k = 0; k < list.size(); ++k) {
        const int i = (first + k) % list.size();
        try {
            openOn(list.at(i));
        } catch (const DatabaseError &e) {
            failures << (list.size() > 1 ? list.at(i) + QStringLiteral(": ") : QString()) + e.message();
            lastCode = e.code();
            continue;
        }
        if (!m_inUse.isEmpty() && m_inUse.compare(list.at(i), Qt::CaseInsensitive) != 0)
            ++m_failovers;
        m_inUse = list.at(i);
        m_next = i;
        return;
    }
    if (list.size() == 1)
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados em %1:%2.\r%3\r\r"
                                           "Verifique o servidor em sys.txt e a senha em ravelo.ini.")
                                .arg(list.first())
                                .arg(m_settings.port)
                                .arg(failures.first()),
                            lastCode);
    throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados em nenhum dos servidores "
                                       "(porta %1):\r%2\r\rVerifique os servidores em sys.txt e a senha em "
                                       "ravelo.ini.")
                            .arg(m_settings.port)
                            .arg(failures.join(QLatin1Char('\r'))),
                        lastCode);
}

void Connection::openOn(const QString &server)
{
    const auto [host, port] = endpoint(server, m_settings.port);
    m_db.setHostName(host);
    m_db.setPort(port);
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
    if (!m_db.open())
        throw DatabaseError(m_db.lastError().text(), m_db.lastError().nativeErrorCode().toInt());
    m_lost = false;
    // Statements compose their own texts; the session must read them the same way.
    // One statement sets both, one round trip.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4, SESSION innodb_lock_wait_timeout = %1")
                    .arg(m_settings.lockWaitTimeout))) {
        const QString err = q.lastError().text();
        m_db.close();
        throw DatabaseError(err, q.lastError().nativeErrorCode().toInt());
    }
    try {
        checkReady(server);
    } catch (const DatabaseError &) {
        m_db.close();
        throw;
    }
}

void Connection::checkReady(const QString &host)
{
    // Only a cluster node can be up and still refuse statements.
    QSqlQuery q(m_db);
    m_cluster = q.exec(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'")) && q.next() &&
                q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    if (!m_cluster)
        return;
    if (q.exec(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'")) && q.next() &&
        q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
        return;
    throw DatabaseError(QStringLiteral("O servidor %1 ainda não está pronto para uso: é um nó do cluster "
                                       "fora do grupo principal ou ainda sincronizando os dados.")
                            .arg(host),
                        notReady);
}

void Connection::close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    // A session given up on leaves its server for the next connect.
    if (m_lost && !m_inUse.isEmpty()) {
        const int n = int(servers().size());
        m_next = n ? (m_next + 1) % n : 0;
    }
    m_inTransaction = false;
    m_lost = false;
}

void Connection::control(const char *statement, const QString &what)
{
    StatementLog::record(QString::fromLatin1(statement));
    if (m_beforeUse)
        m_beforeUse();
    MYSQL *my = handle();
    if (!my)
        throw DatabaseError(QStringLiteral("Driver do banco de dados MySQL não disponível."));
    if (realQuery(my, QByteArray(statement)) == 0)
        return;
    const int code = int(mysql_errno(my));
    if (DatabaseError::isConnectionLost(code))
        m_lost = true;
    const QString text = QString::fromUtf8(mysql_error(my));
    throw DatabaseError(what.isEmpty() ? text : what.arg(text), code);
}

void Connection::startTransaction()
{
    // A unit of work begins here: make sure it starts on a live connection.
    ensureAlive();
    database();
    control("START TRANSACTION", QStringLiteral("Não foi possível iniciar a transação: %1"));
    m_inTransaction = true;
}

void Connection::commit()
{
    m_inTransaction = false;
    control("COMMIT", QString());
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // On a lost connection the server undoes the transaction by itself; asking
    // it again could only wait out the read time-out.
    if (!connected() || m_lost) {
        StatementLog::record(QStringLiteral("ROLLBACK"));
        return;
    }
    try {
        control("ROLLBACK", QString());
    } catch (const DatabaseError &) {
        // Whatever stopped the rollback also ended the transaction.
    }
}

Transaction::Transaction(Connection &conn) : m_conn(conn)
{
    m_conn.startTransaction();
}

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
