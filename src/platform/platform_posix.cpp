#include "platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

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

void openUrl(const QString &url) { QDesktopServices::openUrl(QUrl(url)); }

} // namespace ravelo::platform
