#pragma once

#include "db/connection.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

namespace ravelo::bench {

// Runs one statement; a failure ends the benchmark with the server's text.
void run(Connection &c, const QString &sql);

// A database made anew from db/schema.sql on the throw-away server of
// scripts/with-test-db.sh; dropped again when this goes.
class BenchDatabase {
public:
    explicit BenchDatabase(const QString &name);
    ~BenchDatabase();
    Connection &conn() { return *m_conn; }

private:
    QString m_name;
    std::unique_ptr<Connection> m_conn;
};

template <typename F> double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace ravelo::bench
