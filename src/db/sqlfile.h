#pragma once

#include <QString>

namespace ravelo {

class Connection;

// Runs a file of statements, each ending in ";" at a line end; lines that start
// with "--" are comments. Raises RaveloError when the file cannot be read and
// DatabaseError, with the statement's start, when a statement fails.
void runSqlFile(Connection &conn, const QString &path);

} // namespace ravelo
