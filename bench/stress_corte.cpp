// Many operators saving cuts at once on orders that share products; then every
// invariant checked exactly. scripts/stress.sh starts the server(s) and runs
//   stress_corte seed   PROCS SAVES
//   stress_corte worker PROC SAVES PORT [PORTS]  > result file  (one per operator;
//                PORTS: every node's port, comma-separated, for fail-over)
//   stress_corte check  PROCS SAVES RESULTS_DIR
// The plan of every save is derived from its number, so the check knows what
// each save that succeeded must have done.
#include "core/errors.h"
#include "core/formatsettings.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/sqlfile.h"
#include "ordercut/itemtable.h"
#include "ordercut/processacorte.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace ravelo;

namespace {

// Products 1 to kProdutos are shared by every order, and each plan draws its items from them, so
// concurrent saves keep meeting on the same stock rows.
constexpr int kProdutos = 30;
// Every product starts with this stock, and check counts from it in ten-thousandths.
constexpr qint64 kEstoqueInicial = 100000;
// seed drops and recreates this database, and every connection in this program uses it.
const QString kBanco = QStringLiteral("ravelo_stress");

// One item of a planned order: the quantity seeded as sold, and the quantity the worker types over
// it.
struct ItemPlano {
    int codprod;
    int qt;    // as sold
    int novo;  // what the operator leaves; equal to qt when untouched
    int punit; // in cents
};

struct Plano {
    qint64 numped;
    std::vector<ItemPlano> itens; // in the order's item order, not product order
};

// Unique per operator and save while save stays under 1000: operator 2, save 5 gives 102005. Save
// 1000 of operator 0 would collide with save 0 of operator 1.
qint64 numeroDoPedido(int proc, int save)
{
    return 100000 + qint64(proc) * 1000 + save;
}

// The plan depends only on proc and save through a seeded generator, so seed, worker and check
// each rebuild the same plan on their own.
Plano plano(int proc, int save)
{
    std::mt19937 g(unsigned(proc * 7919 + save * 104729 + 17));
    std::vector<int> produtos(kProdutos);
    for (int i = 0; i < kProdutos; ++i)
        produtos[i] = i + 1;
    // The products are shuffled and the first n are taken, so no product repeats within one order.
    std::shuffle(produtos.begin(), produtos.end(), g);
    // Each order gets 4 to 12 items, each with a quantity of 1 to 10 and a price of 100 to 5000
    // cents.
    const int n = std::uniform_int_distribution<int>(4, 12)(g);
    Plano p{numeroDoPedido(proc, save), {}};
    for (int i = 0; i < n; ++i) {
        ItemPlano it{produtos[i], std::uniform_int_distribution<int>(1, 10)(g), 0,
                     std::uniform_int_distribution<int>(100, 5000)(g)};
        // A ten-way draw: 0 to 3 leaves the item untouched, 4 and 5 cut it whole, 6 and 7 cut it
        // to 0..qt (which may land on qt, and so leave it untouched), 8 and 9 raise it by 1 to 3.
        const int escolha = std::uniform_int_distribution<int>(0, 9)(g);
        if (escolha < 4)
            it.novo = it.qt; // untouched
        else if (escolha < 6)
            it.novo = 0; // cut whole
        else if (escolha < 8)
            it.novo = std::uniform_int_distribution<int>(0, it.qt)(g); // cut part
        else
            it.novo = it.qt + std::uniform_int_distribution<int>(1, 3)(g); // raised
        p.itens.push_back(it);
    }
    return p;
}

// Every connection goes to loopback on the given port; the password comes from the environment.
ConnectionSettings settings(int port)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    s.database = kBanco;
    return s;
}

// Any failing statement prints its error and the first 300 characters of the SQL, then ends the
// process with status 2. seed relies on this instead of checking results.
void run(Connection &c, const QString &sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        std::exit(2);
    }
}

// Turns cents into a SQL decimal literal: 1234 gives "12.34" and 5 gives "0.05".
QString centavos(qint64 c)
{
    return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

// Recreates the database and loads the schema, one salesperson and kProdutos products at the
// initial stock. Each (proc, save) then gets one pending order, 'N', holding its planned items at
// the sold quantity.
int seed(int procs, int saves, int port)
{
    ConnectionSettings s = settings(port);
    // With no database named, the admin connection can drop and create the stress database even
    // when it does not exist yet.
    s.database.clear();
    {
        // Scoped, so the admin connection is closed before connecting to the new database.
        Connection admin(s);
        run(admin, "DROP DATABASE IF EXISTS " + kBanco);
        run(admin, "CREATE DATABASE " + kBanco + " CHARACTER SET utf8mb4");
    }
    Connection c(settings(port));
    runSqlFile(c, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
    run(c, "INSERT INTO cadfunc VALUES (1, 'VENDEDOR', 'I')");
    // Product codes 1 to kProdutos come from the rows of seq_1_to_N, which lines them up with the
    // codes plano draws.
    run(c, QStringLiteral(
               "INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis, "
               "PerComissExt) SELECT seq, CONCAT('PRODUTO ', seq), %1, 6, 12.5, 2, 3 FROM seq_1_to_%2")
               .arg(kEstoqueInicial)
               .arg(kProdutos));
    for (int p = 0; p < procs; ++p) {
        for (int v = 0; v < saves; ++v) {
            const Plano pl = plano(p, v);
            run(c,
                QStringLiteral("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, vldesconto) "
                               "VALUES (%1, 'N', 9, 1, 1, 0)")
                    .arg(pl.numped));
            // Each order's items go in one multi-row INSERT with vlliq = punit × qt; for example,
            // 250 cents × 4 gives 10.00.
            QStringList valores;
            for (const ItemPlano &it : pl.itens)
                valores << QStringLiteral("(%1, 1, 9, %2, %3, %4, %5)")
                               .arg(pl.numped)
                               .arg(it.codprod)
                               .arg(it.qt)
                               .arg(centavos(it.punit), centavos(qint64(it.punit) * it.qt));
            run(c, "INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES " +
                       valores.join(','));
        }
    }
    return 0;
}

// One operator: opens each of its orders as the editor does, types the plan's
// quantities and saves. Prints one line per save, then its counters.
int worker(int proc, int saves, int port, const QString &ports)
{
    applyShopFormats();
    ConnectionSettings s = settings(port);
    // Every other node's port becomes a fail-over host; the worker's own port is skipped so it is
    // not listed twice.
    for (const QString &p : ports.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (p.toInt() != port)
            s.failoverHosts << QStringLiteral("127.0.0.1:") + p;
    Connection c(s);
    // These counters are summed over all saves and printed on the stats line, in the order check
    // reads them.
    int tentativas = 0, deadlocks = 0, esperas = 0, reexecucoes = 0, confirmadas = 0, reaberturas = 0;
    qint64 maiorEspera = 0;
    QElapsedTimer inicio;
    inicio.start();
    for (int v = 0; v < saves; ++v) {
        QElapsedTimer relogio;
        relogio.start();
        const Plano pl = plano(proc, v);
        // Typed quantity by product code, so the rows, loaded in the order's own item order, can
        // be matched to the plan.
        std::map<int, int> novo;
        for (const ItemPlano &it : pl.itens)
            novo[it.codprod] = it.novo;
        ProcessaCorte::Result r = ProcessaCorte::Result::AlreadyProcessed;
        // The printed outcome is decided by erro, not r: a non-Saved result fills it from the
        // processor's message, and an exception fills it from what().
        QString erro;
        // Built outside the try, so corte and its statistics survive a throw and are still added
        // up below.
        Query qryEu(c);
        ProcessaCorte corte(qryEu);
        try {
            Query itens(c);
            itens.setSQL(itensDoPedido(QString::number(pl.numped)));
            try {
                itens.open();
            } catch (const DatabaseError &e) {
                // The order was being opened when the server failed: the
                // operator, told so, opens it again.
                if (!e.connectionLost())
                    throw;
                ++reaberturas;
                std::printf("reopened %lld %lld %s\n", pl.numped, qint64(relogio.elapsed()),
                            qPrintable(e.message().simplified()));
                // The second open is not guarded: if the connection is lost again, the outer catch
                // reports the save as failed.
                itens.open();
            }
            MemTable tabela;
            tabela.load(itens);
            QVector<ItemRow> rows = tabela.rows();
            // at() throws if a loaded row's product is not in the plan, and the outer catch turns
            // that into a failed save.
            for (ItemRow &row : rows)
                row.qtVendida = novo.at(*row.codprod);
            r = corte.executar(rows, QString::number(pl.numped), QStringLiteral("STRESS"),
                               QString::number(proc));
            if (r != ProcessaCorte::Result::Saved)
                erro = corte.mensagem();
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        tentativas += corte.estatisticas().tentativas;
        deadlocks += corte.estatisticas().deadlocks;
        esperas += corte.estatisticas().esperas;
        reexecucoes += corte.estatisticas().reexecucoes;
        confirmadas += corte.estatisticas().confirmadaAntes;
        // Measures the longest time for one order, opening, any reopen and saving included.
        maiorEspera = std::max(maiorEspera, relogio.elapsed());
        if (erro.isEmpty())
            std::printf("saved %lld\n", pl.numped);
        else
            std::printf("failed %lld at %.1f s after %lld ms: %s\n", pl.numped, inicio.elapsed() / 1000.0,
                        qint64(relogio.elapsed()), qPrintable(erro.simplified()));
        // Flushed after every line, so a worker killed mid-run still leaves the saves it finished
        // in its result file.
        std::fflush(stdout);
    }
    std::printf("stats %d %d %d %d %d %d %d %d %lld\n", tentativas, deadlocks, esperas, c.reconnects(),
                reexecucoes, c.failovers(), confirmadas, reaberturas, maiorEspera);
    return 0;
}

// Reads every worker's result file, rebuilds from the plans what the database must hold given
// which orders were saved, then compares five queries against it exactly.
int check(int procs, int saves, const QString &dir, int port)
{
    std::set<qint64> salvos;
    int falhas = 0, tentativas = 0, deadlocks = 0, esperas = 0, reconexoes = 0, reexecucoes = 0, trocas = 0,
        confirmadas = 0, reaberturas = 0;
    qint64 maiorEspera = 0;
    for (int p = 0; p < procs; ++p) {
        QFile f(QStringLiteral("%1/worker_%2.txt").arg(dir).arg(p));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "sem resultado do operador %d\n", p);
            return 2;
        }
        QTextStream in(&f);
        int linhas = 0;
        while (!in.atEnd()) {
            // Only the first word picks the line type; "reopened" lines and anything else are
            // ignored.
            const QStringList w = in.readLine().split(' ');
            if (w.value(0) == "saved") {
                salvos.insert(w.value(1).toLongLong());
                ++linhas;
            } else if (w.value(0) == "failed") {
                ++falhas;
                ++linhas;
            } else if (w.value(0) == "stats") {
                tentativas += w.value(1).toInt();
                deadlocks += w.value(2).toInt();
                esperas += w.value(3).toInt();
                reconexoes += w.value(4).toInt();
                reexecucoes += w.value(5).toInt();
                trocas += w.value(6).toInt();
                confirmadas += w.value(7).toInt();
                reaberturas += w.value(8).toInt();
                maiorEspera = std::max(maiorEspera, w.value(9).toLongLong());
            }
        }
        // A worker that printed a different number of outcome lines than saves (for example, one
        // killed mid-run) counts as one more failure.
        if (linhas != saves) {
            std::fprintf(stderr, "operador %d terminou %d de %d gravações\n", p, linhas, saves);
            ++falhas;
        }
    }

    // What the saves that succeeded must have left, in ten-thousandths.
    std::map<int, qint64> estoque;
    // Kept as integers in ten-thousandths, so the comparison with CAST(qtestoque * 10000) is
    // exact.
    for (int i = 1; i <= kProdutos; ++i)
        estoque[i] = kEstoqueInicial * 10000;
    std::multiset<QString> rupturaEsperada, itensEsperados;
    std::map<qint64, QString> prontoEsperado;
    for (int p = 0; p < procs; ++p) {
        for (int v = 0; v < saves; ++v) {
            const Plano pl = plano(p, v);
            const bool salvo = salvos.count(pl.numped) > 0;
            bool resta = false;
            for (const ItemPlano &it : pl.itens) {
                // An unsaved order keeps its seeded quantities; a saved one has the typed ones.
                const int q = salvo ? it.novo : it.qt;
                // Only changed items move stock. Cutting 10 to 7 returns 3 units (+30000) and
                // records a ruptura of 3; raising 5 to 7 takes 2 units (−20000) and records none.
                if (salvo && it.novo != it.qt) {
                    estoque[it.codprod] += qint64(it.qt - it.novo) * 10000;
                    if (it.qt > it.novo)
                        rupturaEsperada.insert(
                            QStringLiteral("%1|%2|%3").arg(pl.numped).arg(it.codprod).arg(it.qt - it.novo));
                }
                // An item left at zero must be gone from pedidoitens; any other item must remain
                // with quantity q.
                if (q > 0) {
                    itensEsperados.insert(QStringLiteral("%1|%2|%3").arg(pl.numped).arg(it.codprod).arg(q));
                    resta = true;
                }
            }
            // Unsaved orders stay 'N' and saved ones with an item left become 'S'. A saved order
            // with every item cut gets no entry, so its header must be gone from pedido.
            if (!salvo)
                prontoEsperado[pl.numped] = "N";
            else if (resta)
                prontoEsperado[pl.numped] = "S";
        }
    }

    Connection c(settings(port));
    int erros = 0;
    // Returns the first column as a multiset, so row order does not matter but duplicates count.
    auto linhas = [&](const QString &sql) {
        std::multiset<QString> out;
        Query q(c);
        q.add(sql);
        q.open();
        for (; !q.eof(); q.next())
            out.insert(q.field(0).asString());
        return out;
    };
    // On a mismatch, prints how many values are missing and how many are extra, with the first of
    // each. set_difference on the sorted multisets counts duplicates.
    auto compara = [&](const char *nome, const std::multiset<QString> &esperado,
                       const std::multiset<QString> &lido) {
        if (esperado == lido) {
            std::printf("  %-10s exato (%zu linhas)\n", nome, lido.size());
            return;
        }
        ++erros;
        std::vector<QString> falta, sobra;
        std::set_difference(esperado.begin(), esperado.end(), lido.begin(), lido.end(),
                            std::back_inserter(falta));
        std::set_difference(lido.begin(), lido.end(), esperado.begin(), esperado.end(),
                            std::back_inserter(sobra));
        std::printf("  %-10s DIFERENTE: %zu faltam (%s), %zu sobram (%s)\n", nome, falta.size(),
                    falta.empty() ? "" : qPrintable(falta.front()), sobra.size(),
                    sobra.empty() ? "" : qPrintable(sobra.front()));
    };
    std::multiset<QString> estoqueEsperado, prontos;
    for (const auto &[prod, q] : estoque)
        estoqueEsperado.insert(QStringLiteral("%1|%2").arg(prod).arg(q));
    for (const auto &[numped, pronto] : prontoEsperado)
        prontos.insert(QStringLiteral("%1|%2").arg(numped).arg(pronto));

    compara("estoque", estoqueEsperado,
            linhas("SELECT CONCAT(codprod, '|', CAST(qtestoque * 10000 AS SIGNED)) FROM cadprod"));
    // The trailing-zero and dot trims make a decimal such as 3.000 read "3", matching the expected
    // strings built from integers.
    compara(
        "ruptura", rupturaEsperada,
        linhas("SELECT CONCAT(NumPed, '|', CodProd, '|', TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM Qt))) "
               "FROM ruptura"));
    compara(
        "itens", itensEsperados,
        linhas("SELECT CONCAT(numped, '|', codprod, '|', TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM qt))) "
               "FROM pedidoitens"));
    compara("Pronto", prontos, linhas("SELECT CONCAT(numped, '|', Pronto) FROM pedido"));
    // Every order header follows its remaining items.
    compara("totais", {},
            linhas("SELECT p.numped FROM pedido p JOIN (SELECT numped, SUM(vlliq) s FROM pedidoitens "
                   "GROUP BY numped) i ON i.numped = p.numped WHERE p.vltotal <> i.s"));

    // Attempts beyond one per save are the retries, so total is subtracted from tentativas.
    const int total = procs * saves;
    std::printf("gravações: %d feitas, %d falharam (de %d); deadlocks %d, esperas de bloqueio esgotadas %d, "
                "novas tentativas %d, reconexões %d\n",
                int(salvos.size()), falhas, total, deadlocks, esperas, tentativas - total, reconexoes);
    std::printf("fail-over: %d trocas de servidor, %d gravações refeitas inteiras em outro servidor (%d com "
                "COMMIT sem resposta já aplicado), %d pedidos abertos de novo; maior espera de um operador "
                "(abrir e gravar um pedido) %lld ms\n",
                trocas, reexecucoes, confirmadas, reaberturas, maiorEspera);
    std::printf("invariantes: %s\n", erros == 0 ? "todas exatas" : "DIFERENÇAS ENCONTRADAS");
    // Only the five comparisons decide the exit status; failed saves alone do not make it nonzero.
    return erros == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString cmd = a.value(1);
    // seed and check take their port from the environment, while worker gets its port as an
    // argument.
    const int port = qEnvironmentVariableIntValue("RAVELO_TEST_DB_PORT");
    try {
        if (cmd == "seed" && a.size() == 4)
            return seed(a[2].toInt(), a[3].toInt(), port);
        if (cmd == "worker" && (a.size() == 5 || a.size() == 6))
            return worker(a[2].toInt(), a[3].toInt(), a[4].toInt(), a.value(5));
        if (cmd == "check" && a.size() == 5)
            return check(a[2].toInt(), a[3].toInt(), a[4], port);
    } catch (const RaveloError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    std::fprintf(
        stderr,
        "uso: stress_corte seed PROCS SAVES | worker PROC SAVES PORT [PORTS] | check PROCS SAVES DIR\n");
    return 2;
}
