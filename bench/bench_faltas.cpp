// Times the pending list of 20,000 orders with the count of short items per
// order, and the shortfall across all of them, against a real server.
#include "app/faltas.h"
#include "app/pedidospendentes.h"
#include "benchdb.h"
#include "db/connection.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

using namespace ravelo;
using bench::millis;
using bench::run;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 20,000 orders of 10 items over 2,000 products; the printed item count is orders ×
    // itemsPerOrder = 200,000.
    const int orders = 20000, itemsPerOrder = 10, products = 2000;
    bench::BenchDatabase db(QStringLiteral("ravelo_bench_faltas"));
    Connection &conn = db.conn();
    run(conn, "INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    run(conn, "INSERT INTO cadfunc VALUES (1, 'VENDEDOR', 'I')");
    run(conn, "INSERT INTO cadcliente (codcli, cliente, fantasia) SELECT seq, CONCAT('CLIENTE ', seq), 'F' "
              "FROM seq_1_to_500");
    // Stock from -20 to 19 (seq MOD 40 minus 20, done signed) leaves many products short, so
    // FALTAS finds items to count.
    run(conn, QStringLiteral("INSERT INTO cadprod (codprod, descricao, qtestoque) SELECT seq, "
                             "CONCAT('PRODUTO ', seq), CAST(seq MOD 40 AS SIGNED) - 20 FROM seq_1_to_%1")
                  .arg(products));
    run(conn,
        QStringLiteral("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vltotal, "
                       "vldesconto, vlliquido) SELECT seq, 'N', 1 + seq MOD 500, 1, seq, 'V', 100, 0, 100 "
                       "FROM seq_1_to_%1")
            .arg(orders));
    run(conn, QStringLiteral(
                  "INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit) "
                  "SELECT o.seq, 1, 1, 1 + (o.seq * 7 + i.seq * 13) MOD %3, 1 + (o.seq + i.seq) MOD 20, 10 "
                  "FROM seq_1_to_%1 o, seq_1_to_%2 i")
                  .arg(orders)
                  .arg(itemsPerOrder)
                  .arg(products));
    // Statistics are refreshed so the timed reads run on plans fitted to the data just loaded.
    run(conn, "ANALYZE TABLE pedido, pedidoitens, cadprod, cadcliente");

    Query qryParamentro(conn), qryLista(conn);
    qryParamentro.add("select * from paramgerais");
    Faltas faltas(conn);
    // In each round the list, the per-order short count and the general shortfall are timed
    // separately. "Together" adds the list and the count, the wait for a window that shows both
    // one after the other.
    for (int round = 0; round < 3; ++round) {
        QHash<qint64, int> porPedido;
        QVector<Faltas::Produto> geral;
        const double list = millis([&] { PedidosPendentes::pesquisar(qryParamentro, qryLista); });
        const double count = millis([&] { porPedido = faltas.porPedido(); });
        const double all = millis([&] { geral = faltas.geral(); });
        std::printf("round %d: list of %d pending orders %.1f ms; FALTAS of %d orders with %d items %.1f ms "
                    "(together %.1f ms); shortfall across all orders (%d products) %.1f ms\n",
                    round + 1, qryLista.recordCount(), list, int(porPedido.size()), orders * itemsPerOrder,
                    count, list + count, int(geral.size()), all);
    }
    // As the list window does it: the list, then FALTAS on a connection of their own.
    FaltasEmSegundoPlano emSegundoPlano;
    // Filled by the prontas signal and cleared each round, so a result from an earlier round is
    // never taken for this round's.
    QHash<qint64, int> chegaram;
    QObject::connect(&emSegundoPlano, &FaltasEmSegundoPlano::prontas,
                     [&](const QHash<qint64, int> &f) { chegaram = f; });
    for (int round = 0; round < 3; ++round) {
        chegaram.clear();
        QElapsedTimer t;
        t.start();
        PedidosPendentes::pesquisar(qryParamentro, qryLista);
        // shown is read right after iniciar returns, so it covers the list and the start of the
        // background work, not FALTAS itself.
        emSegundoPlano.iniciar(conn.settings());
        const double shown = t.nsecsElapsed() / 1e6;
        // Waits up to 60 seconds. A timeout and an empty result are both treated as no arrival,
        // and the run ends with status 1.
        if (!emSegundoPlano.aguardar(60000) || chegaram.isEmpty()) {
            std::printf("round %d: FALTAS in the background did not arrive\n", round + 1);
            return 1;
        }
        // Measured from the same start as shown, so it includes the list as well.
        const double inPlace = t.nsecsElapsed() / 1e6;
        std::printf("round %d, background FALTAS: list shown after %.1f ms; FALTAS of %d orders in place after "
                    "%.1f ms\n",
                    round + 1, shown, int(chegaram.size()), inPlace);
    }
    return 0;
}
