// Times the stock shortage report of a 10,000-item order against a real server:
// the statement and the pages, then the preview up to its first painted screen,
// and prints the peak memory. With --tela the preview stays open (screenshots).
#include "benchdb.h"
#include "db/connection.h"
#include "db/query.h"
#include "report/relatoriosemestoque.h"
#include "report/ui/visualizador.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <sys/resource.h>

using namespace ravelo;
using bench::millis;
using bench::run;
using namespace ravelo::report;

namespace {

// `ru_maxrss` is the process's peak resident size, which on Linux is in kilobytes, so the printout
// divides by 1024 for MB.
long picoKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool tela = args.contains(QStringLiteral("--tela"));
    int itens = 10000;
    // Any argument that parses as a positive integer sets the item count, and the last one wins;
    // "--tela" parses to 0 and is skipped, so "500 --tela" gives 500 items.
    for (const QString &a : args.mid(1))
        if (a.toInt() > 0)
            itens = a.toInt();

    // The database is dropped only when `db` goes out of scope at the end of `main`, after the
    // preview has closed.
    bench::BenchDatabase db(QStringLiteral("ravelo_bench_rel"));
    Connection &conn = db.conn();
    // Each product's stock is `MOD(seq, 7)`, from 0 to 6, and every 997th product gets the other
    // description.
    run(conn, QStringLiteral("INSERT INTO cadprod (codprod, descricao, qtestoque) SELECT seq, "
                             "CONCAT('PRODUTO ', seq, IF(MOD(seq, 997) = 0, ' FEIJÃO PRETO 1KG', ' ARROZ "
                             "TIPO 1')), MOD(seq, 7) "
                             "FROM seq_1_to_%1")
                  .arg(itens));
    // Order 900 asks `MOD(seq, 7) + 3` of each product, which is always 3 more than that product's
    // stock, so every line of the order is short.
    run(conn, QStringLiteral("INSERT INTO pedidoitens (numped, codprod, qt) SELECT 900, seq, MOD(seq, 7) + 3 "
                             "FROM seq_1_to_%1")
                  .arg(itens));
    // The peak is taken after the data load; since the peak never falls, the later reading shows
    // what the report and preview add on top.
    const long antes = picoKb();

    QElapsedTimer t;
    // This timing covers `RelatorioSemEstoque` alone: the query through `qryVer` and the pages
    // written into `rd`.
    t.start();
    TRDprint rd;
    configuraRDprint4(rd);
    Query qryVer(conn);
    RelatorioSemEstoque(qryVer, rd, QStringLiteral("900"),
                        {QStringLiteral("900"), QStringLiteral("CLIENTE DE TESTE")});
    const double relatorio = t.nsecsElapsed() / 1e6;

    t.restart();
    // The preview timing runs from building the window to grabbing its viewport, which is taken
    // here as the first painted screen.
    TfrmVisualizador preview(rd.paginas(), rd.config(), MailSettings{});
    preview.resize(1280, 800);
    preview.show();
    // Paint what is on screen, as the first frame would.
    const QPixmap primeira = preview.area()->viewport()->grab();
    const double previa = t.nsecsElapsed() / 1e6;

    t.restart();
    // The jump goes to the last index, `size() - 1`, and is timed up to the viewport grab.
    preview.irParaPagina(int(rd.paginas().size()) - 1);
    const QPixmap ultima = preview.area()->viewport()->grab();
    const double salto = t.nsecsElapsed() / 1e6;

    std::printf("itens: %d, paginas: %lld\n", itens, static_cast<long long>(rd.paginas().size()));
    std::printf("relatorio (consulta + paginas): %.0f ms\n", relatorio);
    std::printf("previa ate a primeira tela: %.0f ms, salto para a ultima pagina: %.0f ms\n", previa, salto);
    // The number of pages the preview painted is set against the total number of pages.
    std::printf("paginas pintadas: %lld de %lld\n", static_cast<long long>(preview.paginasPintadas()),
                static_cast<long long>(rd.paginas().size()));
    std::printf("memoria de pico: %ld MB (antes do relatorio: %ld MB)\n", picoKb() / 1024, antes / 1024);
    std::fflush(stdout);

    // With `--tela`, the window is maximised, returned to page 0 and run modally; `main` waits
    // there until the window is closed.
    if (tela) {
        preview.setWindowState(Qt::WindowMaximized);
        preview.irParaPagina(0);
        preview.exec();
    }
    return 0;
}
