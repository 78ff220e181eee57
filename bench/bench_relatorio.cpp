// Times the stock shortage report of a 10,000-item order against a real server:
// the statement and the pages, then the preview up to its first painted screen,
// and prints the peak memory. With --tela the preview stays open (screenshots).
#include "db/connection.h"
#include "db/query.h"
#include "db/sqlfile.h"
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
using namespace ravelo::report;

namespace {

void run(Connection &c, const QString &sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
        std::exit(1);
    }
}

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
    for (const QString &a : args.mid(1))
        if (a.toInt() > 0)
            itens = a.toInt();

    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = qEnvironmentVariableIntValue("RAVELO_TEST_DB_PORT");
    s.password = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_DB_PASSWORD"));
    s.database = QString();
    {
        Connection admin(s);
        run(admin, "DROP DATABASE IF EXISTS ravelo_bench_rel");
        run(admin, "CREATE DATABASE ravelo_bench_rel CHARACTER SET utf8mb4");
    }
    s.database = QStringLiteral("ravelo_bench_rel");
    Connection conn(s);
    runSqlFile(conn, QStringLiteral(RAVELO_SOURCE_DIR "/db/schema.sql"));
    run(conn, QStringLiteral("INSERT INTO cadprod (codprod, descricao, qtestoque) SELECT seq, "
                             "CONCAT('PRODUTO ', seq, IF(MOD(seq, 997) = 0, ' FEIJÃO PRETO 1KG', ' ARROZ "
                             "TIPO 1')), MOD(seq, 7) "
                             "FROM seq_1_to_%1")
                  .arg(itens));
    run(conn, QStringLiteral("INSERT INTO pedidoitens (numped, codprod, qt) SELECT 900, seq, MOD(seq, 7) + 3 "
                             "FROM seq_1_to_%1")
                  .arg(itens));
    const long antes = picoKb();

    QElapsedTimer t;
    t.start();
    TRDprint rd;
    configuraRDprint4(rd);
    Query qryVer(conn);
    RelatorioSemEstoque(qryVer, rd, QStringLiteral("900"),
                        {QStringLiteral("900"), QStringLiteral("CLIENTE DE TESTE")});
    const double relatorio = t.nsecsElapsed() / 1e6;

    t.restart();
    TfrmVisualizador preview(rd.paginas(), rd.config(), MailSettings{});
    preview.resize(1280, 800);
    preview.show();
    // Paint what is on screen, as the first frame would.
    const QPixmap primeira = preview.area()->viewport()->grab();
    const double previa = t.nsecsElapsed() / 1e6;

    t.restart();
    preview.irParaPagina(int(rd.paginas().size()) - 1);
    const QPixmap ultima = preview.area()->viewport()->grab();
    const double salto = t.nsecsElapsed() / 1e6;

    std::printf("itens: %d, paginas: %lld\n", itens, static_cast<long long>(rd.paginas().size()));
    std::printf("relatorio (consulta + paginas): %.0f ms\n", relatorio);
    std::printf("previa ate a primeira tela: %.0f ms, salto para a ultima pagina: %.0f ms\n", previa, salto);
    std::printf("paginas pintadas: %lld de %lld\n", static_cast<long long>(preview.paginasPintadas()),
                static_cast<long long>(rd.paginas().size()));
    std::printf("memoria de pico: %ld MB (antes do relatorio: %ld MB)\n", picoKb() / 1024, antes / 1024);
    std::fflush(stdout);

    int rc = 0;
    if (tela) {
        preview.setWindowState(Qt::WindowMaximized);
        preview.irParaPagina(0);
        rc = preview.exec();
    }
    {
        Connection admin(s);
        run(admin, "DROP DATABASE ravelo_bench_rel");
    }
    return rc == QDialog::Accepted ? 0 : 0;
}
