#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace ravelo::platform {

namespace {

std::string toUtf8(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string &text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra ? 0 : 1)) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        std::uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string homeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// Starts argv[0] (looked up on PATH) in its own session, without a shell, and
// does not wait for it; a thread reaps it when it ends. False when it could
// not be started.
bool spawnDetached(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

// Runs argv[0] from PATH, waits for it and gives its exit status and output;
// -1 when it could not be started.
int runCapture(const std::vector<std::string> &args, std::string &output)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isExecutableFile(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program named without a folder is looked for on PATH, as the shell would.
bool isProgram(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name);
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && isExecutableFile(dir + "/" + name))
            return true;
    return false;
}

// The user's desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop.
std::string desktopFolder()
{
    const std::string home = homeFolder();
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs =
        (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return home + "/Desktop";
}

// One argument of an Exec key: quoted, with the characters the desktop entry
// format reserves escaped.
std::string execArgument(const std::string &arg)
{
    std::string out = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A value of a desktop entry key: backslash and line breaks escaped; in Exec a
// percent sign is doubled so it is no field code.
std::string entryValue(const std::string &value, bool exec)
{
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '%' && exec)
            out += "%%";
        else
            out += c;
    }
    return out;
}

} // namespace

void messageBeep()
{
    // The terminal bell is the nearest thing to the default beep here.
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

void disableWarningBeep() {}

std::wstring exeFolder()
{
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return L".";
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return fromUtf8(slash == 0 ? std::string("/") : path.substr(0, slash));
}

void deletePlainFilesIn(const std::wstring &folder)
{
    DIR *dir = opendir(toUtf8(folder).c_str());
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

void shellOpen(const std::wstring &address)
{
    spawnDetached({"xdg-open", toUtf8(address)});
}

// No USB storage service to switch off here; device policy belongs to the system.
void bloquearUSB() {}
void desbloquearUSB() {}

std::wstring CriarAtalho(const std::wstring &ANomeArquivo, const std::wstring &AParametros,
                         const std::wstring &ADiretorioInicial, const std::wstring &ANomedoAtalho,
                         const std::wstring &)
{
    // The name must stay a name in the desktop folder.
    if (ANomedoAtalho.empty() || ANomedoAtalho.find(L'/') != std::wstring::npos)
        return {};
    const std::string path = desktopFolder() + "/" + toUtf8(ANomedoAtalho) + ".desktop";

    std::string exec = execArgument(toUtf8(ANomeArquivo));
    for (const std::wstring &word : splitParameters(AParametros))
        exec += " " + execArgument(toUtf8(word));

    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << entryValue(toUtf8(ANomedoAtalho), false) << "\n"
          << "Exec=" << entryValue(exec, true) << "\n";
    if (!ADiretorioInicial.empty())
        entry << "Path=" << entryValue(toUtf8(ADiretorioInicial), false) << "\n";

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out << entry.str()) {
        out.close();
        // Desktops launch only launchers marked executable.
        chmod(path.c_str(), 0755);
    }
    return fromUtf8(path);
}

void EscondeTaskBar(bool) {}

std::wstring Func_getComputerName()
{
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, HOST_NAME_MAX) != 0)
        return {};
    return fromUtf8(buf);
}

std::wstring SysUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return fromUtf8(pw->pw_name);
    const char *user = std::getenv("USER");
    return user ? fromUtf8(user) : std::wstring();
}

std::wstring SysTempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return fromUtf8(dir);
}

std::wstring SysWinDir()
{
    return L"/";
}

// Network shares are mounted by the system here, not by a program.
void MapearUnidadeRede(const std::wstring &) {}

bool DetectarInternet()
{
    // Connected when a default route goes out through an interface that is up,
    // the nearest thing to the system's "connected" state without a network
    // manager to ask.
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line); // header
    while (std::getline(v4, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway;
        unsigned flags = 0;
        f >> iface >> dest >> gateway >> std::hex >> flags;
        if (dest == "00000000" && (flags & 0x1) && iface != "lo")
            return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream f(line);
        std::string dest, len, src, srclen, next, metric, ref, use, flags, iface;
        f >> dest >> len >> src >> srclen >> next >> metric >> ref >> use >> flags >> iface;
        if (dest == std::string(32, '0') && len == "00" && iface != "lo" && next != std::string(32, '0'))
            return true;
    }
    return false;
}

bool ExecutePrograma(const std::wstring &Nome, const std::wstring &Parametros)
{
    if (Nome.size() > kMaxExecuteText || Parametros.size() > kMaxExecuteText || Nome.empty())
        return false;
    const std::string name = toUtf8(Nome);
    if (isProgram(name)) {
        std::vector<std::string> args{name};
        for (const std::wstring &word : splitParameters(Parametros))
            args.push_back(toUtf8(word));
        return spawnDetached(args);
    }
    // A document goes to the program the desktop associates with it.
    return spawnDetached({"xdg-open", name});
}

void TrimAppMemorySize()
{
    malloc_trim(0);
}

// No system-wide Internet cache here.
void DeletaArqTemporarios() {}

void ListarArquivos(const std::wstring &, bool) {}

void ShowFolder(const std::wstring &strFolder, void *)
{
    spawnDetached({"xdg-open", toUtf8(strFolder)});
}

std::wstring NumeroSerie(const wchar_t *Unidade)
{
    struct statvfs st {};
    if (!Unidade || statvfs(toUtf8(Unidade).c_str(), &st) != 0 || st.f_fsid == 0)
        return L" ";
    return formatSerial(static_cast<std::uint32_t>(st.f_fsid));
}

bool DesligarMeuWindows(std::uint32_t RebootParam)
{
    // Through logind, and only when it answers that this user may do it
    // without being asked.
    std::string method;
    std::vector<std::string> args;
    const std::vector<std::string> manager{"busctl",
                                           "--system",
                                           "--timeout=10",
                                           "call",
                                           "org.freedesktop.login1",
                                           "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager"};
    if (RebootParam & kReboot) {
        method = "Reboot";
    } else if (RebootParam & (kShutdown | kPowerOff)) {
        method = "PowerOff";
    } else {
        const char *session = std::getenv("XDG_SESSION_ID");
        if (!session || !*session)
            return false;
        std::string out;
        args = manager;
        args.insert(args.end(), {"TerminateSession", "s", session});
        return runCapture(args, out) == 0;
    }
    std::string answer;
    args = manager;
    args.push_back("Can" + method);
    if (runCapture(args, answer) != 0 || answer.rfind("s \"yes\"", 0) != 0)
        return false;
    std::string out;
    args = manager;
    args.insert(args.end(), {method, "b", "false"});
    return runCapture(args, out) == 0;
}

namespace {

// The environment with LC_ALL=C, so CUPS's clients answer the same everywhere.
std::vector<std::string> cLocaleEnvironment()
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    return env;
}

enum class Capture { Output, Errors };

// Runs args[0] from PATH in the C locale with input on its standard input;
// gives its exit status (-1 when it could not be started, did not exit or did
// not take all the input) and what it wrote on the captured channel (the other
// one is dropped).
int runFeeding(const std::vector<std::string> &args, const std::string &input, Capture which, std::string &captured)
{
    // A socket for the input: send() with MSG_NOSIGNAL survives a child that quits early.
    int in[2], err[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
        return -1;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
    const bool errors = which == Capture::Errors;
    posix_spawn_file_actions_adddup2(&actions, err[1], errors ? STDERR_FILENO : STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, errors ? STDOUT_FILENO : STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText = cLocaleEnvironment();
    std::vector<char *> envp;
    for (std::string &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[1]);
    close(err[1]);
    if (rc != 0) {
        close(in[0]);
        close(err[0]);
        return -1;
    }
    std::size_t sent = 0;
    while (sent < input.size()) {
        const ssize_t n = send(in[0], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    close(in[0]);
    char buf[512];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            captured.append(buf, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (sent < input.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

std::string printRaw(const std::wstring &printer, const std::wstring &title, const std::string &data)
{
    std::string errors;
    const int rc =
        runFeeding({"lp", "-d", toUtf8(printer), "-t", toUtf8(title), "-o", "raw"}, data, Capture::Errors, errors);
    if (rc == 0)
        return std::string();
    errors = trimmed(errors);
    return errors.empty() ? std::string("lp não imprimiu o trabalho") : errors;
}

std::wstring printerPort(const std::wstring &printer)
{
    // "device for NAME: URI"
    std::string out;
    if (runFeeding({"lpstat", "-v", toUtf8(printer)}, std::string(), Capture::Output, out) != 0)
        return std::wstring();
    const std::string line = trimmed(out.substr(0, out.find('\n')));
    const auto i = line.find(": ");
    return i == std::string::npos ? std::wstring() : fromUtf8(trimmed(line.substr(i + 2)));
}

} // namespace ravelo::platform
