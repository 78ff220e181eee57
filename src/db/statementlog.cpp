#include "db/statementlog.h"

#include <QFile>
#include <QTextStream>

namespace ravelo {

namespace {
struct LogState {
    bool enabled = false;
    QString file;
    QStringList entries;
};
LogState &state()
{
    static LogState s;
    return s;
}
} // namespace

void StatementLog::setEnabled(bool on) { state().enabled = on; }
bool StatementLog::enabled() { return state().enabled; }
void StatementLog::setFile(const QString &path) { state().file = path; }

void StatementLog::record(const QString &statement)
{
    LogState &s = state();
    if (!s.enabled)
        return;
    s.entries.append(statement);
    if (!s.file.isEmpty()) {
        QFile f(s.file);
        if (f.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&f) << statement << "\n;\n";
    }
}

QStringList StatementLog::entries() { return state().entries; }
void StatementLog::clear() { state().entries.clear(); }

} // namespace ravelo
