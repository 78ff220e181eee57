#pragma once

#include "db/connection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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

// The base tables of a schema, by name.
QStringList tabelasBase(QSqlDatabase db, const QString &schema);

// The tables `nomes` of `destino` made equal to those of `origem`,
// auto-increment counters included.
void copiaTabelas(QSqlDatabase db, const QString &destino, const QString &origem, const QStringList &nomes);

// What a save leaves in `schema`: checksums of orders, items and stock, and
// of ruptura without the cut's time of day.
QString marcaCorte(QSqlDatabase db, const QString &schema);

template <typename F> double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace ravelo::bench
