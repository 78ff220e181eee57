#include "platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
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

} // namespace ravelo::platform
