/*
 * Runs a script one statement at a time through a QSqlQuery on the connection's database, dropping
 * whole-line comments and stopping at the first statement that fails.
 */
#include "db/sqlfile.h"

#include "core/errors.h"
#include "db/connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace ravelo {

void runSqlFile(Connection &conn, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RaveloError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    const QString text = QString::fromUtf8(f.readAll());
    QSqlQuery q(conn.database());
    // A split needs a line break after the ';' with only whitespace between, so "a; b\n" stays one
    // piece.
    for (QString st : text.split(QRegularExpression(QStringLiteral(";\\s*\\n")))) {
        QStringList lines = st.split(QLatin1Char('\n'));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &l) { return l.trimmed().startsWith(QLatin1String("--")); }),
                    lines.end());
        st = lines.join(QLatin1Char('\n')).trimmed();
        // A last statement with no line break after its ';' still has it after the split.
        if (st.endsWith(QLatin1Char(';')))
            st.chop(1);
        if (st.isEmpty())
            continue;
        if (!q.exec(st))
            throw DatabaseError(QStringLiteral("%1\n%2").arg(q.lastError().text(), st.left(200)));
    }
}

} // namespace ravelo
