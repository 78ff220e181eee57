#pragma once

#include "db/connectionsettings.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace ravelo {

// The one database connection. Connects on demand: the first statement opens it,
// and the before-connect hook runs before every connect.
//
// A connection that the server dropped (restart, idle time-out, KILL) still
// looks open to the driver. Outside a transaction it is checked before use once
// it has been idle a moment, and reopened once when it is gone; inside a
// transaction it never is, so a lost connection fails the transaction whole.
class Connection final {
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    ConnectionSettings &settings() { return m_settings; }

    // Runs before each connect; may change settings().host.
    void setBeforeConnect(std::function<void(Connection &)> hook) { m_beforeConnect = std::move(hook); }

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

    // Transactions: raise DatabaseError on failure.
    void startTransaction();
    void commit();
    void rollback(); // never raises
    bool inTransaction() const { return m_inTransaction; }

private:
    void open();
    bool answers();

    ConnectionSettings m_settings;
    std::function<void(Connection &)> m_beforeConnect;
    QString m_name;
    QSqlDatabase m_db;
    QElapsedTimer m_lastUse;
    int m_checkAfterIdleMs = 1000;
    int m_reconnects = 0;
    bool m_inTransaction = false;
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
