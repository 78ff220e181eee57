#include "platform/platform.h"

#include <QCoreApplication>

#include <windows.h>
#include <shellapi.h>

namespace ravelo::platform {

void messageBeep() { MessageBeep(0); }

void disableWarningBeep() { SystemParametersInfoW(SPI_SETBEEP, 0, nullptr, SPIF_SENDCHANGE); }

QString windowsDirectory()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    return QString::fromWCharArray(buffer, static_cast<int>(n));
}

QString executableDir() { return QCoreApplication::applicationDirPath(); }

void openUrl(const QString &url)
{
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(url.utf16()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

} // namespace ravelo::platform
