// Times Ravelo against the floor, the same work sent by a bare C client of the
// client library (bench/floor.c), in the same run, on fresh copies of the same
// data: the save of cuts of 20, 200 and 2,000 items, the list of 20,000
// pending orders and the load of a 2,000-item order. Prints min and median of
// each side and their ratios, checks that both sides leave the same tables, and
// prints the memory the list holds. The save is replayed twice by the floor:
// the texts Ravelo sent (several statements in one) and the naive sequence, each
// statement alone with the lookups before every item. scripts/bench.sh runs it.
#include "app/pedidospendentes.h"
#include "app/querytablemodel.h"
#include "benchdb.h"
#include "core/formatsettings.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/sqlfile.h"
#include "ordercut/itemtable.h"
#include "ordercut/processacorte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace ravelo;
using ravelo::bench::copiaTabelas;
using ravelo::bench::marcaCorte;
using ravelo::bench::tabelasBase;

namespace {

// Built once per run by criaModelo. Every measured step first copies it into kBase, so each save
// starts from identical tables.
const QString kModelo = QStringLiteral("ravelo_piso_modelo"); // the data, never written by a run
const QString kBase = QStringLiteral("ravelo_piso");          // the fresh copy each run works on
constexpr int kPedidos = 20000;
const int kCortes[] = {20, 200, 2000};
// The orders to cut: numbers after the plain ones, one per cut size.
int pedidoDoCorte(int itens)
{
    // The three cut orders are the last three orders: 20 items give 19998, 200 give 19999, 2000
    // give 20000. A size not in kCortes gives 20001.
    return kPedidos - 3 + 1 +
           int(std::find(std::begin(kCortes), std::end(kCortes), itens) - std::begin(kCortes));
}

// Any failure prints the server error and the first 300 characters of the statement, then ends the
// process with status 1.
void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        std::exit(1);
    }
}

// Returns the first column of the first row. A failed statement or an empty result ends the
// process.
QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
        std::exit(1);
    }
    return q.value(0);
}

ConnectionSettings settings(const QString &database)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    // Port and password come from the environment; an unset port reads as 0.
    s.port = qEnvironmentVariableIntValue("RAVELO_TEST_DB_PORT");
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    s.database = database;
    return s;
}

double now()
{
    // The timer starts on the first call, so now() returns milliseconds since then; only
    // differences between calls are used.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.nsecsElapsed() / 1e6;
}

// CPU time of this thread: what the client itself spends, waits left out.
double cpuMs()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU, so server time and network waits stay
    // out.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Peak resident size in bytes: VmHWM is given in kB, so 2048 kB becomes 2,097,152. Returns 0 when
// the file or the field is missing.
long peakRss()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() * 1024;
    return 0;
}

void criaModelo(Connection &admin)
{
    QSqlDatabase db = admin.database();
    run(db, "DROP DATABASE IF EXISTS " + kModelo);
    run(db, "CREATE DATABASE " + kModelo + " CHARACTER SET utf8mb4");
    run(db, "USE " + kModelo);
    // The schema file runs after USE, so its tables are created in the model.
    runSqlFile(admin, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
    run(db, "INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    run(db, "INSERT INTO cadfunc VALUES (1, 'VENDEDOR UM', 'I'), (2, 'VENDEDOR DOIS', 'E')");
    // Names carry non-ASCII letters, so the list and the floor both move multi-byte text.
    run(db, "INSERT INTO cadcliente (codcli, cliente, fantasia, cidade, uf, tel1) SELECT seq, "
            "CONCAT('CLIENTE NÚMERO ', seq), CONCAT('FANTASIA ', seq), 'SÃO PAULO', 'SP', '(11) 5555-0000' "
            "FROM seq_1_to_500");
    run(db,
        "INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis, PerComissExt, "
        "percsll, perirpj, percofins, percdebpiscofins, percustoop, vlcustooperacional, percdebicms, "
        "vldebicms) "
        "SELECT seq, CONCAT('PRODUTO ', seq), 100, 6, 12.5, 2, 3, 1.08, 1.2, 3, 0.65, 5, 0.4, 18, 2.25 "
        "FROM seq_1_to_2000");
    // Date, time, client, seller and totals all vary with seq (MOD 300 days, MOD 86400 seconds,
    // MOD 500, MOD 2, MOD 97), so the list rows differ from one another.
    run(db,
        QStringLiteral("INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, codfunc, numpedtab, "
                       "tipopedido, vltotal, vldesconto, vlliquido) SELECT seq, 'N', "
                       "DATE '2026-01-01' + INTERVAL seq MOD 300 DAY, SEC_TO_TIME(seq MOD 86400), "
                       "1 + seq MOD 500, 1 + seq MOD 2, seq, 'V', 100 + seq MOD 97, 0, 100 + seq MOD 97 "
                       "FROM seq_1_to_%1")
            .arg(kPedidos));
    // Only the three cut orders get items: products 1 up to the cut size, 5 of each at 12.5.
    for (int itens : kCortes)
        run(db, QStringLiteral("INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                               "SELECT %1, 1, 1, seq, 5, 12.5, 62.5 FROM seq_1_to_%2")
                    .arg(pedidoDoCorte(itens))
                    .arg(itens));
}

// What the floor printed: its key=value fields and, taken from the ms field, its time.
struct Saida {
    double ms = 0;
    QMap<QString, QString> campos;
};

// The statements go through a temporary file that the floor reads in the given mode, and it finds
// the database through RAVELO_BENCH_DB. A nonzero exit prints its stderr and ends the run.
Saida piso(const QString &floor, const QString &modo, const QByteArray &texto)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("sql"));
    f.open(QIODevice::WriteOnly);
    f.write(texto);
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RAVELO_BENCH_DB", kBase);
    p.setProcessEnvironment(env);
    p.start(floor, {modo, f.fileName()});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        std::exit(1);
    }
    Saida s;
    // Output is read as space-separated key=value pairs; "ms=12.3 rows=20000" gives ms 12.3 and
    // rows 20000.
    for (const QByteArray &kv : p.readAllStandardOutput().trimmed().split(' ')) {
        const int eq = kv.indexOf('=');
        s.campos.insert(QString::fromLatin1(kv.left(eq)), QString::fromLatin1(kv.mid(eq + 1)));
    }
    s.ms = s.campos.value("ms").toDouble();
    return s;
}

// Loads the order's rows as the editor does and sets every sold quantity to 3 of the 5 ordered, so
// each row is cut.
QVector<ItemRow> carrega(Connection &conn, int numped)
{
    Query q(conn);
    q.setSQL(itensDoPedido(QString::number(numped)));
    q.open();
    MemTable t;
    t.load(q);
    QVector<ItemRow> rows = t.rows();
    for (ItemRow &r : rows)
        r.qtVendida = 3;
    return rows;
}

// The statements Ravelo's save sends, as the server received them.
QList<QByteArray> capturaSave(Connection &conn, QSqlDatabase admin, int numped)
{
    const QVector<ItemRow> rows = carrega(conn, numped);
    // The server log is later filtered by this connection's id, so only the save's traffic is
    // kept.
    const qint64 id = scalar(conn.database(), "SELECT CONNECTION_ID()").toLongLong();
    run(admin, "SET GLOBAL log_output = 'TABLE'");
    run(admin, "TRUNCATE TABLE mysql.general_log");
    // The general log is on only around the save. It is truncated before and after, so the next
    // capture starts empty.
    run(admin, "SET GLOBAL general_log = 1");
    Query qryEu(conn);
    // The name holds a quote, a backslash and non-ASCII letters, so the captured texts carry
    // escaped values.
    ProcessaCorte(qryEu).executar(rows, QString::number(numped), QStringLiteral("BENCH'S \\ ção"),
                                  QStringLiteral("1"));
    run(admin, "SET GLOBAL general_log = 0");
    QSqlQuery q(admin);
    q.exec(
        QStringLiteral("SELECT command_type, argument FROM mysql.general_log WHERE thread_id = %1").arg(id));
    QList<QByteArray> out;
    while (q.next()) {
        const QString tipo = q.value(0).toString();
        // Only plain query texts can be replayed by the floor. Any other command type in the log
        // stops the run.
        if (tipo != QLatin1String("Query")) {
            std::fprintf(stderr, "the save sent a %s command\n", qPrintable(tipo));
            std::exit(1);
        }
        out << q.value(1).toByteArray();
    }
    run(admin, "TRUNCATE TABLE mysql.general_log");
    return out;
}

// The statements of the texts the save sent together (bound values are
// escaped, so no line break ever stands before a semicolon inside them).
QList<QByteArray> separa(const QList<QByteArray> &textos)
{
    QList<QByteArray> out;
    for (const QByteArray &t : textos) {
        qsizetype from = 0;
        // Splits each text at every "\n;": "a\n;b" gives "a" and "b". The piece after the last
        // separator is kept too.
        for (qsizetype at; (at = t.indexOf("\n;", from)) >= 0; from = at + 2)
            out << t.mid(from, at - from);
        out << t.mid(from);
    }
    return out;
}

// The naive sequence: every statement alone in its round trip, and the product
// and seller read again before every item's write.
QList<QByteArray> sequenciaIngenua(const QList<QByteArray> &textos, QSqlDatabase admin)
{
    const QList<QByteArray> atual = separa(textos);
    // Item-to-product map, read from the model. The save runs on kBase and never writes the model.
    std::map<QByteArray, QByteArray> produtoDoItem;
    QSqlQuery q(admin);
    q.exec("SELECT coditem, codprod FROM " + kModelo + ".pedidoitens");
    while (q.next())
        produtoDoItem[q.value(0).toByteArray()] = q.value(1).toByteArray();
    static const QRegularExpression item(QStringLiteral("where coditem=(\\d+)\\s*$"));
    QList<QByteArray> out;
    for (const QByteArray &s : atual) {
        // The batched lookups are dropped; the naive sequence reads them again, one per item,
        // below.
        if (s.startsWith("select * from cadprod where codprod in") ||
            s.startsWith("select * from cadfunc where codfunc in"))
            continue;
        // Before each item's update or delete, that item's product and seller 1 are read alone.
        // The item number comes from the trailing "where coditem=N".
        if (s.startsWith("update pedidoitens") || s.startsWith("delete from pedidoitens")) {
            const auto m = item.match(QString::fromUtf8(s));
            out << "select * from cadprod where codprod=" + produtoDoItem[m.captured(1).toLatin1()];
            out << "select * from cadfunc where codfunc=1";
        }
        out << s;
    }
    return out;
}

// Each statement is followed by a NUL byte, so statements may themselves hold line breaks and
// semicolons.
QByteArray junta(const QList<QByteArray> &sts)
{
    QByteArray out;
    for (const QByteArray &s : sts)
        out += s + '\0';
    return out;
}

struct Serie {
    QVector<double> v;
    // Each series gets one value per repetition and reps is at least 1, so min and median always
    // have data.
    double min() const { return *std::min_element(v.begin(), v.end()); }
    double mediana() const
    {
        QVector<double> s = v;
        std::sort(s.begin(), s.end());
        const int n = int(s.size());
        // An odd size takes the middle value and an even size the mean of the two middle ones:
        // {1,2,3,4} gives 2.5.
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

// One table row: min and median of each side, then the ratios Ravelo/floor. 4 ms over 8 ms shows
// 0.50.
void linha(const char *medida, const Serie &r, const Serie &p, const char *meta)
{
    std::printf("| %-34s | %9.2f %9.2f | %9.2f %9.2f | %5.2f %5.2f | %-6s |\n", medida, r.min(), r.mediana(),
                p.min(), p.mediana(), r.min() / p.min(), r.mediana() / p.mediana(), meta);
}

// In a process of its own, so its peak is the list's.
int memoriaDaLista()
{
    Connection conn(settings(kBase));
    conn.database();
    Query qryLista(conn);
    // Heap in use before and after opening the list and building the model; the difference is what
    // the list holds.
    const std::size_t heap0 = mallinfo2().uordblks;
    const long peak0 = peakRss();
    qryLista.setSQL(PedidosPendentes::listStatement());
    qryLista.open();
    QueryTableModel model(qryLista, {{"Pedido", "numped", 60}, {"Cliente", "cliente", 200}});
    const std::size_t heap1 = mallinfo2().uordblks;
    std::printf("rows=%d heap=%zu peak=%ld\n", model.rowCount(), heap1 - heap0, peakRss() - peak0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyShopFormats();
    // Checked before the usage test, so the memory child needs no floor argument.
    if (argc > 1 && QByteArray(argv[1]) == "--memoria-da-lista")
        return memoriaDaLista();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_piso FLOOR [REPETITIONS]\n");
        return 2;
    }
    const QString floor = QString::fromLocal8Bit(argv[1]);
    // Repetitions default to 5. Anything below 1, a non-number included since atoi gives 0,
    // becomes 1.
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    // An admin connection with no database, because the model and the base are dropped and created
    // through it.
    Connection admin(settings(QString()));
    std::printf("preparing %d orders...\n", kPedidos);
    std::fflush(stdout);
    criaModelo(admin);
    QSqlDatabase adb = admin.database();
    run(adb, "DROP DATABASE IF EXISTS " + kBase);
    run(adb, "CREATE DATABASE " + kBase + " CHARACTER SET utf8mb4");
    const QStringList nomes = tabelasBase(adb, kModelo);
    // kBase gets the model's table definitions once; copiaTabelas refills them before every
    // measured step.
    for (const QString &t : nomes)
        run(adb, "CREATE TABLE " + kBase + "." + t + " LIKE " + kModelo + "." + t);
    copiaTabelas(adb, kBase, kModelo, nomes);

    Connection conn(settings(kBase));
    bool iguais = true;

    // The save: Ravelo, its own sequence replayed by the floor, and the
    // sequence before batching replayed by the floor.
    struct Corte {
        int itens;
        QByteArray atual, ingenua;
        QString referencia;
        Serie ravelo, piso, pisoIngenuo, cpu;
        int nAtual = 0, nTextos = 0, nIngenua = 0;
    };
    QVector<Corte> cortes;
    for (int itens : kCortes) {
        Corte c;
        c.itens = itens;
        // Each capture starts from the model's data, so each cut's reference stamp comes from a
        // save on identical tables.
        copiaTabelas(adb, kBase, kModelo, nomes);
        const QList<QByteArray> sts = capturaSave(conn, adb, pedidoDoCorte(itens));
        // The stamp of the tables after this save. Every later save of the same cut, by Ravelo or
        // by the floor, must leave the same stamp.
        c.referencia = marcaCorte(adb, kBase);
        const QList<QByteArray> ingenua = sequenciaIngenua(sts, adb);
        c.atual = junta(sts);
        c.ingenua = junta(ingenua);
        // Statements counted after splitting the batched texts, beside the number of texts
        // actually sent.
        c.nAtual = int(separa(sts).size());
        c.nTextos = int(sts.size());
        c.nIngenua = int(ingenua.size());
        cortes << c;
    }

    Serie listaR, listaP, cargaR, cargaP, cargaAberta;
    const QByteArray listaSql = PedidosPendentes::listStatement().join('\n').toUtf8();
    const int numpedCarga = pedidoDoCorte(2000);
    const QByteArray cargaSql = itensDoPedido(QString::number(numpedCarga)).join('\n').toUtf8();
    int linhasR = 0, linhasP = 0;
    for (int rep = 0; rep < reps; ++rep) {
        std::printf("repetition %d of %d\n", rep + 1, reps);
        std::fflush(stdout);
        for (Corte &c : cortes) {
            copiaTabelas(adb, kBase, kModelo, nomes);
            const QVector<ItemRow> rows = carrega(conn, pedidoDoCorte(c.itens));
            Query qryEu(conn);
            ProcessaCorte corte(qryEu);
            // Wall time and this thread's CPU time are taken around executar only; loading the
            // rows stays outside.
            const double c0 = cpuMs();
            double t0 = now();
            corte.executar(rows, QString::number(pedidoDoCorte(c.itens)), QStringLiteral("BENCH'S \\ ção"),
                           QStringLiteral("1"));
            c.ravelo.v << now() - t0;
            c.cpu.v << cpuMs() - c0;
            iguais = iguais && marcaCorte(adb, kBase) == c.referencia;

            copiaTabelas(adb, kBase, kModelo, nomes);
            // The floor replays Ravelo's own texts on freshly copied tables, and the result is
            // checked against the same reference.
            c.piso.v << piso(floor, "replay", c.atual).ms;
            iguais = iguais && marcaCorte(adb, kBase) == c.referencia;

            copiaTabelas(adb, kBase, kModelo, nomes);
            c.pisoIngenuo.v << piso(floor, "replay", c.ingenua).ms;
            iguais = iguais && marcaCorte(adb, kBase) == c.referencia;
        }

        copiaTabelas(adb, kBase, kModelo, nomes); // every order pending again
        {
            Query qryLista(conn);
            // Timed from setting the statement until the model is built: the whole cost of showing
            // the list.
            double t0 = now();
            qryLista.setSQL(PedidosPendentes::listStatement());
            qryLista.open();
            QueryTableModel model(qryLista, {{"Pedido", "numped", 60}, {"Cliente", "cliente", 200}});
            listaR.v << now() - t0;
            linhasR = model.rowCount();
        }
        // The floor fetches the same list statement, joined by line breaks into one text. Its rows
        // field is printed beside Ravelo's count.
        const Saida lp = piso(floor, "fetch", listaSql);
        listaP.v << lp.ms;
        linhasP = lp.campos.value("rows").toInt();

        {
            Query qryVer(conn);
            MemTable table;
            double t0 = now();
            qryVer.setSQL(itensDoPedido(QString::number(numpedCarga)));
            qryVer.open();
            // Two readings from one start: after the query opens, and after its rows are copied
            // into the table. Their difference is printed as the cost of building the editor's
            // rows.
            cargaAberta.v << now() - t0;
            table.load(qryVer);
            cargaR.v << now() - t0;
        }
        cargaP.v << piso(floor, "fetch", cargaSql).ms;
    }

    // Memory of the list, each side in a fresh process.
    QProcess mem;
    // The list's memory is measured in a child run of this same program, so its heap and peak
    // growth are not mixed with the saves' and loads' allocations.
    mem.start(QCoreApplication::applicationFilePath(), {"--memoria-da-lista"});
    mem.waitForFinished(-1);
    QMap<QString, QString> mr;
    for (const QByteArray &kv : mem.readAllStandardOutput().trimmed().split(' '))
        mr.insert(QString::fromLatin1(kv.left(kv.indexOf('='))),
                  QString::fromLatin1(kv.mid(kv.indexOf('=') + 1)));
    const Saida mp = piso(floor, "fetch", listaSql);

    std::printf("\n%d repetitions; times in ms; ratio = Ravelo / floor (min over min, median over median)\n",
                reps);
    std::printf("| %-34s | %-19s | %-19s | %-11s | %-6s |\n", "measure", "Ravelo min  median",
                "floor min   median", "ratio min med", "goal");
    for (const Corte &c : cortes) {
        const QByteArray a = QStringLiteral("save %1 items vs its own sequence").arg(c.itens).toUtf8();
        const QByteArray b = QStringLiteral("save %1 items vs the naive sequence").arg(c.itens).toUtf8();
        linha(a.constData(), c.ravelo, c.piso, "");
        // Goals are given only against the naive sequence, and only at 200 and 2,000 items.
        linha(b.constData(), c.ravelo, c.pisoIngenuo,
              c.itens == 200    ? "<= 0.5"
              : c.itens == 2000 ? "<= 0.2"
                                : "");
    }
    linha("list of 20,000 orders vs raw fetch", listaR, listaP, "<= 1.3");
    linha("load of 2,000 items vs raw fetch", cargaR, cargaP, "<= 1.2");
    for (const Corte &c : cortes)
        std::printf("save of %d items: %d statements in %d texts sent together, %d in the naive sequence; "
                    "Ravelo's own CPU %.1f ms (median), %.1f us per item\n",
                    c.itens, c.nAtual, c.nTextos, c.nIngenua, c.cpu.mediana(),
                    1000 * c.cpu.mediana() / c.itens);
    {
        // CPU per item at the smallest and largest cut. A ratio near 1 means the save's own work
        // grows in step with the items; 2 us and 2.4 us per item give 1.20.
        const double primeiro = cortes.first().cpu.mediana() / cortes.first().itens;
        const double ultimo = cortes.last().cpu.mediana() / cortes.last().itens;
        std::printf("CPU per item, %d items over %d items: %.2f (goal: flat, <= 1.5)\n", cortes.last().itens,
                    cortes.first().itens, ultimo / primeiro);
    }
    std::printf(
        "load of 2,000 items: the query alone %.2f ms, the editor's rows built from it %.2f ms (medians)\n",
        cargaAberta.mediana(), cargaR.mediana() - cargaAberta.mediana());
    std::printf("list rows: Ravelo %d, floor %d\n", linhasR, linhasP);
    // Ravelo's heap comes from the child run and the floor's from its own fetch; a ratio of 2
    // means Ravelo holds twice the floor's bytes.
    const double heapR = mr.value("heap").toDouble(), heapP = mp.campos.value("heap").toDouble();
    std::printf(
        "list memory: Ravelo holds %.2f MB (peak growth %.2f MB), floor's stored result %.2f MB (peak growth "
        "%.2f MB); ratio %.2f (goal <= 2)\n",
        heapR / 1e6, mr.value("peak").toDouble() / 1e6, heapP / 1e6, mp.campos.value("peak").toDouble() / 1e6,
        heapR / heapP);
    std::printf("tables after Ravelo and after the floor: %s\n", iguais ? "identical" : "DIFFERENT");

    run(adb, "DROP DATABASE " + kBase);
    run(adb, "DROP DATABASE " + kModelo);
    // Exit status follows only the table comparison; the goals are printed but never fail the run.
    return iguais ? 0 : 1;
}
