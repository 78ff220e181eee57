#include "platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelo::platform {

void messageBeep()
{
    // The terminal bell is the nearest thing to the default beep here.
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

void disableWarningBeep() {}

QString windowsDirectory() { return QStringLiteral("/"); }

QString executableDir() { return QCoreApplication::applicationDirPath(); }

void deletePlainFiles(const QString &folder)
{
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int fd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        struct stat st {};
        // A link is removed as a link, never followed.
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir);
}

void openUrl(const QString &url) { QDesktopServices::openUrl(QUrl(url)); }

namespace {
// CUPS's own clients, in the C locale so their output reads the same everywhere.
QProcess *cupsClient(QProcess &p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    return &p;
}
} // namespace

QString printRaw(const QString &printer, const QString &title, const QByteArray &data)
{
    QProcess p;
    cupsClient(p)->start(QStringLiteral("lp"), {QStringLiteral("-d"), printer, QStringLiteral("-t"), title,
                                                QStringLiteral("-o"), QStringLiteral("raw")});
    if (!p.waitForStarted(10000))
        return QStringLiteral("lp: %1").arg(p.errorString());
    p.write(data);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("lp não terminou");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return QString();
}

QString printerPort(const QString &printer)
{
    QProcess p;
    cupsClient(p)->start(QStringLiteral("lpstat"), {QStringLiteral("-v"), printer});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    // "device for NAME: URI"
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    const qsizetype i = out.indexOf(QLatin1String(": "));
    return i < 0 ? QString() : out.mid(i + 2).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace ravelo::platform
