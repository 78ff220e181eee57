#pragma once

#include "db/connectionsettings.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct st_mysql;

namespace ravelo {

// The one database connection. Connects on demand: the first statement opens it,
// and the before-connect hook runs before every connect.
//
// A connection that the server dropped (restart, idle time-out, KILL) still
// looks open to the driver. Outside a transaction it is checked before use once
// it has been idle a moment, and reopened once when it is gone; inside a
// transaction it never is, so a lost connection fails the transaction whole.
//
// The settings may name several servers of one database (a cluster's nodes).
// A connect tries them in turn from the one in use; after a loss, a frozen
// server or one not ready (a cluster node outside the primary group, still
// syncing), the next connect starts at the next server.
class Connection final {
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    ConnectionSettings &settings() { return m_settings; }
    const ConnectionSettings &settings() const { return m_settings; }

    // Runs before each connect; may change settings().host.
    void setBeforeConnect(std::function<void(Connection &)> hook) { m_beforeConnect = std::move(hook); }
    // Runs before every use of the connection; tests cut it there.
    void setBeforeUse(std::function<void()> hook) { m_beforeUse = std::move(hook); }

    // The servers in the order they are tried: settings().host first. Each is
    // a host name or address, with ":port" when not on settings().port.
    QStringList servers() const;
    // The server of the open connection, or of the last one.
    QString server() const { return m_inUse; }
    // How many times a connect landed on another server than the one before.
    int failovers() const { return m_failovers; }

    // Opens the connection if needed, or reopens it when it was lost;
    // raises DatabaseError on failure.
    QSqlDatabase &database();
    bool connected() const;
    void close();

    // Checks the connection now, whatever its idle time, and reopens it once
    // when the server no longer answers. Does nothing inside a transaction.
    void ensureAlive();
    // A statement reported the connection lost: the next use reopens it.
    void markLost() { m_lost = true; }
    // Idle time after which the next use checks the connection first.
    void setCheckAfterIdle(int msecs) { m_checkAfterIdleMs = msecs; }
    // How many times a lost connection was reopened.
    int reconnects() const { return m_reconnects; }

    // The client library's handle of the open connection, or null.
    st_mysql *handle();
    // Sends a statement and waits for its first answer, as mysql_real_query.
    // When the server stays silent past the alive time-out and no longer
    // greets a new connection either, it is taken for frozen: the session is
    // cut, so the statement fails as a lost connection within seconds.
    int realQuery(st_mysql *my, const QByteArray &statement);

    // Transactions: raise DatabaseError on failure.
    void startTransaction();
    void commit();
    void rollback(); // never raises
    bool inTransaction() const { return m_inTransaction; }
    // A cluster node (Galera): a transaction aborted by a replicated write in
    // the middle of a multi-statement text lets the statements after it run
    // outside it, so statements go to such a node one at a time.
    bool cluster() const { return m_cluster; }

private:
    void open();
    void openOn(const QString &server);
    void checkReady(const QString &host);
    bool answers();
    bool greets(const QString &server);
    // Runs a statement of the transaction control; raises DatabaseError.
    void control(const char *statement, const QString &what);

    ConnectionSettings m_settings;
    std::function<void(Connection &)> m_beforeConnect;
    std::function<void()> m_beforeUse;
    int m_next = 0; // index in servers() where the next connect starts
    QString m_inUse;
    int m_failovers = 0;
    QString m_name;
    QSqlDatabase m_db;
    QElapsedTimer m_lastUse;
    int m_checkAfterIdleMs = 1000;
    int m_reconnects = 0;
    bool m_inTransaction = false;
    bool m_cluster = false;
    bool m_lost = false;
};

// Rolls back unless committed.
class Transaction final {
public:
    explicit Transaction(Connection &conn);
    ~Transaction();
    void commit();

private:
    Connection &m_conn;
    bool m_done = false;
};

} // namespace ravelo
