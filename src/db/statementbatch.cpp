#include "db/statementbatch.h"

#include "core/errors.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/statementlog.h"

#include <mysql.h>

namespace ravelo {

StatementBatch::StatementBatch(Connection &conn) : m_conn(conn) {}

StatementBatch::~StatementBatch() = default;

void StatementBatch::add(const QStringList &lines, const Params &params)
{
    m_entries.append({lines.join(QLatin1Char('\n')), params, nullptr});
}

void StatementBatch::open(Query &q)
{
    q.close();
    m_entries.append({q.text(), q.m_params, &q});
}

void StatementBatch::run()
{
    m_roundTrips = 0;
    const QVector<Entry> entries = std::exchange(m_entries, {});
    if (entries.isEmpty())
        return;
    MYSQL *my = Query::session(m_conn);
    Query scratch(m_conn);
    QByteArray packet;
    qsizetype next = 0;
    while (next < entries.size()) {
        // As many statements as fit in one packet. Each is logged as its result
        // is taken, so the log ends, as always, at the statement that failed.
        const qsizetype first = next;
        packet.clear();
        while (next < entries.size()) {
            const Entry &e = entries.at(next);
            const QByteArray sent = Query::compose(my, e.text, e.params);
            if (next > first && (m_conn.cluster() || packet.size() + sent.size() + 2 > m_maxBytes))
                break;
            if (next > first)
                packet += "\n;"; // the line break ends a trailing comment
            packet += sent;
            ++next;
        }
        ++m_roundTrips;
        StatementLog::record(entries.at(first).text);
        if (m_conn.realQuery(my, packet) != 0)
            Query::fail(m_conn, my);
        for (qsizetype i = first; i < next; ++i) {
            Query &into = entries.at(i).into ? *entries.at(i).into : scratch;
            into.readResult(my, entries.at(i).into != nullptr);
            if (i + 1 == next)
                break;
            StatementLog::record(entries.at(i + 1).text);
            const int status = mysql_next_result(my);
            if (status > 0)
                Query::fail(m_conn, my); // statement i + 1 failed: none after it ran
            if (status < 0)
                throw DatabaseError(
                    QStringLiteral("O servidor respondeu a %1 de %2 comandos enviados juntos.")
                        .arg(i + 1 - first)
                        .arg(next - first));
        }
        // One text that held more statements than queued leaves results behind.
        if (mysql_more_results(my)) {
            while (mysql_next_result(my) == 0)
                if (MYSQL_RES *more = mysql_store_result(my))
                    mysql_free_result(more);
            throw DatabaseError(
                QStringLiteral("O servidor respondeu a mais comandos do que os enviados juntos."));
        }
    }
}

} // namespace ravelo
