// The Windows backend against the real Windows calls, run under Wine in a
// private prefix: nothing here touches the machine that builds it.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wininet.h>
#include <winspool.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace p = ravelo::platform;

namespace {

// The three fields readLink takes from a saved shell link. A field stays empty when the link could
// not be loaded.
struct LinkFields {
    std::wstring target, arguments, workingDir;
};

const wchar_t kUsbStor[] = L"SYSTEM\\CurrentControlSet\\Services\\UsbStor";
// Registry key names are compared without case, so this spelling opens the same key as the one
// below.
const wchar_t kShellFolders[] = L"Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// GetTempPathW returns the folder with a trailing backslash, which the tests build on by appending
// names directly.
std::wstring tempPath()
{
    wchar_t buf[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buf);
    return buf;
}

// False both for a missing path and for a directory.
bool fileExists(const std::wstring &path)
{
    const DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool keyExists(HKEY root, const wchar_t *key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// A failed read is recorded by EXPECT_EQ but not fatal. The caller then gets 0, and type is left
// as the call set it.
DWORD readDword(HKEY root, const wchar_t *key, const wchar_t *name, DWORD *type)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegGetValueW(root, key, name, RRF_RT_ANY, type, &value, &size), ERROR_SUCCESS);
    return value;
}

// RRF_NOEXPAND returns expandable strings as stored, with variables unresolved. Any failure gives
// an empty string, which DesktopValue treats as no value.
std::wstring readString(HKEY root, const wchar_t *key, const wchar_t *name, DWORD *type = nullptr)
{
    wchar_t buf[1024] = {};
    DWORD size = sizeof buf;
    if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, type, buf, &size) != ERROR_SUCCESS)
        return {};
    return buf;
}

// The byte count includes the terminating NUL: a 4-character value is written as 10 bytes. A
// failed ASSERT here returns only from this helper.
void setString(const wchar_t *keyName, const wchar_t *name, const std::wstring &value)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Sets or removes the current user's desktop folder for one test and puts the
// old values back afterwards. Wine's shell rewrites "Shell Folders" from "User
// Shell Folders" when it first looks a folder up, so both are set.
class DesktopValue {
public:
    // Both old values are read before any test change, so the destructor can restore them.
    DesktopValue()
        : m_old(readString(HKEY_CURRENT_USER, kShellFolders, L"Desktop")),
          m_oldUser(readString(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop"))
    {
    }
    // set(m_old) also writes m_old into User Shell Folders. The next line then overwrites that
    // with the old user value when there was one.
    ~DesktopValue()
    {
        set(m_old);
        if (!m_oldUser.empty())
            setString(kUserShellFolders, L"Desktop", m_oldUser);
    }
    // An empty folder removes the Shell Folders value but still writes an empty string to User
    // Shell Folders.
    void set(const std::wstring &folder)
    {
        if (folder.empty())
            remove();
        else
            setString(kShellFolders, L"Desktop", folder);
        setString(kUserShellFolders, L"Desktop", folder);
    }
    // Only the Shell Folders value is removed; User Shell Folders is left as it was.
    void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop"); }

private:
    std::wstring m_old, m_oldUser;
};

// COM is initialised and released around each call. SLGP_RAWPATH returns the target without
// expanding variables. If any step fails, all fields stay empty and the comparisons in the test
// fail.
LinkFields readLink(const std::wstring &file)
{
    LinkFields out;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW *link = nullptr;
    IPersistFile *persist = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        wchar_t buf[MAX_PATH] = {};
        link->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH);
        out.target = buf;
        wchar_t args[1024] = {};
        link->GetArguments(args, 1024);
        out.arguments = args;
        wchar_t dir[MAX_PATH] = {};
        link->GetWorkingDirectory(dir, MAX_PATH);
        out.workingDir = dir;
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return out;
}

// The printers come from the private CUPS server of scripts/with-test-cups.sh,
// which Wine's spooler reads: Ravelo_Laser (the default) and EPSON_LX-300, each
// job captured byte for byte as NAME-<n>.bin in RAVELO_TEST_PRINT_JOBS.
const wchar_t kLaser[] = L"Ravelo_Laser";
const wchar_t kDotMatrix[] = L"EPSON_LX-300";
// A printer name with no queue behind it.
const wchar_t kMissingPrinter[] = L"Ravelo_Sem_Fila";

struct PrinterEntry {
    std::wstring name, port;
};

// Uses the usual two calls: the first, with no buffer, only reports the size needed. The
// PRINTER_INFO_2W strings point inside the buffer, so they are copied out before it is freed. A
// null port becomes an empty string.
std::vector<PrinterEntry> localPrinters()
{
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<PrinterEntry> out;
    if (needed == 0 || !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        return out;
    const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        out.push_back({info[i].pPrinterName, info[i].pPortName ? info[i].pPortName : L""});
    return out;
}

// Wine shows the Unix root as drive Z:.
std::filesystem::path jobsFolder()
{
    // An unset or empty variable gives an empty path, which the print test reports. For
    // "/tmp/jobs" the result is "Z:\tmp\jobs".
    const wchar_t *value = _wgetenv(L"RAVELO_TEST_PRINT_JOBS");
    if (!value || !*value)
        return {};
    std::wstring path = std::wstring(L"Z:") + value;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::set<std::wstring> jobFiles(const std::filesystem::path &folder)
{
    std::set<std::wstring> out;
    // Only file names ending in .bin are kept, without their folder.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == L".bin")
            out.insert(entry.path().filename().wstring());
    return out;
}

// CUPS sends the job on by itself after the spooler hands it over.
std::wstring waitForNewJob(const std::filesystem::path &folder, const std::set<std::wstring> &seen)
{
    // 200 tries 100 ms apart allow about 20 s, the limit named in the print test's message. The
    // first unseen name in sorted order is returned.
    for (int i = 0; i < 200; ++i) {
        for (const std::wstring &name : jobFiles(folder))
            if (!seen.count(name))
                return name;
        Sleep(100);
    }
    return {};
}

std::string readBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Both delete calls clear the key and anything under it, so the two functions first run with no
// key present and must not create it.
TEST(UsbStorage, LockAndUnlockWriteTheDriverValuesOnlyWhenTheKeyExists)
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUsbStor);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUsbStor);
    p::bloquearUSB();
    p::desbloquearUSB();
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUsbStor)) << "the key must not be created";

    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUsbStor, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);

    struct Case {
        void (*op)();
        DWORD start;
        const wchar_t *imagePath;
    };
    // The third case checks that locking again after an unlock gives the locked values once more.
    const Case cases[] = {
        {&p::bloquearUSB, 4, L"_system32\\DRIVERS\\USBSTOR.SYS"},
        {&p::desbloquearUSB, 3, L"system32\\DRIVERS\\USBSTOR.SYS"},
        {&p::bloquearUSB, 4, L"_system32\\DRIVERS\\USBSTOR.SYS"},
    };
    for (const Case &c : cases) {
        c.op();
        DWORD type = 0;
        // type is reused for both reads, so each check follows its own read.
        EXPECT_EQ(readDword(HKEY_LOCAL_MACHINE, kUsbStor, L"Start", &type), c.start);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, kUsbStor, L"ImagePath", &type), c.imagePath);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    }
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUsbStor);
}

TEST(Shortcut, SavedOnTheDesktopWithTargetArgumentsAndWorkingFolder)
{
    // An empty app.exe is created so the link target exists, and Desktop is pointed at a folder
    // under temp. DesktopValue restores both registry values when the test ends.
    const std::wstring desktop = tempPath() + L"ravelo-desktop";
    CreateDirectoryW(desktop.c_str(), nullptr);
    CreateDirectoryW(L"C:\\App", nullptr);
    CloseHandle(CreateFileW(L"C:\\App\\app.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DesktopValue value;
    value.set(desktop);

    const std::wstring saved =
        p::CriarAtalho(L"C:\\App\\app.exe", L"-x", L"C:\\App", L"App", L"C:\\Elsewhere");

    const std::wstring expected = desktop + L"\\App.lnk";
    EXPECT_EQ(saved, expected);
    ASSERT_TRUE(fileExists(expected));
    const LinkFields link = readLink(expected);
    EXPECT_EQ(link.target, L"C:\\App\\app.exe");
    EXPECT_EQ(link.arguments, L"-x");
    EXPECT_EQ(link.workingDir, L"C:\\App");
    EXPECT_FALSE(fileExists(L"C:\\Elsewhere\\App.lnk")) << "the fifth argument is not used";
    DeleteFileW(expected.c_str());
}

TEST(Shortcut, WithoutTheDesktopValueGoesToTheRootOfTheCurrentDrive)
{
    DesktopValue value;
    value.remove();
    const std::wstring temp = tempPath();
    SetCurrentDirectoryW(temp.c_str());
    // The first three characters of the temp path, such as "C:\", are the root of the current
    // drive set just above.
    const std::wstring root = temp.substr(0, 3);

    const std::wstring saved = p::CriarAtalho(L"C:\\App\\app.exe", L"", L"", L"RaveloRaiz", L"");

    // The returned path is drive-relative, starting at the root without a letter.
    EXPECT_EQ(saved, L"\\RaveloRaiz.lnk");
    EXPECT_TRUE(fileExists(root + L"RaveloRaiz.lnk"));
    DeleteFileW((root + L"RaveloRaiz.lnk").c_str());
}

TEST(MachineNames, ComputerUserAndFolders)
{
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &size));
    EXPECT_EQ(p::Func_getComputerName(), computer);
    EXPECT_LE(p::Func_getComputerName().size(), 15u);

    EXPECT_FALSE(p::SysUserName().empty());
    wchar_t user[256] = {};
    DWORD userSize = 256;
    GetUserNameW(user, &userSize);
    EXPECT_EQ(p::SysUserName(), user);

    const std::wstring temp = p::SysTempDir();
    // The temp folder ends with a backslash, while the Windows folder below must not, and the
    // latter is compared without case.
    EXPECT_EQ(temp, tempPath());
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');

    const std::wstring windows = p::SysWinDir();
    EXPECT_EQ(_wcsicmp(windows.c_str(), L"C:\\windows"), 0);
    EXPECT_NE(windows.back(), L'\\');
}

TEST(VolumeSerial, EightUpperCaseHexDigitsOrOneBlank)
{
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    const std::wstring text = p::NumeroSerie(L"C:\\");
    EXPECT_EQ(text, p::formatSerial(serial));
    ASSERT_EQ(text.size(), 8u);
    for (const wchar_t c : text)
        EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')) << "digit " << static_cast<int>(c);

    // A letter with no drive behind it.
    const DWORD drives = GetLogicalDrives();
    wchar_t root[] = L"?:\\";
    // Letters Z down to C are tried, taking the first one whose bit is clear. With only C and Z in
    // use, the mask gives Y. If every letter is taken, root keeps '?' and the assert stops the
    // test.
    for (int i = 25; i >= 2; --i)
        if (!(drives & (1u << i))) {
            root[0] = static_cast<wchar_t>(L'A' + i);
            break;
        }
    ASSERT_NE(root[0], L'?');
    EXPECT_EQ(p::NumeroSerie(root), L" ");
    EXPECT_EQ(p::NumeroSerie(nullptr), L" ");
}

TEST(Taskbar, NothingHappensWhereThereIsNoTaskbar)
{
    // Under Wine no window of this class exists. The calls must not create one.
    ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
    p::EscondeTaskBar(false);
    p::EscondeTaskBar(true);
    EXPECT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
}

TEST(InternetCache, EveryEntryIsDeletedAndTheEnumerationEnds)
{
    std::vector<std::wstring> urls;
    for (int i = 0; i < 3; ++i) {
        const std::wstring url = L"http://ravelo.test/cache/" + std::to_wstring(i) + L".txt";
        wchar_t file[MAX_PATH] = {};
        // Each URL gets a cache entry backed by a one-byte file, so the enumeration has three real
        // entries to delete.
        ASSERT_TRUE(CreateUrlCacheEntryW(url.c_str(), 0, L"txt", file, 0));
        HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, "x", 1, &written, nullptr);
        CloseHandle(h);
        FILETIME none = {};
        ASSERT_TRUE(CommitUrlCacheEntryW(url.c_str(), file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0,
                                         nullptr, nullptr));
        urls.push_back(url);
    }

    p::DeletaArqTemporarios();

    for (const std::wstring &url : urls) {
        DWORD size = 0;
        // With no buffer, a cached entry fails with a buffer-size error, while a missing one sets
        // ERROR_FILE_NOT_FOUND.
        GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "still cached";
    }
    p::DeletaArqTemporarios(); // an empty cache ends at once
}

TEST(ExecutePrograma, RefusesOverLongTextsAndStartsAProgram)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // 1025 characters, in either the arguments or the program path, must be refused.
    EXPECT_FALSE(p::ExecutePrograma(self, std::wstring(1025, L'x')));
    EXPECT_FALSE(p::ExecutePrograma(std::wstring(1025, L'x'), L""));
    // The test binary itself is started with a flag that only lists the tests and exits.
    EXPECT_TRUE(p::ExecutePrograma(self, L"--gtest_list_tests"));
}

TEST(NetworkDrive, NothingIsMappedWithoutAShare)
{
    // With an empty share, T: must still have no root afterwards.
    p::MapearUnidadeRede(L"");
    EXPECT_EQ(GetDriveTypeW(L"T:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

TEST(Internet, TheConnectedStateIsAnsweredWithoutRaising)
{
    DWORD flags = 0;
    // Only agreement with the Windows call is checked, since the network state of the machine
    // varies.
    EXPECT_EQ(p::DetectarInternet(), InternetGetConnectedState(&flags, 0) != FALSE);
}

TEST(Printers, TheCupsQueuesAreWindowsPrintersWithTheirPortAndTheDefault)
{
    const std::vector<PrinterEntry> printers = localPrinters();
    for (const wchar_t *name : {kLaser, kDotMatrix}) {
        const auto it = std::find_if(printers.begin(), printers.end(),
                                     [&](const PrinterEntry &e) { return e.name == name; });
        // The queues come only from the CUPS server the script starts, so their absence means the
        // tests were run without it.
        ASSERT_TRUE(it != printers.end()) << "no printer from the test CUPS server; run scripts/test-win32.sh";
        EXPECT_FALSE(it->port.empty());
        EXPECT_EQ(p::printerPort(name), it->port);
    }
    EXPECT_EQ(p::printerPort(kMissingPrinter), L"");

    wchar_t def[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(GetDefaultPrinterW(def, &size));
    EXPECT_STREQ(def, kLaser);
}

TEST(PrintRaw, BytesReachTheNamedQueueUnchangedAndAMissingPrinterSendsNothing)
{
    const std::filesystem::path folder = jobsFolder();
    ASSERT_FALSE(folder.empty()) << "RAVELO_TEST_PRINT_JOBS is not set; run scripts/test-win32.sh";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder.string();
    std::set<std::wstring> seen = jobFiles(folder);
    const std::size_t already = seen.size();

    // The reason text must contain the error number for an invalid printer name.
    const std::string reason = p::printRaw(kMissingPrinter, L"Ravelo", "x");
    EXPECT_NE(reason.find(std::to_string(ERROR_INVALID_PRINTER_NAME)), std::string::npos) << reason;

    // Printer control codes, a NUL among them, and code-page 850 accents.
    const char codes[] = "\x1b@\x1bx\x00Ravelo \x87\xa0\r\n\x1b"
                         "Enegrito\x1b"
                         "F\r\n\x0c";
    // sizeof codes - 1 drops only the literal's terminating NUL and keeps the embedded \x00 that a
    // char pointer constructor would stop at. The literal is broken before "Enegrito" and "F"
    // because a hex escape would otherwise swallow the following hex letters.
    const std::string escP(codes, sizeof codes - 1);
    // Every byte value, in a job of a few hundred kilobytes.
    std::string everyByte(300000, '\0');
    // Byte i holds i % 256, so index 257 holds 1 and every value repeats throughout the job.
    for (std::size_t i = 0; i < everyByte.size(); ++i)
        everyByte[i] = static_cast<char>(i % 256);
    struct Case {
        const wchar_t *printer;
        std::string data;
    };
    const Case cases[] = {{kDotMatrix, escP}, {kLaser, everyByte}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.printer).string());
        ASSERT_EQ(p::printRaw(c.printer, L"Ravelo", c.data), "");
        // Adding each found job to seen keeps the second case from picking up the first case's
        // file.
        const std::wstring job = waitForNewJob(folder, seen);
        ASSERT_FALSE(job.empty()) << "no job within 20 s";
        seen.insert(job);
        // Captured files are named after their queue, so the prefix shows the bytes reached the
        // named printer.
        EXPECT_TRUE(job.starts_with(std::wstring(c.printer) + L"-")) << std::filesystem::path(job).string();
        // The backend may still be writing the file when it appears.
        std::string got = readBytes(folder / job);
        // Reading repeats until the file reaches the expected size, up to 100 tries 100 ms apart.
        for (int i = 0; i < 100 && got.size() < c.data.size(); ++i) {
            Sleep(100);
            got = readBytes(folder / job);
        }
        ASSERT_EQ(got.size(), c.data.size());
        // The sizes are already equal, so mismatch stays in range, and the offset printed is the
        // first byte that differs.
        const auto diff = std::mismatch(got.begin(), got.end(), c.data.begin());
        EXPECT_TRUE(diff.first == got.end()) << "bytes differ from offset " << (diff.first - got.begin());
    }
    // Exactly one new file per case shows that the missing-printer call sent no job.
    EXPECT_EQ(jobFiles(folder).size(), already + std::size(cases)) << "a job the missing printer should not have sent";
}
