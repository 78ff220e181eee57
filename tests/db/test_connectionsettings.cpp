/*
 * Tests three things. First, finding and reading sys.txt, whose trimmed, non-blank lines are the
 * server names. Second, loading ravelo.ini into AppSettings, with defaults, accepted yes/no words
 * and time-out rules. Third, the file mode of the statement log. Every input is written inside a
 * QTemporaryDir. Refusals arrive as RaveloError, and the test checks that the message names the
 * file or the ini key at fault.
 */
#include "core/errors.h"
#include "db/connectionsettings.h"
#include "db/statementlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ravelo;

namespace {

// Overwrites path with bytes. An ASSERT failure here returns only from this helper, so the calling
// test keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SysTxt, BesideTheExecutableComesFirst)
{
    QTemporaryDir dir;
    // With no sys.txt in the folder, the fallback path is returned; once the file exists there,
    // its path is preferred.
    EXPECT_EQ(locateSysTxt(dir.path()), sysTxtFallbackPath());
    writeFile(dir.path() + "/sys.txt", "10.0.0.5\n");
    EXPECT_EQ(locateSysTxt(dir.path()), dir.path() + "/sys.txt");
}

// Builds UTF-16 with a byte-order mark: FE FF for big-endian, FF FE for little-endian. Each code
// unit is written high byte first or low byte first to match.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

TEST(SysTxt, ServersAreTheTrimmedNonBlankLinesInAnyCommonEncoding)
{
    // Blank lines are dropped, a lone \r also ends a line, and a repeated name (no1) is kept only
    // once. Bytes that are not valid UTF-8 are read through an 8-bit code page and give the same
    // name.
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList servers;
    } cases[] = {
        {"one line", "192.168.0.10", {"192.168.0.10"}},
        {"trailing blank and CRLF", "servidor \r\n", {"servidor"}},
        {"tabs and blanks around", "\t servidor\t\n", {"servidor"}},
        {"fail-over lines", "no1\nno2\r\n\r\n  no3  \rno1\n", {"no1", "no2", "no3"}},
        {"UTF-8 with mark", "\xEF\xBB\xBFservidor\r\n", {"servidor"}},
        {"UTF-8 without mark", "s\xC3\xA3o-paulo\n", {"são-paulo"}},
        {"8-bit code page", "s\xE3o-paulo\n", {"são-paulo"}},
        {"UTF-16 little-endian", utf16("servidor \r\nreserva\r\n", false), {"servidor", "reserva"}},
        {"UTF-16 big-endian", utf16("servidor", true), {"servidor"}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.path() + "/sys.txt", c.bytes);
        EXPECT_EQ(readServers(dir.path() + "/sys.txt"), c.servers);
        // readFirstLine agrees with the first server in every case.
        EXPECT_EQ(readFirstLine(dir.path() + "/sys.txt"), c.servers.first());
    }
}

TEST(SysTxt, EmptyBlankOrOverlongFilesAreRefusedWithAClearMessage)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"empty", "", "está vazio"},
        {"only blanks", " \r\n\t\n", "está vazio"},
        {"blank first line", "\nsegunda\n", "primeira linha"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", "está vazio"},
        {"UTF-16 without mark", QByteArray("s\0e\0r\0v\0", 8), "UTF-16"},
        {"over-long file", QByteArray(maxSysTxtBytes + 1, 'a'), "mais de 4096 bytes"},
        {"over-long name", "servidor\n" + QByteArray(maxServerNameLength + 1, 'a'), "linha 2"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.path() + "/sys.txt", c.bytes);
        try {
            readServers(dir.path() + "/sys.txt");
            ADD_FAILURE() << "no error";
        } catch (const RaveloError &e) {
            // Every message must also contain the full path of the file.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(dir.path() + "/sys.txt"));
        }
    }
}

TEST(SysTxt, UnreadableFileRaisesAClearError)
{
    QTemporaryDir dir;
    // A folder named sys.txt exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sys.txt"));
    try {
        readFirstLine(dir.path() + "/sys.txt");
        FAIL() << "no error";
    } catch (const RaveloError &e) {
        // The message must name sys.txt even when the path is a folder.
        EXPECT_TRUE(e.message().contains("sys.txt"));
    }
}

TEST(AppSettings, DefaultsAndOverrides)
{
    QTemporaryDir dir;
    // A missing ini gives the defaults: port 3306, database vedira, user root, an empty password,
    // no purge folders and no fail-over hosts.
    const AppSettings none = loadAppSettings(dir.path() + "/ravelo.ini");
    EXPECT_EQ(none.connection.port, 3306);
    EXPECT_EQ(none.connection.database, "vedira");
    EXPECT_EQ(none.connection.user, "root");
    EXPECT_TRUE(none.connection.password.isEmpty());
    EXPECT_TRUE(none.purgeFolders.isEmpty());
    EXPECT_TRUE(none.connection.failoverHosts.isEmpty());
    EXPECT_TRUE(none.connection.pedidosReservam); // the business system holds pending orders' quantities

    // Only the keys written here change; database keeps its default. The fail-over list is trimmed
    // and its empty last item dropped, and "não" turns pedidos_reservam off.
    writeFile(dir.path() + "/ravelo.ini",
              "[database]\nport=3310\npassword=abc\nfailover=no2, no3 ,\n[login]\n"
              "key=1234\n[estoque]\npedidos_reservam=não\n");
    const AppSettings s = loadAppSettings(dir.path() + "/ravelo.ini");
    EXPECT_EQ(s.connection.port, 3310);
    EXPECT_EQ(s.connection.database, "vedira");
    EXPECT_EQ(s.connection.password, "abc");
    EXPECT_EQ(s.loginKey, "1234");
    EXPECT_EQ(s.connection.failoverHosts, (QStringList{"no2", "no3"}));
    EXPECT_FALSE(s.connection.pedidosReservam);
    // A word that is neither yes nor no is refused, and the message names the key as section/key.
    writeFile(dir.path() + "/ravelo.ini", "[estoque]\npedidos_reservam=talvez\n");
    try {
        loadAppSettings(dir.path() + "/ravelo.ini");
        ADD_FAILURE() << "no error";
    } catch (const RaveloError &e) {
        EXPECT_TRUE(e.message().contains("estoque/pedidos_reservam")) << e.message().toStdString();
    }
}

TEST(AppSettings, TimeOutsTakeWholePositiveSecondsElseTheDefaults)
{
    // Zero, negative, non-numeric and fractional values each fall back to the default instead of
    // being refused: 10, 60, 60, 10 and 3 seconds.
    struct Case {
        const char *ini;
        int connect, read, write, lockWait, alive;
    } cases[] = {
        {"", 10, 60, 60, 10, 3},
        {"connect_timeout=3\nread_timeout=20\nwrite_timeout=25\nlock_wait_timeout=5\nalive_timeout=7\n", 3,
         20, 25, 5, 7},
        {"connect_timeout=0\nread_timeout=-4\nwrite_timeout=abc\nlock_wait_timeout=2.5\nalive_timeout=x\n",
         10, 60, 60, 10, 3},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        writeFile(dir.path() + "/ravelo.ini", QByteArray("[database]\npassword=x\n") + c.ini);
        const ConnectionSettings s = loadAppSettings(dir.path() + "/ravelo.ini").connection;
        EXPECT_EQ(s.connectTimeout, c.connect) << c.ini;
        EXPECT_EQ(s.readTimeout, c.read) << c.ini;
        EXPECT_EQ(s.writeTimeout, c.write) << c.ini;
        EXPECT_EQ(s.lockWaitTimeout, c.lockWait) << c.ini;
        EXPECT_EQ(s.aliveTimeout, c.alive) << c.ini;
    }
}

TEST(AppSettings, YesOrNoAsPeopleWriteItAndAnythingElseRefusedNamingTheKey)
{
    struct Case {
        const char *value;
        int expected; // 1 on, 0 off, -1 refused
    } cases[] = {
        {"true", 1}, {"Yes", 1}, {"SIM", 1}, {"1", 1}, {"false", 0},   {"no", 0}, {"NO", 0},  {"não", 0},
        {"NÃO", 0},  {"nao", 0}, {"0", 0},   {"", 0},  {"talvez", -1}, {"2", -1}, {"on", -1}, {"yes, no", -1},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        // A separate file per case, for the reason given in the read time-out test below.
        const QString ini = dir.path() + QStringLiteral("/ravelo%1.ini").arg(++n);
        writeFile(ini, QByteArray("[log]\nstatements=") + c.value + "\n");
        try {
            const bool on = loadAppSettings(ini).logStatements;
            EXPECT_EQ(int(on), c.expected) << c.value;
        } catch (const RaveloError &e) {
            EXPECT_EQ(c.expected, -1) << c.value;
            EXPECT_TRUE(e.message().contains("log/statements")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Valor inválido")) << e.message().toStdString();
        }
    }
}

TEST(AppSettings, ReadTimeOutThatEndsBeforeTheLockWaitIsRefused)
{
    // read_timeout must be strictly greater than lock_wait_timeout: 11 against 10 passes, and 10
    // against 10 fails. With the defaults of 60 and 10, read 5 alone or lock 90 alone fails. An
    // invalid read_timeout falls back to 60, which is below 120.
    struct Case {
        const char *ini;
        bool refused;
    } cases[] = {
        {"read_timeout=11\nlock_wait_timeout=10\n", false},
        {"read_timeout=10\nlock_wait_timeout=10\n", true},
        {"read_timeout=5\n", true},       // below the default lock wait
        {"lock_wait_timeout=90\n", true}, // above the default read time-out
        {"read_timeout=abc\nlock_wait_timeout=120\n", true},
    };
    // One file per case: QSettings may keep a file it read in the same second.
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        const QString ini = dir.path() + QStringLiteral("/ravelo%1.ini").arg(++n);
        writeFile(ini, QByteArray("[database]\n") + c.ini);
        try {
            loadAppSettings(ini);
            EXPECT_FALSE(c.refused) << c.ini;
        } catch (const RaveloError &e) {
            EXPECT_TRUE(c.refused) << c.ini;
            // The refusal must name both keys, so the operator sees which pair conflicts.
            EXPECT_TRUE(e.message().contains("read_timeout") && e.message().contains("lock_wait_timeout"))
                << e.message().toStdString();
        }
    }
}

// The statement log is for the owner only, also when the file was there before.
TEST(StatementLogFile, IsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString nova = dir.path() + "/nova.log", velha = dir.path() + "/velha.log";
    // The old file starts readable by group and others, so the test proves that the log narrows an
    // existing file and not only new ones.
    writeFile(velha, "antes\n");
    ASSERT_TRUE(QFile::setPermissions(velha, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // With umask 022, a new file would be 0644, so the 0600 checked below must come from the log
    // itself. The old umask is put back at the end.
    const mode_t umaskAntes = ::umask(022);
    for (const QString &path : {nova, velha}) {
        // For each path: turn logging on, point it at the file, record one statement, set an empty
        // path and turn logging off. Only then are the mode and contents checked.
        StatementLog::setEnabled(true);
        StatementLog::setFile(path);
        StatementLog::record("SELECT 1");
        StatementLog::setFile(QString());
        StatementLog::setEnabled(false);
        struct stat st {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The entry is the statement followed by a line holding only ";".
        EXPECT_TRUE(f.readAll().endsWith("SELECT 1\n;\n"));
    }
    ::umask(umaskAntes);
}

} // namespace
