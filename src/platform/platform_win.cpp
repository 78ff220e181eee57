#include "platform/platform.h"

#include <QCoreApplication>

#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include <vector>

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

namespace {
QString lastErrorText()
{
    return QStringLiteral("erro %1 do Windows").arg(GetLastError());
}
} // namespace

QString printRaw(const QString &printer, const QString &title, const QByteArray &data)
{
    HANDLE h = nullptr;
    std::wstring name = printer.toStdWString();
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return lastErrorText();
    std::wstring doc = title.toStdWString();
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw};
    QString erro;
    if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        erro = lastErrorText();
    } else {
        DWORD written = 0;
        if (!StartPagePrinter(h) ||
            !WritePrinter(h, const_cast<char *>(data.constData()), DWORD(data.size()), &written) ||
            written != DWORD(data.size()))
            erro = lastErrorText();
        EndPagePrinter(h);
        EndDocPrinter(h);
    }
    ClosePrinter(h);
    return erro;
}

QString printerPort(const QString &printer)
{
    HANDLE h = nullptr;
    std::wstring name = printer.toStdWString();
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return QString();
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    QString port;
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(h, 2, buffer.data(), needed, &needed))
            port = QString::fromWCharArray(reinterpret_cast<PRINTER_INFO_2W *>(buffer.data())->pPortName);
    }
    ClosePrinter(h);
    return port;
}

} // namespace ravelo::platform
