#include "app/pedidospendentes.h"
#include "core/errors.h"
#include "db/connection.h"
#include "login/logincheck.h"
#include "ordercut/itemtable.h"
#include "ordercut/processacorte.h"
#include "support/dbfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

// The demo shop, used the way an operator does after the connection dropped:
// search, log in, open an order and save a cut, all on the same connection.
class ReconexaoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("SET @chave = '4821'");
        loadDemo();
    }

    void searchLoginAndSave()
    {
        Query qryParamentro(conn());
        qryParamentro.add("select * from paramgerais");
        Query qryLista(conn());
        ASSERT_EQ(PedidosPendentes::pesquisar(qryParamentro, qryLista), PedidosPendentes::Result::Listed);
        EXPECT_EQ(qryLista.fieldByName("numped").asInteger(), 1040);

        LoginCheck login(conn(), "4821");
        EXPECT_EQ(login.check("DEMO", "demo").result, LoginCheck::Result::Admitted);

        Query itens(conn());
        itens.setSQL(itensDoPedido("1040"));
        itens.open();
        MemTable t;
        t.load(itens);
        QVector<ItemRow> rows = t.rows();
        ASSERT_FALSE(rows.isEmpty());
        rows[0].qtVendida = *rows[0].QtOrig - 1;
        Query qryEu(conn());
        ProcessaCorte corte(qryEu);
        ASSERT_EQ(corte.executar(rows, "1040", "DEMO", "1"), ProcessaCorte::Result::Saved);
        EXPECT_EQ(scalar("SELECT concat(Pronto, '|', (SELECT COUNT(*) FROM ruptura WHERE NumPed = 1040)) "
                         "FROM pedido WHERE numped = 1040")
                      .toString(),
                  "S|1");
    }
};

TEST_F(ReconexaoTest, EverythingWorksAgainAfterTheServerRestarted)
{
    EXPECT_EQ(scalar("SELECT 1").toInt(), 1);
    const int antes = conn().reconnects();
    restartServer();
    searchLoginAndSave();
    EXPECT_EQ(conn().reconnects(), antes + 1);
}

TEST_F(ReconexaoTest, EverythingWorksAgainAfterTheServerClosedAnIdleConnection)
{
    exec("SET SESSION wait_timeout = 1");
    const int antes = conn().reconnects();
    QThread::msleep(2500); // the server hangs up on the idle session meanwhile
    searchLoginAndSave();
    EXPECT_EQ(conn().reconnects(), antes + 1);
}

TEST_F(ReconexaoTest, AStatementThatLostTheConnectionSaysSoAndTheNextOneReconnects)
{
    auto other = newConnection();
    const QString id = scalar("SELECT CONNECTION_ID()").toString();
    Query kill(*other);
    kill.add("KILL " + id);
    kill.execSQL();

    conn().setCheckAfterIdle(60000); // no check before this statement: it meets the dead session
    Query q(conn());
    q.add("SELECT 1");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.code();
        EXPECT_TRUE(e.message().startsWith("A conexão com o banco de dados caiu"))
            << e.message().toStdString();
    }
    q.open();
    conn().setCheckAfterIdle(1000);
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

bool allThreadsStopped(pid_t pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(t) + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) S ...": the state follows the closing parenthesis.
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0 || line.mid(close + 2, 1) != "T")
            return false;
    }
    return true;
}

TEST_F(ReconexaoTest, AFrozenServerIsLeftWithinSecondsNotAfterTheReadTimeOut)
{
    QFile pidFile(QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_DIR")) + "/pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t server = pid_t(pidFile.readAll().trimmed().toLongLong());
    ASSERT_GT(server, 0);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(server));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    ASSERT_EQ(comm.readAll().trimmed(), "mariadbd"); // never signal anything else

    auto c = newConnection();
    c->settings().aliveTimeout = 1; // the read time-out stays at its 60 s
    Query q(*c);
    q.add("SELECT 1");
    q.open();
    auto idle = newConnection();
    idle->settings().aliveTimeout = 1;
    idle->database();

    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    // The server runs on for the tests after this one, whatever happens here.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{server};
    // The signal is delivered asynchronously: wait until every thread has stopped.
    for (int i = 0; i < 200 && !allThreadsStopped(server); ++i)
        QThread::msleep(10);
    QElapsedTimer clock;
    clock.start();
    try {
        q.open();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.code() << " " << e.message().toStdString();
    }
    const qint64 waited = clock.elapsed();
    // A silent second, then a new connection that gets no greeting for another.
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 4000);

    // The check before a unit of work gives up on it as soon.
    clock.restart();
    idle->ensureAlive();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(idle->reconnects(), 1);
    EXPECT_FALSE(idle->connected());
    ::kill(server, SIGCONT);

    q.open(); // reconnects once the server answers again
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

// Servers named after the first are tried in turn; 127.0.0.2 and 127.0.0.3
// are on this machine but no server listens there.
TEST_F(ReconexaoTest, TheNextServerIsTakenWhenOneIsDown)
{
    auto c = newConnection();
    const int port = c->settings().port;
    c->settings().host = "127.0.0.2";
    c->settings().port = 1; // each server below names its own port, or none listens
    c->settings().failoverHosts = {QStringLiteral("127.0.0.1:%1").arg(port)};
    Query q(*c);
    q.add("SELECT 1");
    q.open();
    EXPECT_EQ(c->server(), QStringLiteral("127.0.0.1:%1").arg(port));

    auto other = newConnection();
    Query kill(*other);
    kill.add("KILL " + [&] {
        QSqlQuery id(c->database());
        id.exec("SELECT CONNECTION_ID()");
        id.next();
        return id.value(0).toString();
    }());
    kill.execSQL();
    c->setCheckAfterIdle(60000);
    EXPECT_THROW(q.open(), DatabaseError); // the statement in flight reports the loss
    q.open();                              // the next one goes on, on whichever server answers
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(c->server(), QStringLiteral("127.0.0.1:%1").arg(port));

    auto none = newConnection();
    none->settings().host = "127.0.0.2";
    none->settings().failoverHosts = {"127.0.0.3", QStringLiteral("127.0.0.1:1")};
    try {
        none->database();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(
            e.message().startsWith("Não foi possível conectar ao banco de dados em nenhum dos servidores"))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("127.0.0.2: ") && e.message().contains("127.0.0.3: "));
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1:1: ")));
    }
}

} // namespace
