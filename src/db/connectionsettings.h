#pragma once

#include <QString>
#include <QStringList>

namespace ravelo {

// What the program needs to reach the business database. Port, database and user
// default to the business system's; the password and the login key come from the
// settings file beside the executable, never from code.
struct ConnectionSettings {
    QString host = QStringLiteral("localhost");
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
    // How long a save waits in all for rows another operator is saving.
    int lockWaitTimeout = 10;
};

// Deployment values read from ravelo.ini beside the executable.
struct AppSettings {
    ConnectionSettings connection;
    QString loginKey;           // AES key of the login check
    QStringList purgeFolders;   // temporary folders emptied on the server machine; none by default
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

// First line of sys.txt, unchanged. Raises RaveloError when the file exists but
// cannot be read.
QString readFirstLine(const QString &path);

} // namespace ravelo
