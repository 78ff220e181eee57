// The POSIX backend. Programs the backend starts (the desktop opener, logind's
// client) are replaced by recording scripts on PATH, so nothing is opened or
// shut down for real.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace p = ravelo::platform;

namespace {

// Sets an environment variable for one scope.
class EnvVar {
public:
    // Saves whether the variable was set and its old value before overwriting it, so the
    // destructor can put things back. Only the pointer to the name is stored, so the name must
    // outlive the object; every use here passes a string literal.
    EnvVar(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvVar()
    {
        // qgetenv gives an empty value both for unset and for empty variables, so m_had decides
        // whether to restore the old value or remove the variable.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Owner-only read, write and execute lets the backend run the file as a program. A failed open
// ends this void helper early through ASSERT_TRUE, before anything is written.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Waits for a file a detached program writes; its lines, or none after 5 s.
QStringList waitForLines(const QString &path)
{
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for up to 5000 ms. A file counts as complete only once it ends with the
    // end mark, so a half-written log is never parsed.
    while (t.elapsed() < 5000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray all = f.readAll();
            if (all.endsWith("<end>\n")) {
                // For the content "a\nb\n<end>\n" the split gives "a", "b", "<end>" and "", and
                // the two removals leave "a" and "b".
                QStringList lines = QString::fromUtf8(all).split(QLatin1Char('\n'));
                lines.removeLast(); // after the last line break
                lines.removeLast(); // the end mark
                return lines;
            }
        }
        QThread::msleep(20);
    }
    // Matches the result for a program started with no parameters, so callers that expect none
    // must check separately that the log exists.
    return {};
}

// A folder on PATH holding a recording xdg-open and a recording program.
class Launchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath("log");
        // Shell text that prints each argument on its own line into log.tmp, appends the end mark,
        // and then renames the file to log. The finished log therefore appears in one step.
        const QByteArray record = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + m_log.toUtf8() +
                                  ".tmp; echo '<end>' >> " + m_log.toUtf8() + ".tmp; mv " + m_log.toUtf8() +
                                  ".tmp " + m_log.toUtf8() + "\n";
        // Besides recording, xdg-open writes a .tmp.who marker, which tells tests that the desktop
        // opener ran rather than the target program.
        writeScript(m_dir.filePath("xdg-open"), "echo xdg-open > " + m_log.toUtf8() + ".tmp.who\n" + record);
        writeScript(m_dir.filePath("programa"), record);
        // The temporary folder comes first on PATH so these scripts hide any real ones, while
        // /usr/bin and /bin keep printf and mv reachable. m_path is declared after m_dir, so PATH
        // is restored before the folder is removed.
        m_path = std::make_unique<EnvVar>("PATH", m_dir.path().toUtf8() + ":/usr/bin:/bin");
    }

    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<EnvVar> m_path;
};

} // namespace

TEST(PlatformCommon, SerialIsEightUpperCaseHexDigits)
{
    // Covers zero padding to eight digits, the largest value, and lowercase hex input coming out
    // as uppercase.
    const struct {
        std::uint32_t serial;
        const wchar_t *text;
    } cases[] = {
        {0x0A1B2C3D, L"0A1B2C3D"}, {0, L"00000000"}, {0xFFFFFFFF, L"FFFFFFFF"}, {0xabc, L"00000ABC"}};
    for (const auto &c : cases)
        EXPECT_EQ(p::formatSerial(c.serial), c.text) << c.serial;
}

TEST(PlatformCommon, ParametersSplitAsAWindowsCommandLine)
{
    // Cases follow Windows rules: quotes group words and may join with unquoted text, and ""
    // yields an empty word. A backslash before a quote escapes it, and two backslashes before a
    // quote give one backslash. Backslashes elsewhere stay literal, as in C:\dir\.
    const struct {
        const wchar_t *text;
        std::vector<std::wstring> words;
    } cases[] = {
        {L"", {}},
        {L"   ", {}},
        {L"-x", {L"-x"}},
        {L" a  b\t c ", {L"a", L"b", L"c"}},
        {LR"("c d" e)", {L"c d", L"e"}},
        {LR"(a"b c"d)", {L"ab cd"}},
        {LR"("")", {L""}},
        {LR"(a\"b)", {L"a\"b"}},
        {LR"(\\"x y")", {L"\\x y"}},
        {LR"(C:\dir\ "C:\a b\\")", {L"C:\\dir\\", L"C:\\a b\\"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p::splitParameters(c.text), c.words) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(PlatformPosix, MachineNamesAndFolders)
{
    char host[256] = {};
    // Passing one less than the buffer size keeps the last zero byte, so host stays terminated
    // even if the name is cut.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(p::Func_getComputerName(), std::wstring(host, host + strlen(host)));

    const std::string user = getpwuid(geteuid())->pw_name;
    EXPECT_EQ(p::SysUserName(), std::wstring(user.begin(), user.end()));

    EXPECT_EQ(p::SysWinDir(), L"/");
    {
        EnvVar tmp("TMPDIR", "/var/tmp/ravelo");
        // A trailing slash is added when TMPDIR lacks one, an existing one is not doubled, and an
        // empty TMPDIR falls back to /tmp/.
        EXPECT_EQ(p::SysTempDir(), L"/var/tmp/ravelo/");
    }
    {
        EnvVar tmp("TMPDIR", "/var/tmp/");
        EXPECT_EQ(p::SysTempDir(), L"/var/tmp/");
    }
    {
        EnvVar tmp("TMPDIR", "");
        EXPECT_EQ(p::SysTempDir(), L"/tmp/");
    }
}

TEST(PlatformPosix, VolumeSerialFromTheFileSystemOrOneBlank)
{
    QTemporaryDir dir;
    struct statvfs st {};
    ASSERT_EQ(statvfs(dir.path().toUtf8().constData(), &st), 0);
    // The expected serial is the filesystem id cut to 32 bits. When the id is zero it is a single
    // blank, which is also the answer for a missing path and for null.
    const std::wstring expected = st.f_fsid ? p::formatSerial(static_cast<std::uint32_t>(st.f_fsid)) : L" ";
    EXPECT_EQ(p::NumeroSerie(dir.path().toStdWString().c_str()), expected);
    EXPECT_EQ(p::NumeroSerie(L"/sem/tal/volume/"), L" ");
    EXPECT_EQ(p::NumeroSerie(nullptr), L" ");
}

TEST_F(Launchers, ProgramsGetTheirParametersAsWordsWithoutAShell)
{
    const std::wstring prog = m_dir.filePath("programa").toStdWString();
    // $HOME and ;ls reach the program literally, showing that the parameters are never expanded or
    // run by a shell.
    ASSERT_TRUE(p::ExecutePrograma(prog, LR"(-x "a b" $HOME;ls)"));
    EXPECT_EQ(waitForLines(m_log), (QStringList{"-x", "a b", "$HOME;ls"}));

    // Found on PATH like a shell would find it.
    QFile::remove(m_log);
    ASSERT_TRUE(p::ExecutePrograma(L"programa", L""));
    EXPECT_EQ(waitForLines(m_log), QStringList{});
    // Empty parameters give an empty list, which waitForLines also returns on timeout, so the
    // log's existence is what proves the program ran.
    EXPECT_TRUE(QFileInfo::exists(m_log));
}

TEST_F(Launchers, OverLongTextsAreRefusedNotCut)
{
    const std::wstring prog = m_dir.filePath("programa").toStdWString();
    const struct {
        std::wstring name, params;
        bool started;
    } cases[] = {
        {prog, std::wstring(p::kMaxExecuteText, L'p'), true},
        {prog, std::wstring(p::kMaxExecuteText + 1, L'p'), false},
        {prog + std::wstring(p::kMaxExecuteText, L'n'), L"", false},
        {L"", L"", false},
    };
    for (const auto &c : cases) {
        QFile::remove(m_log);
        EXPECT_EQ(p::ExecutePrograma(c.name, c.params), c.started) << c.name.size() << " " << c.params.size();
        if (c.started) {
            EXPECT_EQ(waitForLines(m_log), QStringList{QString(int(p::kMaxExecuteText), QLatin1Char('p'))});
        }
    }
    // Gives a refused call time to write a log, in case it started something after returning.
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(m_log)) << "a refused call started something";
}

TEST_F(Launchers, DocumentsFoldersAndAddressesGoToTheDesktopOpener)
{
    const QString doc = m_dir.filePath("nota fiscal.pdf");
    QFile(doc).open(QIODevice::WriteOnly);
    const struct {
        const char *what;
        std::function<void()> call;
        QString expected;
    } cases[] = {
        {"document", [&] { EXPECT_TRUE(p::ExecutePrograma(doc.toStdWString(), L"-ignored")); }, doc},
        {"folder", [] { p::ShowFolder(L"/var/tmp", nullptr); }, "/var/tmp"},
        {"address", [] { p::shellOpen(L"https://exemplo.test/a b?x=1&y=2"); },
         "https://exemplo.test/a b?x=1&y=2"},
    };
    for (const auto &c : cases) {
        QFile::remove(m_log);
        QFile::remove(m_log + ".tmp.who");
        c.call();
        EXPECT_EQ(waitForLines(m_log), QStringList{c.expected}) << c.what;
        // The .tmp.who marker proves that xdg-open, not the target itself, handled each case.
        EXPECT_TRUE(QFileInfo::exists(m_log + ".tmp.who")) << c.what;
    }
}

TEST(PlatformPosix, ShortcutIsADesktopLauncherInTheUsersDesktopFolder)
{
    QTemporaryDir home;
    EnvVar h("HOME", home.path().toUtf8());
    EnvVar c("XDG_CONFIG_HOME", home.filePath("cfg").toUtf8());
    QDir(home.path()).mkpath("cfg");
    QDir(home.path()).mkpath("Mesa");
    QFile dirs(home.filePath("cfg/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The comment line and the download entry must be skipped, and $HOME in the desktop entry must
    // expand to the redirected home, giving Mesa.
    dirs.write("# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Baixados\"\nXDG_DESKTOP_DIR=\"$HOME/Mesa\"\n");
    dirs.close();

    const std::wstring saved =
        p::CriarAtalho(L"/opt/app/app", LR"(-x "a b" 100% $HOME)", L"/opt/app dir", L"App", L"/outra/pasta");

    const QString expected = home.filePath("Mesa/App.desktop");
    EXPECT_EQ(QString::fromStdWString(saved), expected);
    QFile f(expected);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each Exec word is double-quoted, % is doubled and $ is preceded by two backslashes in the
    // file. Path keeps its space unquoted. The fifth argument, /outra/pasta, does not decide where
    // the file goes.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("[Desktop Entry]\n"
                                                             "Type=Application\n"
                                                             "Name=App\n"
                                                             "Exec=\"/opt/app/app\" \"-x\" \"a b\" \"100%%\" "
                                                             "\"\\\\$HOME\"\n"
                                                             "Path=/opt/app dir\n"));
    EXPECT_TRUE(QFileInfo(expected).isExecutable());
    EXPECT_FALSE(QFileInfo::exists("/outra/pasta/App.desktop"));
}

TEST(PlatformPosix, ShortcutFallsBackToDesktopAndRefusesAPathAsName)
{
    QTemporaryDir home;
    EnvVar h("HOME", home.path().toUtf8());
    // XDG_CONFIG_HOME points at a folder that does not exist, so no user-dirs.dirs is found and
    // HOME/Desktop is used.
    EnvVar c("XDG_CONFIG_HOME", home.filePath("nada").toUtf8());
    QDir(home.path()).mkpath("Desktop");

    EXPECT_EQ(QString::fromStdWString(p::CriarAtalho(L"/bin/true", L"", L"", L"Loja", L"")),
              home.filePath("Desktop/Loja.desktop"));
    EXPECT_TRUE(QFileInfo::exists(home.filePath("Desktop/Loja.desktop")));

    // A name containing ../ yields an empty result and writes no file outside the desktop folder.
    EXPECT_TRUE(p::CriarAtalho(L"/bin/true", L"", L"", L"../fora", L"").empty());
    EXPECT_FALSE(QFileInfo::exists(home.filePath("fora.desktop")));
}

TEST(PlatformPosix, ShutdownGoesThroughLogindOnlyWhenItSaysYes)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("calls");
    // Answers the Can* questions from ANSWER and records every call.
    writeScript(dir.filePath("busctl"),
                "echo \"$@\" >> " + log.toUtf8() +
                    "\ncase \"$7\" in Can*) echo \"s \\\"$ANSWER\\\"\";; esac\nexit 0\n");
    // With PATH holding only this folder, the backend can find no busctl but this script; echo and
    // case are shell builtins, so the script still runs.
    EnvVar path("PATH", dir.path().toUtf8());
    // Points the system bus at a socket that does not exist, so no real logind is reached.
    EnvVar bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/ravelo-test-bus");
    EnvVar session("XDG_SESSION_ID", "");

    const QString prefix = "--system --timeout=10 call org.freedesktop.login1 /org/freedesktop/login1 "
                           "org.freedesktop.login1.Manager ";
    const struct {
        std::uint32_t flags;
        const char *answer;
        bool accepted;
        QStringList calls;
    } cases[] = {
        {p::kShutdown, "yes", true, {prefix + "CanPowerOff", prefix + "PowerOff b false"}},
        {p::kPowerOff | p::kForce, "yes", true, {prefix + "CanPowerOff", prefix + "PowerOff b false"}},
        {p::kReboot, "yes", true, {prefix + "CanReboot", prefix + "Reboot b false"}},
        {p::kReboot, "challenge", false, {prefix + "CanReboot"}},
        {p::kShutdown, "no", false, {prefix + "CanPowerOff"}},
        {p::kLogoff, "yes", false, {}},
    };
    for (const auto &c : cases) {
        QFile::remove(log);
        EnvVar answer("ANSWER", c.answer);
        EXPECT_EQ(p::DesligarMeuWindows(c.flags), c.accepted) << c.flags << c.answer;
        QFile f(log);
        QStringList calls;
        if (f.open(QIODevice::ReadOnly))
            calls = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(calls, c.calls) << c.flags << c.answer;
    }

    // Without logind's client nothing is accepted.
    EnvVar none("PATH", dir.filePath("vazio").toUtf8());
    EXPECT_FALSE(p::DesligarMeuWindows(p::kShutdown));
}
