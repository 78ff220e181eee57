/*
 * Implements the platform functions on Windows through Win32, registry, shell, COM, WinINet,
 * network and spooler calls. Most functions are single calls that ignore failure and give empty or
 * default text. writeUsbStor, CriarAtalho and DesligarMeuWindows change system or user state.
 * CriarAtalho builds a shell link through COM, with ComScope keeping COM initialised and ComPtr
 * releasing the interfaces. It saves the link under the desktop folder read from Explorer's
 * registry key. PlatformError is thrown only by writeUsbStor and CriarAtalho.
 */
#include "platform/platform.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wininet.h>
#include <winnetwk.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace ravelo::platform {

namespace {

const wchar_t kUsbStorKey[] = L"SYSTEM\\CurrentControlSet\\Services\\UsbStor";
const wchar_t kShellFoldersKey[] = L"Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Writes the USB storage driver's start type and image path; nothing when the
// key cannot be opened for full access.
void writeUsbStor(DWORD start, const wchar_t *imagePath)
{
    HKEY key = nullptr;
    // The key is opened with KEY_ALL_ACCESS under HKEY_LOCAL_MACHINE; a failed open returns
    // quietly instead of throwing.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUsbStorKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    LSTATUS rc =
        RegSetValueExW(key, L"Start", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&start), sizeof start);
    // ImagePath is written only after Start succeeds. Its byte count includes the terminating
    // null, as REG_SZ stores it.
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExW(key, L"ImagePath", 0, REG_SZ, reinterpret_cast<const BYTE *>(imagePath),
                            static_cast<DWORD>((lstrlenW(imagePath) + 1) * sizeof(wchar_t)));
    // The key is closed before the throw, so a failure leaves no open handle.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        throw PlatformError("registry write failed", rc);
}

// The current user's desktop folder as Explorer records it; empty when absent.
std::wstring desktopFolder()
{
    // The first call passes no buffer and only learns the value's size in bytes.
    DWORD bytes = 0;
    // RRF_NOEXPAND returns an expandable value as stored, without expanding it.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFoldersKey, L"Desktop", flags, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
        return {};
    // One character of slack is added: 40 bytes gives 21 characters.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFoldersKey, L"Desktop", flags, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS)
        return {};
    // The string is cut at the first null, dropping the terminator and the slack.
    value.resize(static_cast<std::size_t>(lstrlenW(value.c_str())));
    return value;
}

// COM for this thread while the object lives; a thread that already has it keeps it.
class ComScope {
public:
    // S_FALSE, meaning the thread already had COM, counts as success and is balanced by
    // CoUninitialize. A failure such as a different apartment model skips it.
    ComScope() : m_ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (m_ok)
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

private:
    bool m_ok;
};

template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;
    T *operator->() const { return m_p; }
    // out() is meant for an empty slot only; a pointer already held would not be released.
    void **out() { return reinterpret_cast<void **>(&m_p); }

private:
    T *m_p = nullptr;
};

} // namespace

void messageBeep()
{
    MessageBeep(0);
}

void disableWarningBeep()
{
    // Turns the system warning beep off and broadcasts the settings change.
    SystemParametersInfoW(SPI_SETBEEP, 0, nullptr, SPIF_SENDCHANGE);
}

std::wstring exeFolder()
{
    // The buffer holds 32768 characters, enough for the longest extended-length path. n is the
    // count copied, without the terminator.
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    const auto sep = path.find_last_of(L"\\/");
    // A path without a separator gives ".". For example, C:\app\run.exe gives C:\app.
    return sep == std::wstring::npos ? std::wstring(L".") : path.substr(0, sep);
}

void deletePlainFilesIn(const std::wstring &folder)
{
    const std::wstring base = !folder.empty() && folder.back() == L'\\' ? folder : folder + L'\\';
    const std::wstring pattern = base + L"*.*";
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        // Hidden, system and read-only entries are found too; a folder never goes.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // A failed delete is ignored, so a locked or read-only file stays.
        DeleteFileW((base + data.cFileName).c_str());
    } while (FindNextFileW(h, &data));
    FindClose(h);
}

void shellOpen(const std::wstring &address)
{
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void bloquearUSB()
{
    writeUsbStor(4, L"_system32\\DRIVERS\\USBSTOR.SYS");
}

void desbloquearUSB()
{
    writeUsbStor(3, L"system32\\DRIVERS\\USBSTOR.SYS");
}

std::wstring CriarAtalho(const std::wstring &ANomeArquivo, const std::wstring &AParametros,
                         const std::wstring &ADiretorioInicial, const std::wstring &ANomedoAtalho,
                         const std::wstring &)
{
    // Declared first so it is destroyed last: both interfaces are released while COM is still
    // initialised.
    ComScope com;
    ComPtr<IShellLinkW> link;
    HRESULT hr =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
    if (FAILED(hr))
        throw PlatformError("shell link object not created", hr);
    ComPtr<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, file.out());
    if (FAILED(hr))
        throw PlatformError("shell link has no file interface", hr);

    // The setter results and Save's result are ignored; the returned name is the intended path
    // even when nothing was written.
    link->SetArguments(AParametros.c_str());
    link->SetPath(ANomeArquivo.c_str());
    link->SetWorkingDirectory(ADiretorioInicial.c_str());

    // An empty desktop folder gives a path that starts with a backslash.
    const std::wstring name = desktopFolder() + L"\\" + ANomedoAtalho + L".lnk";
    file->Save(name.c_str(), FALSE);
    return name;
}

void EscondeTaskBar(bool Visible)
{
    wchar_t cls[51];
    // The class name is copied into a writable buffer of at most 50 characters plus the
    // terminator.
    lstrcpynW(cls, L"Shell_TrayWnd", 51);
    if (HWND bar = FindWindowW(cls, nullptr))
        ShowWindow(bar, Visible ? SW_RESTORE : SW_HIDE);
}

std::wstring Func_getComputerName()
{
    wchar_t buf[256] = {};
    // size limits the call to 16 characters including the terminator; on failure the zeroed buffer
    // gives empty text.
    DWORD size = 16;
    GetComputerNameW(buf, &size);
    return buf;
}

std::wstring SysUserName()
{
    wchar_t buf[255] = {};
    DWORD size = 255;
    GetUserNameW(buf, &size);
    return buf;
}

std::wstring SysTempDir()
{
    wchar_t buf[MAX_PATH] = {};
    // A return of zero means failure; otherwise the path Windows gives ends with a backslash.
    if (GetTempPathW(MAX_PATH, buf) == 0)
        return {};
    return buf;
}

std::wstring SysWinDir()
{
    wchar_t buf[MAX_PATH] = {};
    GetWindowsDirectoryW(buf, MAX_PATH);
    return buf;
}

void MapearUnidadeRede(const std::wstring &share)
{
    if (share.empty())
        return;
    // The share is always mapped to T:. The copies supply the writable pointers NETRESOURCEW
    // takes.
    std::wstring local = L"T:";
    std::wstring remote = share;
    NETRESOURCEW res = {};
    res.dwType = RESOURCETYPE_ANY;
    res.lpLocalName = local.data();
    res.lpRemoteName = remote.data();
    res.lpProvider = nullptr;
    // No user and no password: the current user's credentials.
    WNetAddConnection2W(&res, nullptr, nullptr, CONNECT_UPDATE_PROFILE);
}

bool DetectarInternet()
{
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

bool ExecutePrograma(const std::wstring &Nome, const std::wstring &Parametros)
{
    // Over-long text is refused before the shell sees it; an empty Nome is left to ShellExecuteW.
    if (Nome.size() > kMaxExecuteText || Parametros.size() > kMaxExecuteText)
        return false;
    const HINSTANCE rc =
        ShellExecuteW(nullptr, nullptr, Nome.c_str(), Parametros.c_str(), nullptr, SW_SHOWMAXIMIZED);
    // ShellExecuteW reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(rc) > 32;
}

void TrimAppMemorySize()
{
    if (HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId())) {
        // Passing -1 for both sizes asks Windows to trim the working set as far as it can.
        SetProcessWorkingSetSize(self, static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
        CloseHandle(self);
    }
}

void DeletaArqTemporarios()
{
    std::vector<unsigned char> buf;
    // A buffer of size bytes for an entry description, or none when size is 0.
    auto entryBuffer = [&buf](DWORD size) -> INTERNET_CACHE_ENTRY_INFOW * {
        // Any size below the structure's own size, including 0 after a failed probe, gives no
        // buffer.
        if (size < sizeof(INTERNET_CACHE_ENTRY_INFOW))
            return nullptr;
        buf.assign(size, 0);
        auto *info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW *>(buf.data());
        info->dwStructSize = size;
        return info;
    };

    DWORD size = 0;
    // The probe passes no buffer and only reports in size the bytes the first entry needs. A
    // handle is closed only if one came back.
    if (HANDLE probe = FindFirstUrlCacheEntryW(nullptr, nullptr, &size))
        FindCloseUrlCache(probe);
    INTERNET_CACHE_ENTRY_INFOW *info = entryBuffer(size);
    if (!info)
        return;
    HANDLE h = FindFirstUrlCacheEntryW(nullptr, info, &size);
    if (!h)
        return;
    // Each entry is deleted, then the next is fetched twice: once for its size and once into a
    // fresh buffer. The loop ends when no next entry can be read.
    for (;;) {
        DeleteUrlCacheEntryW(info->lpszSourceUrlName);
        size = 0;
        FindNextUrlCacheEntryW(h, nullptr, &size);
        info = entryBuffer(size);
        if (!info || !FindNextUrlCacheEntryW(h, info, &size))
            break;
    }
    FindCloseUrlCache(h);
}

void ListarArquivos(const std::wstring &, bool) {}

void ShowFolder(const std::wstring &strFolder, void *owner)
{
    // The explore verb shows the folder in Explorer, owned by the given window handle, which may
    // be null.
    ShellExecuteW(static_cast<HWND>(owner), L"explore", strFolder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring NumeroSerie(const wchar_t *Unidade)
{
    wchar_t volume[255] = {};
    wchar_t fileSystem[255] = {};
    DWORD serial = 0;
    DWORD maxName = 0;
    DWORD flags = 0;
    // A drive without a medium fails quietly instead of asking the user.
    DWORD oldMode = 0;
    // The old error mode is restored right after the call.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    const BOOL ok =
        Unidade && GetVolumeInformationW(Unidade, volume, 255, &serial, &maxName, &flags, fileSystem, 255);
    SetThreadErrorMode(oldMode, nullptr);
    // For example, serial 0x1234ABCD gives 1234ABCD.
    return ok ? formatSerial(serial) : std::wstring(L" ");
}

bool DesligarMeuWindows(std::uint32_t RebootParam)
{
    HANDLE token = nullptr;
    // Enabling the shutdown privilege is only attempted; a failure here is ignored and
    // ExitWindowsEx gives the result.
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        LUID luid;
        if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid)) {
            TOKEN_PRIVILEGES wanted = {};
            wanted.PrivilegeCount = 1;
            wanted.Privileges[0].Luid = luid;
            wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            TOKEN_PRIVILEGES previous = {};
            DWORD previousSize = sizeof previous;
            // previous receives the earlier state, which is never put back.
            AdjustTokenPrivileges(token, FALSE, &wanted, sizeof wanted, &previous, &previousSize);
        }
        CloseHandle(token);
    }
    // RebootParam is passed unchanged as the ExitWindowsEx flags.
    return ExitWindowsEx(RebootParam, 0) != FALSE;
}

std::string printRaw(const std::wstring &printer, const std::wstring &title, const std::string &data)
{
    // The lambda reads GetLastError when called, so it must run right after the failing call.
    const auto failure = [] { return "erro " + std::to_string(GetLastError()) + " do Windows"; };
    HANDLE h = nullptr;
    // The name and title are copied because OpenPrinterW and DOC_INFO_1W take non-const strings.
    std::wstring name = printer;
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return failure();
    std::wstring doc = title;
    // With the RAW data type the spooler sends the bytes to the printer unchanged.
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw};
    // The result stays empty when printing succeeded; otherwise it holds the first failure's text.
    std::string erro;
    if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        erro = failure();
    } else {
        DWORD written = 0;
        if (!StartPagePrinter(h) ||
            !WritePrinter(h, const_cast<char *>(data.data()), static_cast<DWORD>(data.size()), &written) ||
            written != static_cast<DWORD>(data.size()))
            erro = failure();
        // The page is ended even after a failed write, so the document is closed in order.
        EndPagePrinter(h);
        // The spooler hands the job on here; a job it could not hand on is not printed.
        if (!EndDocPrinter(h) && erro.empty())
            erro = failure();
    }
    ClosePrinter(h);
    return erro;
}

std::wstring printerPort(const std::wstring &printer)
{
    HANDLE h = nullptr;
    std::wstring name = printer;
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return std::wstring();
    DWORD needed = 0;
    // The first call passes no buffer and only reports the bytes needed for PRINTER_INFO_2W and
    // its strings.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::wstring port;
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(h, 2, buffer.data(), needed, &needed)) {
            const wchar_t *p = reinterpret_cast<PRINTER_INFO_2W *>(buffer.data())->pPortName;
            // A null port name gives empty text, as does any failure.
            port = p ? p : L"";
        }
    }
    ClosePrinter(h);
    return port;
}

} // namespace ravelo::platform
