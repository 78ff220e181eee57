// Every operator action over a slow link: a proxy of our own on loopback holds
// the traffic for a set time each way (slowlink.h). For each action prints the
// round trips it takes and its time with no delay and with a 20 ms round trip,
// beside the floor's: the same statement texts sent by the bare C client
// (bench/floor.c) through the same link. Also checks that the saves leave the
// same tables at both delays. scripts/bench.sh runs it.
#include "app/faltas.h"
#include "app/pedidospendentes.h"
#include "benchdb.h"
#include "core/formatsettings.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/sqlfile.h"
#include "login/logincheck.h"
#include "ordercut/abrepedido.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"
#include "ordercut/processacorte.h"
#include "report/relatoriosemestoque.h"
#include "slowlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace ravelo;
using ravelo::bench::copiaTabelas;
using ravelo::bench::marcaCorte;
using ravelo::bench::tabelasBase;

namespace {

const QString kModelo = QStringLiteral("ravelo_rede_modelo");
const QString kBase = QStringLiteral("ravelo_rede");
// Key for AES_ENCRYPT of the bench user's password. The login check is given the same key.
const QString kChave = QStringLiteral("chave-do-bench");
constexpr int kPedidos = 5000;
const int kCortes[] = {20, 200, 2000};
// The cut orders are 5020, 5200 and 7000, numbers past the plain orders 1 to 5000.
int pedidoDoCorte(int itens)
{
    return kPedidos + itens;
}
// The order opened for viewing is the 200-item cut order, 5200.
constexpr int kPedidoAberto = kPedidos + 200;

void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        std::exit(1);
    }
}

// The port is passed in, so the same settings serve the direct admin connection and the
// connections through the slow link.
ConnectionSettings settings(const QString &database, int port)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    s.database = database;
    return s;
}

void criaModelo(Connection &admin)
{
    QSqlDatabase db = admin.database();
    run(db, "DROP DATABASE IF EXISTS " + kModelo);
    run(db, "CREATE DATABASE " + kModelo + " CHARACTER SET utf8mb4");
    run(db, "USE " + kModelo);
    runSqlFile(admin, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
    run(db, "INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    run(db, "INSERT INTO cadfunc VALUES (1, 'VENDEDOR UM', 'I'), (2, 'VENDEDOR DOIS', 'E')");
    run(db, "INSERT INTO cadperfil (codperfil, descricao) VALUES (1, 'ADM')");
    run(db, "INSERT INTO cadperfil2 (codperfil2, descricao2) VALUES (1, 'GERAL')");
    // User 7 is tied to seller 1 and profile 1, and its password is stored encrypted with kChave,
    // so LoginCheck can admit BENCH.
    run(db, "INSERT INTO cadusuario (codusur, login, senha, perfil, status, codcaixa, codfunc) VALUES "
            "(7, 'BENCH', AES_ENCRYPT('senha', '" +
                kChave + "'), 1, 'S', 1, 1)");
    run(db, "INSERT INTO cadcliente (codcli, cliente, fantasia, cidade, uf, tel1) SELECT seq, "
            "CONCAT('CLIENTE ', seq), CONCAT('FANTASIA ', seq), 'SÃO PAULO', 'SP', '(11) 5555-0000' "
            "FROM seq_1_to_500");
    run(db,
        "INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis, PerComissExt, "
        "percsll, perirpj, percofins, percdebpiscofins, percustoop, vlcustooperacional, percdebicms, "
        "vldebicms) SELECT seq, CONCAT('PRODUTO ', seq), seq MOD 40, 6, 12.5, 2, 3, 1.08, 1.2, 3, 0.65, 5, "
        "0.4, "
        "18, 2.25 FROM seq_1_to_2000");
    // Orders 1 to 7000 are made, then every order above 5000 except the three cut orders is
    // deleted, leaving 5,003 orders.
    run(db,
        QStringLiteral("INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, codfunc, numpedtab, "
                       "tipopedido, vltotal, vldesconto, vlliquido) SELECT seq, 'N', "
                       "DATE '2026-01-01' + INTERVAL seq MOD 300 DAY, SEC_TO_TIME(seq MOD 86400), "
                       "1 + seq MOD 500, 1 + seq MOD 2, seq, 'V', 100, 0, 100 FROM seq_1_to_%1")
            .arg(kPedidos + 2000));
    run(db, "DELETE FROM pedido WHERE numped > " + QString::number(kPedidos) + " AND numped NOT IN (" +
                QString::number(pedidoDoCorte(20)) + "," + QString::number(pedidoDoCorte(200)) + "," +
                QString::number(pedidoDoCorte(2000)) + ")");
    // Three items in every plain order, so FALTAS and OUTROS PEDIDOS have work.
    run(db, QStringLiteral("INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                           "SELECT p.seq, 1, 1, 1 + (p.seq * 7 + k.seq * 13) MOD 2000, 5, 12.5, 62.5 "
                           "FROM seq_1_to_%1 p JOIN seq_1_to_3 k")
                .arg(kPedidos));
    for (int itens : kCortes)
        run(db, QStringLiteral("INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                               "SELECT %1, 1, 1, seq, 5, 12.5, 62.5 FROM seq_1_to_%2")
                    .arg(pedidoDoCorte(itens))
                    .arg(itens));
}

// The tables a save writes, of those the model has.
QStringList salvos(const QStringList &nomes)
{
    // Keeps only the listed tables that the model has; a save's prepare copies back just these.
    QStringList out;
    for (const char *t : {"pedido", "pedidoitens", "cadprod", "ruptura"})
        if (nomes.contains(QLatin1String(t)))
            out << QLatin1String(t);
    return out;
}

double now()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.nsecsElapsed() / 1e6;
}

// An empty series gives 0 instead of indexing into nothing.
double mediana(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int n = int(v.size());
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The floor's time as it printed it, and the round trips the proxy counted for it.
struct Piso {
    double ms = 0;
    int idas = 0;
};

// The floor through the link: the captured texts, on a connection of its own.
Piso piso(const QString &floor, bench::SlowLink &link, const QList<QByteArray> &textos, bool comConexao,
          int idasDaConexao)
{
    // Each statement is written followed by a NUL byte. An empty list gives an empty file, which
    // measures only the connection.
    QTemporaryDir dir;
    QFile f(dir.filePath("sql"));
    f.open(QIODevice::WriteOnly);
    for (const QByteArray &t : textos)
        f.write(t + '\0');
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RAVELO_BENCH_DB", kBase);
    // The floor connects to the link's port, not the server's, so its traffic is delayed and
    // counted as well.
    env.insert("RAVELO_TEST_DB_PORT", QString::number(link.port()));
    if (comConexao)
        env.insert("RAVELO_BENCH_CONNECT", "1");
    p.setProcessEnvironment(env);
    // The count starts just before the floor starts, so it includes the floor's own connection,
    // which is taken off below when needed.
    link.resetCount();
    p.start(floor, {"replay", f.fileName()});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        std::exit(1);
    }
    QThread::msleep(50 + 4 * link.delay()); // the proxy sees the client's last bytes
    // Round trips are the count minus 1 for the goodbye, minus idasDaConexao when the action runs
    // on the main connection; 8 − 1 − 3 gives 4.
    Piso out;
    const QByteArray saida = p.readAllStandardOutput();
    out.ms = saida.mid(saida.indexOf("ms=") + 3).split(' ').value(0).toDouble();
    // The client's goodbye, which waits for nothing, is left out, as it is for Ravelo.
    out.idas = link.roundTrips() - 1 - (comConexao ? 0 : idasDaConexao);
    return out;
}

// One operator action: how it runs, its goals, the texts captured for the floor and its measures
// at each delay.
struct Acao {
    Acao(QString n, bool propria, std::function<void(Connection &)> r, std::function<void()> p, int idas,
         double ms20, bool g = false)
        : nome(std::move(n)), conexaoPropria(propria), roda(std::move(r)), prepara(std::move(p)),
          metaIdas(idas), metaMs20(ms20), grava(g)
    {
    }
    QString nome;
    bool conexaoPropria;                    // opens its own connection (timed with it)
    std::function<void(Connection &)> roda; // on the main connection, unless conexaoPropria
    std::function<void()> prepara;          // before each run, not timed
    int metaIdas;                           // most round trips; 0: no goal
    bool soDados = false;                   // the goal counts the data only, not the idle check
    double metaMs20;                        // most ms at 20 ms round trip; 0: no goal
    bool grava = false;
    QList<QByteArray> textos;   // the statement texts, one per round trip
    QList<QByteArray> comandos; // every command the server logged, for RAVELO_BENCH_VERBOSE
    QString referencia;
    bool iguais = true;
    // m[0] holds the measures with no delay and m[1] those at a 20 ms round trip.
    struct Medida {
        QVector<double> ms;
        int idas = 0, verificacoes = 0;
        Piso piso;
    } m[2];
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyShopFormats();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_rede FLOOR [REPETITIONS]\n");
        return 2;
    }
    const QString floor = QString::fromLocal8Bit(argv[1]);
    // Repetitions default to 3 here, at least 1.
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int porta = qEnvironmentVariableIntValue("RAVELO_TEST_DB_PORT");

    Connection admin(settings(QString(), porta));
    std::printf("preparing %d orders...\n", kPedidos);
    std::fflush(stdout);
    criaModelo(admin);
    QSqlDatabase adb = admin.database();
    run(adb, "DROP DATABASE IF EXISTS " + kBase);
    run(adb, "CREATE DATABASE " + kBase + " CHARACTER SET utf8mb4");
    const QStringList nomes = tabelasBase(adb, kModelo);
    for (const QString &t : nomes) {
        run(adb, "CREATE TABLE " + kBase + "." + t + " LIKE " + kModelo + "." + t);
        // The base is filled once here; afterwards only the save actions copy back the tables a
        // save writes.
        run(adb, "INSERT INTO " + kBase + "." + t + " SELECT * FROM " + kModelo + "." + t);
    }
    QSqlQuery idq(adb);
    idq.exec("SELECT CONNECTION_ID()");
    idq.next();
    // The admin connection's id, so its own statements are left out of the captured log.
    const qint64 adminId = idq.value(0).toLongLong();

    // The proxy forwards to the server's port, with no delay at first. Every connection made to
    // link.port() is delayed and counted.
    bench::SlowLink link(quint16(porta), 0);
    Connection conn(settings(kBase, link.port()));
    // Opened before any capture, so setting up the main connection is not logged with an action.
    conn.database();
    // The idle check before a statement, scaled down from a second so that
    // each action meets it as the operator does, after a pause.
    conn.setCheckAfterIdle(100);
    const auto pausa = [] { QThread::msleep(120); };
    // A connection an action opens stays open, as the program's does; it is
    // closed before the next run, outside the count.
    std::unique_ptr<Connection> propria;
    // Closing the action's own connection is that action's prepare step, so the close happens
    // before the next run and outside the timer.
    const auto fecha = [&] { propria.reset(); };

    QVector<Acao> acoes;
    // Start-up opens its own connection and runs the pending list through it, with a goal of at
    // most 3 round trips.
    acoes.append(Acao{"start-up to the login window", true,
                      [&](Connection &) {
                          propria = std::make_unique<Connection>(settings(kBase, link.port()));
                          Query qryParamentro(*propria), qryLista(*propria);
                          qryParamentro.add(QStringLiteral("select * from paramgerais"));
                          PedidosPendentes::pesquisar(qryParamentro, qryLista);
                      },
                      fecha, 3, 0});
    acoes.append(
        {"login", false,
         [&](Connection &c) {
             // Any result other than Admitted ends the run with status 1.
             if (LoginCheck(c, kChave).check(QStringLiteral("BENCH"), QStringLiteral("senha")).result !=
                 LoginCheck::Result::Admitted) {
                 std::fprintf(stderr, "login refused\n");
                 std::exit(1);
             }
         },
         pausa, 3, 0});
    acoes.append(Acao{"list of 5,000 pending orders", false,
                      [&](Connection &c) {
                          Query qryParamentro(c), qryLista(c);
                          qryParamentro.add(QStringLiteral("select * from paramgerais"));
                          PedidosPendentes::pesquisar(qryParamentro, qryLista);
                      },
                      pausa, 1, 0});
    // FALTAS gets a connection of its own, as in the list window, and has no goal.
    acoes.append(Acao{"FALTAS of the list (background)", true,
                      [&](Connection &) {
                          propria = std::make_unique<Connection>(settings(kBase, link.port()));
                          Faltas(*propria).porPedido();
                      },
                      fecha, 0, 0});
    acoes.append(Acao{"open a 200-item order + OUTROS", false,
                      [&](Connection &c) {
                          // ver gets the order's items and lidos what OUTROS PEDIDOS reads; the
                          // items are loaded into the table as the editor does.
                          Query ver(c), lidos(c);
                          abrePedido(ver, lidos, QString::number(kPedidoAberto));
                          MemTable t;
                          t.load(ver);
                          OutrosPedidos outros;
                          outros.ler(lidos, kPedidoAberto, estoque::leituraDe(c));
                      },
                      pausa, 1, 0});
    acoes.append(Acao{"shortage report of that order", false,
                      [&](Connection &c) {
                          Query q(c);
                          q.setSQL(report::sqlSemEstoque(QString::number(kPedidoAberto)));
                          q.open();
                      },
                      pausa, 0, 0});
    acoes.append(
        {"shortfall view (Faltas Gerais)", false, [&](Connection &c) { Faltas(c).geral(); }, pausa, 0, 0});
    for (int itens : kCortes) {
        // Shared, so the prepare step fills the rows that the run step then saves; both lambdas
        // hold the same vector.
        auto rows = std::make_shared<QVector<ItemRow>>();
        // Save goals: at most 6 round trips, and at a 20 ms round trip at most 150 ms for 20 items
        // and 300 ms for 200; there is no time goal for 2,000.
        acoes.append(Acao{QStringLiteral("save of %1 items").arg(itens), false,
                          [&, rows, itens](Connection &c) {
                              Query qryEu(c);
                              ProcessaCorte(qryEu).executar(*rows, QString::number(pedidoDoCorte(itens)),
                                                            QStringLiteral("BENCH'S \\ ção"),
                                                            QStringLiteral("7"));
                          },
                          [&, rows, itens] {
                              // Before each save the tables a save writes are put back and the
                              // order's rows reloaded with sold quantity 3. The 120 ms wait is
                              // longer than the 100 ms idle limit, so the save meets the idle
                              // check.
                              copiaTabelas(adb, kBase, kModelo, salvos(nomes));
                              Query q(conn);
                              q.setSQL(itensDoPedido(QString::number(pedidoDoCorte(itens))));
                              q.open();
                              MemTable t;
                              t.load(q);
                              *rows = t.rows();
                              for (ItemRow &r : *rows)
                                  r.qtVendida = 3;
                              QThread::msleep(120);
                          },
                          6,
                          itens == 200  ? 300.0
                          : itens == 20 ? 150.0
                                        : 0.0,
                          true});
    }

    // Only the list and open-order actions judge their round-trip goal on data trips, leaving the
    // idle check out.
    for (Acao &a : acoes)
        a.soDados = a.nome.startsWith(QLatin1String("list")) || a.nome.startsWith(QLatin1String("open"));

    // What each action sends, as the server receives it (one entry per round trip).
    run(adb, "SET GLOBAL log_output = 'TABLE'");
    // Capture pass with no delay: each action's statements as the server logged them, from every
    // connection except the admin's, in time order.
    for (Acao &a : acoes) {
        if (a.prepara)
            a.prepara();
        run(adb, "TRUNCATE TABLE mysql.general_log");
        run(adb, "SET GLOBAL general_log = 1");
        a.roda(conn);
        run(adb, "SET GLOBAL general_log = 0");
        QSqlQuery q(adb);
        q.exec(QStringLiteral("SELECT command_type, argument FROM mysql.general_log WHERE thread_id <> %1 "
                              "ORDER BY event_time")
                   .arg(adminId));
        while (q.next()) {
            const QByteArray tipo = q.value(0).toByteArray();
            // Only Query entries become texts to replay. Every command, whatever its type, is kept
            // for the verbose listing.
            if (tipo == "Query")
                a.textos << q.value(1).toByteArray();
            a.comandos << tipo + ": " + q.value(1).toByteArray();
        }
        if (!a.comandos.isEmpty() && a.comandos.last().startsWith("Query: SET GLOBAL general_log"))
            a.comandos.removeLast();
        if (a.textos.size() > 0 && a.textos.last().startsWith("SET GLOBAL general_log"))
            a.textos.removeLast();
        // The tables after the captured save become the reference that every later save of this
        // action is checked against.
        if (a.grava)
            a.referencia = marcaCorte(adb, kBase);
    }
    run(adb, "TRUNCATE TABLE mysql.general_log");

    // One-way delays of 0 and 10 ms, that is round trips of 0 and 20 ms.
    const int atrasos[2] = {0, 10};
    for (int d = 0; d < 2; ++d) {
        link.setDelay(atrasos[d]);
        conn.close();
        conn.database();
        // What a bare client's connection costs through the link at this delay. It is subtracted
        // from the floor's count for actions that run on the main connection.
        const Piso conexao = piso(floor, link, {}, true, 0);
        for (Acao &a : acoes) {
            std::printf("%d ms round trip: %s\n", 2 * atrasos[d], qPrintable(a.nome));
            std::fflush(stdout);
            Acao::Medida &m = a.m[d];
            for (int rep = 0; rep < reps; ++rep) {
                if (a.prepara)
                    a.prepara();
                // prepara's reads on the main connection go through the link, so the count is
                // reset only after it and a short pause.
                QThread::msleep(20);
                link.resetCount();
                const double t0 = now();
                a.roda(conn);
                m.ms << now() - t0;
                // Waits before reading the count so the proxy has seen the last bytes. m.idas
                // keeps the last repetition's count.
                QThread::msleep(50 + 4 * atrasos[d]);
                m.idas = link.roundTrips();
                if (a.grava)
                    a.iguais = a.iguais && marcaCorte(adb, kBase) == a.referencia;
            }
            if (a.prepara)
                a.prepara();
            // After a fresh prepare the floor replays the captured texts. For actions on the main
            // connection, its own connection's trips are subtracted.
            m.piso = piso(floor, link, a.textos, a.conexaoPropria, conexao.idas);
            if (a.grava)
                a.iguais = a.iguais && marcaCorte(adb, kBase) == a.referencia;
        }
    }

    std::printf("\n%d repetitions, medians; RT = round trips (counted by the proxy; a new connection's "
                "TCP handshake is one)\n",
                reps);
    std::printf("| %-32s | %-8s | %-8s | %-17s | %-17s | %-28s |\n", "action", "RT ours", "RT floor",
                "0 ms: ours floor", "20 ms: ours floor", "goal");
    bool todasMetas = true;
    for (const Acao &a : acoes) {
        // The idle check ("DO 1") is no data: it is counted apart.
        int verificacoes = 0;
        for (const QByteArray &t : a.textos)
            verificacoes += t == "DO 1";
        // Round trips and goals are judged at the 20 ms delay only.
        const int idas = a.m[1].idas;
        QString meta;
        bool ok = true;
        if (a.metaIdas) {
            // For soDados actions the goal counts data trips only: 2 counted trips with one DO 1
            // text give 1 data trip, shown as "1 (+1)".
            const int dados = a.soDados ? idas - verificacoes : idas;
            meta += (a.soDados ? QStringLiteral("data RT<=%1 ") : QStringLiteral("RT<=%1 ")).arg(a.metaIdas);
            ok = ok && dados <= a.metaIdas;
        }
        const double ms20 = mediana(a.m[1].ms);
        if (a.metaMs20 > 0) {
            meta += QStringLiteral("20ms<=%1 ").arg(a.metaMs20);
            ok = ok && ms20 <= a.metaMs20;
        }
        if (!meta.isEmpty())
            meta += ok ? QStringLiteral("met") : QStringLiteral("NOT MET");
        todasMetas = todasMetas && ok;
        const QString rt = verificacoes
                               ? QStringLiteral("%1 (+%2)").arg(idas - verificacoes).arg(verificacoes)
                               : QString::number(idas);
        std::printf("| %-32s | %-8s | %-8d | %8.1f %8.1f | %8.1f %8.1f | %-28s |\n", qPrintable(a.nome),
                    qPrintable(rt), a.m[1].piso.idas, mediana(a.m[0].ms), a.m[0].piso.ms, ms20,
                    a.m[1].piso.ms, qPrintable(meta));
    }
    if (qEnvironmentVariableIsSet("RAVELO_BENCH_VERBOSE"))
        for (const Acao &a : acoes) {
            std::printf("%s:\n", qPrintable(a.nome));
            for (const QByteArray &t : a.comandos)
                std::printf("    %s\n", t.left(100).replace('\n', ' ').constData());
        }
    std::printf(
        "(+N): the connection's idle check (DO 1) before the action, counted against all goals but the "
        "data ones\n");
    // Each piso call opens a fresh connection, one for the count and one for the time.
    std::printf("a new connection through the link: %d round trips, %.1f ms for the bare client\n",
                piso(floor, link, {}, true, 0).idas, piso(floor, link, {}, true, 0).ms);
    bool iguais = true;
    for (const Acao &a : acoes)
        iguais = iguais && a.iguais;
    std::printf("tables after each save, at both delays and after the floor: %s\n",
                iguais ? "identical" : "DIFFERENT");
    std::printf("goals: %s\n", todasMetas ? "all met" : "some NOT MET");

    conn.close();
    run(adb, "DROP DATABASE " + kBase);
    run(adb, "DROP DATABASE " + kModelo);
    // Exit status follows only the table comparison; unmet goals show in the output but never fail
    // the run.
    return iguais ? 0 : 1;
}
