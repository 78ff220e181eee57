#include "db/statementlog.h"

#include <QFile>

#include <memory>

namespace ravelo {

namespace {
struct LogState {
    bool enabled = false;
    std::unique_ptr<QFile> file; // when set, statements go there instead of memory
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

void StatementLog::setFile(const QString &path)
{
    LogState &s = state();
    s.file.reset();
    if (path.isEmpty())
        return;
    s.file = std::make_unique<QFile>(path);
    // Statement texts show the business's data: the owner's eyes only, also
    // when the file was there before. On Windows the folder's ACL decides.
#ifdef Q_OS_WIN
    const bool aberto = s.file->open(QIODevice::Append | QIODevice::Text);
#else
    constexpr auto soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const bool aberto =
        s.file->open(QIODevice::Append | QIODevice::Text, soDono) && s.file->setPermissions(soDono);
#endif
    if (!aberto)
        s.file.reset();
}

void StatementLog::record(const QString &statement)
{
    LogState &s = state();
    if (!s.enabled)
        return;
    if (!s.file) {
        s.entries.append(statement);
        return;
    }
    s.file->write((statement + QStringLiteral("\n;\n")).toUtf8());
    s.file->flush();
}

QStringList StatementLog::entries() { return state().entries; }
void StatementLog::clear() { state().entries.clear(); }

} // namespace ravelo
