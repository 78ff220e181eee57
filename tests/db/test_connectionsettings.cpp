#include "core/errors.h"
#include "db/connectionsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelo;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SysTxt, BesideTheExecutableComesFirst)
{
    QTemporaryDir dir;
    EXPECT_EQ(locateSysTxt(dir.path()), sysTxtFallbackPath());
    writeFile(dir.path() + "/sys.txt", "10.0.0.5\n");
    EXPECT_EQ(locateSysTxt(dir.path()), dir.path() + "/sys.txt");
}

TEST(SysTxt, FirstLineIsTakenUnchanged)
{
    struct Case {
        const char *bytes;
        const char *host;
    } cases[] = {
        {"  servidor \r\nsegunda linha\n", "  servidor "},
        {"192.168.0.10\nlocalhost\n", "192.168.0.10"},
        {"sem quebra", "sem quebra"},
        {"", ""},
        {"\nsegunda", ""},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        writeFile(dir.path() + "/sys.txt", c.bytes);
        EXPECT_EQ(readFirstLine(dir.path() + "/sys.txt"), QString::fromUtf8(c.host)) << c.bytes;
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
        EXPECT_TRUE(e.message().contains("sys.txt"));
    }
}

TEST(AppSettings, DefaultsAndOverrides)
{
    QTemporaryDir dir;
    const AppSettings none = loadAppSettings(dir.path() + "/ravelo.ini");
    EXPECT_EQ(none.connection.port, 3306);
    EXPECT_EQ(none.connection.database, "vedira");
    EXPECT_EQ(none.connection.user, "root");
    EXPECT_TRUE(none.connection.password.isEmpty());
    EXPECT_TRUE(none.purgeFolders.isEmpty());

    writeFile(dir.path() + "/ravelo.ini", "[database]\nport=3310\npassword=abc\n[login]\nkey=1234\n");
    const AppSettings s = loadAppSettings(dir.path() + "/ravelo.ini");
    EXPECT_EQ(s.connection.port, 3310);
    EXPECT_EQ(s.connection.database, "vedira");
    EXPECT_EQ(s.connection.password, "abc");
    EXPECT_EQ(s.loginKey, "1234");
}

TEST(AppSettings, TimeOutsTakeWholePositiveSecondsElseTheDefaults)
{
    struct Case {
        const char *ini;
        int connect, read, write, lockWait;
    } cases[] = {
        {"", 10, 60, 60, 10},
        {"connect_timeout=3\nread_timeout=20\nwrite_timeout=25\nlock_wait_timeout=5\n", 3, 20, 25, 5},
        {"connect_timeout=0\nread_timeout=-4\nwrite_timeout=abc\nlock_wait_timeout=2.5\n", 10, 60, 60, 10},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        writeFile(dir.path() + "/ravelo.ini", QByteArray("[database]\npassword=x\n") + c.ini);
        const ConnectionSettings s = loadAppSettings(dir.path() + "/ravelo.ini").connection;
        EXPECT_EQ(s.connectTimeout, c.connect) << c.ini;
        EXPECT_EQ(s.readTimeout, c.read) << c.ini;
        EXPECT_EQ(s.writeTimeout, c.write) << c.ini;
        EXPECT_EQ(s.lockWaitTimeout, c.lockWait) << c.ini;
    }
}

} // namespace
