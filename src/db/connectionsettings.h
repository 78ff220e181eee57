#pragma once

#include <QString>
#include <QStringList>

namespace ravelo {

// What the program needs to reach the business database. Port, database and user
// default to the business system's; the password and the login key come from the
// settings file beside the executable, never from code.
struct ConnectionSettings {
    QString host = QStringLiteral("localhost");
    // Further servers of the same database (a cluster's other nodes), tried in
    // turn when the one in use is down, frozen or not ready.
    QStringList failoverHosts;
    int port = 3306;
    QString database = QStringLiteral("vedira");
    QString user = QStringLiteral("root");
    QString password;
    QString socket; // optional Unix socket, used by tests
    // Seconds. A frozen server or network ends a statement with an error after
    // the read or write time-out instead of hanging the window. The read
    // time-out must outlast the lock wait, or a save waiting for a lock would
    // lose its connection first.
    int connectTimeout = 10;
    int readTimeout = 60;
    int writeTimeout = 60;
    // How long a server may leave the liveness check, or a statement, without
    // a sign of life before it is taken for frozen and left for the next one.
    int aliveTimeout = 3;
    // How long a save waits in all for rows another operator is saving.
    int lockWaitTimeout = 10;
    // Whether the business system takes an order's quantities out of
    // cadprod.qtestoque when the order is entered, so that qtestoque is what
    // is left after every pending order rather than the shelf.
    bool pedidosReservam = true;
};

// Deployment values read from ravelo.ini beside the executable.
struct AppSettings {
    ConnectionSettings connection;
    QString loginKey;         // AES key of the login check
    QStringList purgeFolders; // temporary folders emptied on the server machine; none by default
    QString mailFrom, mailHost, mailPassword, mailReplyTo;
    QString ftpHost, ftpAddress, ftpUser, ftpPassword, ftpPassword2;
    int ftpPort = 21;
    QString networkShare; // share that drive T: maps to; none by default
    QString makerSite;    // the maker's web address the login window opens; none by default
    bool logStatements = false;
};

// The settings file's path: <executable folder>/ravelo.ini.
QString settingsFilePath(const QString &exeDir);

// Reads the settings file; a missing file gives the defaults. Raises
// RaveloError naming the key when a yes-or-no key holds something else, or
// when the read time-out does not outlast the lock wait.
AppSettings loadAppSettings(const QString &iniPath);

// Where sys.txt is looked for, in this order: beside the executable, then the
// fixed fallback path.
QString sysTxtFallbackPath();
QString locateSysTxt(const QString &exeDir, const QString &fallback = sysTxtFallbackPath());

// The servers sys.txt names: the first line is the database server, further
// lines are fail-over servers; blanks around names and blank lines are
// dropped. UTF-8, or UTF-16/UTF-8 with a byte-order mark, else the 8-bit code
// page. Raises RaveloError when the file cannot be read, is empty, has a blank
// first line, or is too long to be a list of servers.
QStringList readServers(const QString &path);
// The first server of sys.txt, as readServers() reads it.
QString readFirstLine(const QString &path);

// Largest sys.txt accepted, in bytes, and longest server name.
inline constexpr int maxSysTxtBytes = 4096;
inline constexpr int maxServerNameLength = 255;

} // namespace ravelo
