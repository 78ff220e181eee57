#pragma once

#include <QStringList>

namespace ravelo {

// Every statement the program runs, in order, when switched on. Holds statement
// texts only: bound values (where user text and secrets go) are never recorded.
class StatementLog {
public:
    static void setEnabled(bool on);
    static bool enabled();
    // Append each statement to this file instead of keeping it in memory
    // ("" for memory). On POSIX the file is made readable by its owner only.
    static void setFile(const QString &path);
    static void record(const QString &statement);
    static QStringList entries();
    static void clear();
};

} // namespace ravelo
