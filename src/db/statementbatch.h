#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ravelo {

class Connection;
class Query;

// Statements sent to the server together, in one round trip (or a few, when
// their text would pass the server's packet limit), and their results taken
// one by one in order. Each statement keeps its own text and bound values,
// escaped as Query escapes them, and goes to the statement log on its own.
// The first statement that fails stops the rest (the server runs none after
// it) and raises DatabaseError with that statement's error, as Query would.
class StatementBatch final {
public:
    using Params = QVector<QPair<QString, QVariant>>;

    explicit StatementBatch(Connection &conn);
    ~StatementBatch();
    StatementBatch(const StatementBatch &) = delete;
    StatementBatch &operator=(const StatementBatch &) = delete;

    // A statement whose result is not kept.
    void add(const QStringList &lines, const Params &params = {});
    // q's statement and parameters as they stand now; after run() q holds its
    // rows as after q.open().
    void open(Query &q);

    // Sends everything queued and empties the queue. Raises DatabaseError.
    void run();

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Most bytes of statement text in one round trip (the server's
    // max_allowed_packet less a margin); a single longer statement still goes alone.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    // Round trips the last run() took.
    int roundTrips() const { return m_roundTrips; }

private:
    struct Entry {
        QString text;
        Params params;
        Query *into = nullptr; // null: a result nobody reads
    };

    Connection &m_conn;
    QVector<Entry> m_entries;
    qint64 m_maxBytes = 1 << 20;
    int m_roundTrips = 0;
};

} // namespace ravelo
