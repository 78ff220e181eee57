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

void deletePlainFiles(const QString &folder)
{
    const QString base = folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
    const QString pattern = base + QStringLiteral("*.*");
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.utf16()), &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        // Hidden, system and read-only entries are found too; a folder never goes.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const QString path = base + QString::fromWCharArray(data.cFileName);
        DeleteFileW(reinterpret_cast<LPCWSTR>(path.utf16()));
    } while (FindNextFileW(h, &data));
    FindClose(h);
}

void openUrl(const QString &url)
{
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(url.utf16()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

} // namespace ravelo::platform
