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

TEST_F(ReconexaoTest, AFrozenServerEndsTheStatementAfterTheReadTimeOut)
{
    QFile pidFile(QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_DIR")) + "/pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t server = pid_t(pidFile.readAll().trimmed().toLongLong());
    ASSERT_GT(server, 0);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(server));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    ASSERT_EQ(comm.readAll().trimmed(), "mariadbd"); // never signal anything else

    auto c = newConnection();
    c->settings().readTimeout = 2;
    Query q(*c);
    q.add("SELECT 1");
    q.open();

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
    ::kill(server, SIGCONT);
    EXPECT_GE(waited, 1900);
    EXPECT_LT(waited, 8000); // the client library may read up to three times

    q.open(); // reconnects once the server answers again
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

} // namespace
