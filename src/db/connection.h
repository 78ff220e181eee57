#pragma once

#include "db/connectionsettings.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace ravelo {

// The one database connection. Connects on demand: the first statement opens it,
// and the before-connect hook runs before every connect.
class Connection final {
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    ConnectionSettings &settings() { return m_settings; }

    // Runs before each connect; may change settings().host.
    void setBeforeConnect(std::function<void(Connection &)> hook) { m_beforeConnect = std::move(hook); }

    // Opens the connection if needed; raises DatabaseError on failure.
    QSqlDatabase &database();
    bool connected() const;
    void close();

    // Transactions: raise DatabaseError on failure.
    void startTransaction();
    void commit();
    void rollback(); // never raises
    bool inTransaction() const { return m_inTransaction; }

private:
    ConnectionSettings m_settings;
    std::function<void(Connection &)> m_beforeConnect;
    QString m_name;
    QSqlDatabase m_db;
    bool m_inTransaction = false;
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
