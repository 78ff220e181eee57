// Downloads against servers on loopback that the tests start: an FTP server
// (pyftpdlib) whose account is made up for the run, Python's HTTP server over
// the same folder, and a server whose transfers break off or crawl.
#include "modelo/download.h"

#include "core/errors.h"
#include "db/connectionsettings.h"
#include "modelo/componentes.h"
#include "modelo/ui/progresso.h"
#include "support/recordingdialogs.h"
#include "ui/qtdialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace ravelo;
using namespace ravelo::modelo;

namespace {

// Listening on port 0 makes the system pick a free loopback port. The probe closes on return,
// leaving that port free for a server to take.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Polls for up to 15 seconds: each try waits 200 ms to connect, then sleeps 100 ms. Returns false
// if nothing ever answers.
bool waitForPort(quint16 port)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QByteArray randomBytes(int size)
{
    // Line breaks and NULs in a program file are exactly what a text transfer damages.
    QByteArray bytes("MZ\r\n\x00\n\r\x1a", 8);
    // The eight fixed bytes come first and random bytes fill the rest up to size; a size under 8
    // still returns those 8 bytes.
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes.append(static_cast<char>(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

// A file that cannot be opened reads as empty, which differs from every content the tests compare
// against.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns only from this void helper, so a failed open records a failure but the
// calling test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Hidden and system entries are listed too, so any leftover partial file shows up; name order
// keeps comparisons with literal lists stable.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class Servers {
public:
    // Builds public_html/sistema under a temporary root with a 300 KiB file and an 8 MiB random
    // file, then starts the FTP, HTTP and faulty servers on ports from freePort. ready is true
    // only when all three answer. closedPort is picked last and nothing listens on it.
    Servers()
    {
        const QString remote = m_root.filePath("public_html/sistema");
        QDir().mkpath(remote);
        programa = randomBytes(300 * 1024);
        grande = randomBytes(8 * 1024 * 1024);
        writeAll(remote + "/programa.bin", programa);
        writeAll(remote + "/grande.bin", grande);

        user = QStringLiteral("ravelo-teste");
        // A 64-bit random number written in base 36 gives each run its own FTP password, which the
        // error-message test then searches for.
        password = QString::number(QRandomGenerator::global()->generate64(), 36);
        ftpPort = freePort();
        // Passive transfers get 21 ports from a random start between 30000 and 49999.
        const int passive = 30000 + int(QRandomGenerator::global()->bounded(20000));
        start({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(ftpPort), "-d", m_root.path(),
               "-u", user, "-P", password, "-r", QStringLiteral("%1-%2").arg(passive).arg(passive + 20)});
        httpPort = freePort();
        start({"-m", "http.server", QString::number(httpPort), "--bind", "127.0.0.1", "--directory",
               m_root.path()});
        faultyPort = freePort();
        start(
            {QStringLiteral(RAVELO_SOURCE_DIR "/tests/support/http_falhas.py"), QString::number(faultyPort)});
        ready = waitForPort(ftpPort) && waitForPort(httpPort) && waitForPort(faultyPort);
        closedPort = freePort();
    }
    // Each server is killed and given up to 3 seconds to exit. The temporary root is removed after
    // this body runs, once the processes are gone.
    ~Servers()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    // Both host fields and both passwords get the same values. The BaixaUnico failure case changes
    // ftpPassword, while the BaixarAquivo one changes ftpPassword2.
    AppSettings settings() const
    {
        AppSettings s;
        s.ftpHost = s.ftpAddress = QStringLiteral("127.0.0.1");
        s.ftpPort = ftpPort;
        s.ftpUser = user;
        s.ftpPassword = s.ftpPassword2 = password;
        return s;
    }
    QString http(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort).arg(path);
    }
    QString faulty(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(faultyPort).arg(path);
    }

    QByteArray programa, grande;
    QString user, password;
    quint16 ftpPort = 0, httpPort = 0, faultyPort = 0, closedPort = 0;
    bool ready = false;

private:
    // Server output goes to the null device, so unread pipes never fill. Each process gets up to 5
    // seconds to start and is kept so the destructor can stop it.
    void start(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(QStringLiteral("/usr/bin/python3"), args);
        p->waitForStarted(5000);
        m_processes.push_back(std::move(p));
    }

    QTemporaryDir m_root;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Stops a transfer once part of it has arrived.
class CancelMidway final : public TransferProgress {
public:
    // Only calls with data are counted, which shows the transfer had begun. Returning false once
    // any byte has arrived asks the transfer to stop.
    bool progress(qint64 received, qint64) override
    {
        if (received > 0)
            ++calls;
        return received == 0;
    }
    int calls = 0;
};

class Download : public ::testing::Test {
protected:
    // The servers start once for the whole suite, while each test gets its own empty folder in
    // m_dir.
    static void SetUpTestSuite() { s_servers = new Servers; }
    static void TearDownTestSuite()
    {
        delete s_servers;
        s_servers = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_servers->ready) << "the local FTP and HTTP servers did not start";
        ASSERT_TRUE(m_dir.isValid());
    }

    const Servers &srv() const { return *s_servers; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static Servers *s_servers;
    QTemporaryDir m_dir;
    // This content differs from every served file, so reading it back shows the old file was left
    // untouched.
    const QByteArray m_old = QByteArrayLiteral("versão anterior do arquivo");
};

Servers *Download::s_servers = nullptr;

TEST_F(Download, BaixaUnicoReplacesThePresentFileByteForByte)
{
    test::RecordingDialogs dialogs;
    writeAll(path("programa.bin"), m_old);
    FtpSettings idFtp;

    // The file must match byte for byte, no dialog may show, no partial file may remain beside it,
    // and idFtp must be filled from the settings.
    BaixaUnico(idFtp, srv().settings(), m_dir.path(), QStringLiteral("programa.bin"));

    EXPECT_EQ(readAll(path("programa.bin")), srv().programa);
    EXPECT_TRUE(dialogs.entries.isEmpty());
    EXPECT_EQ(filesIn(m_dir.path()), QStringList{"programa.bin"});
    EXPECT_EQ(idFtp.host, "127.0.0.1");
    EXPECT_EQ(idFtp.port, srv().ftpPort);
    EXPECT_EQ(idFtp.username, srv().user);

    // A missing program folder is made first.
    const QString sub = path("novo/sub");
    BaixaUnico(idFtp, srv().settings(), sub, QStringLiteral("programa.bin"));
    EXPECT_EQ(readAll(sub + "/programa.bin"), srv().programa);
}

TEST_F(Download, BaixaUnicoWarnsOnceForAnAbsentFileAndKeepsTheOldOne)
{
    test::RecordingDialogs dialogs;
    writeAll(path("ausente.bin"), m_old);
    FtpSettings idFtp;

    BaixaUnico(idFtp, srv().settings(), m_dir.path(), QStringLiteral("ausente.bin"));

    // A file the server lacks produces exactly one warning and leaves the old copy in place with
    // no leftovers.
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].text, "Não foi possível atualizar, por favor, tente mais tarde");
    EXPECT_EQ(dialogs.entries[0].caption, "Atenção");
    EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(readAll(path("ausente.bin")), m_old);
    EXPECT_EQ(filesIn(m_dir.path()), QStringList{"ausente.bin"});
}

TEST_F(Download, BaixaUnicoLetsConnectionErrorsReachTheCallerWithoutAMessage)
{
    const struct {
        const char *name;
        void (*change)(AppSettings &, const Servers &);
    } cases[] = {
        {"server down", [](AppSettings &s, const Servers &v) { s.ftpPort = v.closedPort; }},
        {"wrong password", [](AppSettings &s, const Servers &) { s.ftpPassword = QStringLiteral("errada"); }},
        {"unknown account", [](AppSettings &s, const Servers &) { s.ftpUser = QStringLiteral("ninguem"); }},
    };
    // Each case gets fresh dialogs and a fresh old file. The error must reach the caller without
    // the password in its message, with no dialog shown and the old file unchanged. An exception
    // of another type escapes and fails the test.
    for (const auto &c : cases) {
        test::RecordingDialogs dialogs;
        writeAll(path("programa.bin"), m_old);
        AppSettings settings = srv().settings();
        c.change(settings, srv());
        FtpSettings idFtp;
        try {
            BaixaUnico(idFtp, settings, m_dir.path(), QStringLiteral("programa.bin"));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RaveloError &e) {
            EXPECT_FALSE(e.message().contains(srv().password)) << c.name;
        }
        EXPECT_TRUE(dialogs.entries.isEmpty()) << c.name;
        EXPECT_EQ(readAll(path("programa.bin")), m_old) << c.name;
    }
}

TEST_F(Download, AnInterruptedTransferLeavesTheOldFileByteIdentical)
{
    test::RecordingDialogs dialogs;
    writeAll(path("grande.bin"), m_old);
    FtpSettings idFtp;
    CancelMidway cancel;

    // calls above zero shows the transfer was stopped midway rather than before it began.
    BaixaUnico(idFtp, srv().settings(), m_dir.path(), QStringLiteral("grande.bin"), &cancel);

    EXPECT_GT(cancel.calls, 0);
    EXPECT_EQ(readAll(path("grande.bin")), m_old);
    EXPECT_EQ(filesIn(m_dir.path()), QStringList{"grande.bin"});
    EXPECT_TRUE(dialogs.entries.isEmpty()) << "a cancelled update is no failure to report";

    // The server breaks the connection off.
    writeAll(path("cortado"), m_old);
    // DownloadFile reports the broken transfer as false, and the listing shows no partial file was
    // left beside the two present files.
    EXPECT_FALSE(DownloadFile(srv().faulty("/cortado"), path("cortado")));
    EXPECT_EQ(readAll(path("cortado")), m_old);
    EXPECT_EQ(filesIn(m_dir.path()), (QStringList{"cortado", "grande.bin"}));
}

TEST_F(Download, NamesThatLeaveTheFolderOrBreakTheCommandAreRefused)
{
    test::RecordingDialogs dialogs;
    FtpSettings idFtp;
    // An empty name, a parent reference, either path separator and a CR LF that would start a new
    // FTP command must all raise before anything is written, so the folder stays empty.
    for (const QString name : {"", "..", "../programa.bin", "a/b", "a\\b", "x\r\nDELE programa.bin"}) {
        EXPECT_THROW(BaixaUnico(idFtp, srv().settings(), m_dir.path(), name), RaveloError)
            << name.toStdString();
        EXPECT_THROW(BaixarAquivo(srv().settings(), name, m_dir.path()), RaveloError) << name.toStdString();
    }
    EXPECT_TRUE(filesIn(m_dir.path()).isEmpty());
    EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(Download, BaixarAquivoReplacesTheFileInTheFolderOrRaises)
{
    writeAll(path("programa.bin"), m_old);
    BaixarAquivo(srv().settings(), QStringLiteral("programa.bin"), m_dir.path());
    EXPECT_EQ(readAll(path("programa.bin")), srv().programa);

    AppSettings wrong = srv().settings();
    wrong.ftpPassword2 = QStringLiteral("outra");
    writeAll(path("programa.bin"), m_old);
    // BaixaUnico warns on an absent file and creates a missing folder, but BaixarAquivo raises for
    // both, as it does for a wrong ftpPassword2. None of these failures touches the present copy.
    EXPECT_THROW(BaixarAquivo(wrong, QStringLiteral("programa.bin"), m_dir.path()), RaveloError);
    EXPECT_THROW(BaixarAquivo(srv().settings(), QStringLiteral("nada.bin"), m_dir.path()), RaveloError);
    EXPECT_THROW(BaixarAquivo(srv().settings(), QStringLiteral("programa.bin"), path("sem/pasta")),
                 RaveloError);
    EXPECT_EQ(readAll(path("programa.bin")), m_old);
    EXPECT_EQ(filesIn(m_dir.path()), QStringList{"programa.bin"});
}

TEST_F(Download, DownloadFileAnswersTrueOnlyForAWholeFile)
{
    // alvo is a plain file, so a target path under it cannot be created.
    writeAll(path("alvo"), "x");
    const QString ftp = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/public_html/sistema/programa.bin")
                            .arg(srv().user, srv().password)
                            .arg(srv().ftpPort);
    const struct {
        const char *name;
        QString source;
        QString dest;
        bool ok;
    } cases[] = {
        {"http", srv().http("/public_html/sistema/programa.bin"), path("http.bin"), true},
        {"existing file replaced", srv().http("/public_html/sistema/programa.bin"), path("velho.bin"), true},
        {"ftp", ftp, path("ftp.bin"), true},
        {"http error", srv().http("/public_html/sistema/nada.bin"), path("velho404.bin"), false},
        {"server down", QStringLiteral("http://127.0.0.1:%1/x").arg(srv().closedPort), path("fora.bin"),
         false},
        {"target under a file", srv().http("/public_html/sistema/programa.bin"), path("alvo/programa.bin"),
         false},
        {"not a web or FTP address", QStringLiteral("file:///etc/hostname"), path("local.bin"), false},
        {"not an address", QStringLiteral("::"), path("nada.bin"), false},
    };
    writeAll(path("velho.bin"), m_old);
    writeAll(path("velho404.bin"), m_old);
    // Only the successful cases are read back. Afterwards the 404 target keeps its old content,
    // and the listing shows no file made for any failed case.
    for (const auto &c : cases) {
        EXPECT_EQ(DownloadFile(c.source, c.dest), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(readAll(c.dest), srv().programa) << c.name;
        }
    }
    EXPECT_EQ(readAll(path("velho404.bin")), m_old);
    EXPECT_EQ(filesIn(m_dir.path()),
              (QStringList{"alvo", "ftp.bin", "http.bin", "velho.bin", "velho404.bin"}));
}

// Through the real event loop: the operator presses Cancel in the progress
// window of a slow transfer, and then reads the real message box of an update
// that failed.
TEST_F(Download, ProgressWindowCancelsAndTheWarningIsARealMessageBox)
{
    writeAll(path("lento"), m_old);
    ProgressWindow window(QStringLiteral("lento"), nullptr);
    bool pressed = false;
    // Every 100 ms, once the progress dialog is visible and past 0, its first push button is
    // clicked as Cancel and the timer stops. The timer can only fire while DownloadFile processes
    // events.
    QTimer press;
    press.setInterval(100);
    QObject::connect(&press, &QTimer::timeout, [&] {
        QProgressDialog *d = window.dialog();
        if (d && d->isVisible() && d->value() > 0) {
            if (auto *cancel = d->findChild<QPushButton *>()) {
                cancel->click();
                pressed = true;
                press.stop();
            }
        }
    });
    press.start();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(DownloadFile(srv().faulty("/lento"), path("lento"), &window));
    EXPECT_TRUE(pressed);
    // Finishing within 5 seconds shows the slow transfer stopped on Cancel rather than running to
    // its end.
    EXPECT_LT(t.elapsed(), 5000) << "the transfer ran on after Cancel";
    EXPECT_EQ(readAll(path("lento")), m_old);

    // The real dialogs replace the recorder for this call, and the previous ones are restored
    // afterwards. A 50 ms timer records and accepts whichever message box is modal.
    QtDialogs real;
    Dialogs *previous = &dialogs();
    setDialogs(&real);
    QStringList shown;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    answer.start();
    FtpSettings idFtp;
    BaixaUnico(idFtp, srv().settings(), m_dir.path(), QStringLiteral("ausente.bin"));
    answer.stop();
    setDialogs(previous);
    EXPECT_EQ(shown, QStringList{"Atenção|Não foi possível atualizar, por favor, tente mais tarde"});
}

} // namespace
