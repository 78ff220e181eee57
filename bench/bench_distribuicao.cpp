// Times sharing the stock over 500 pending orders of 10 items among 2,000
// products (reading them and working out the proposal), then saving orders
// through the allocation (save plus re-check) against saving the same kind of
// orders one by one as the editor does, against a real server.
#include "benchdb.h"
#include "core/formatsettings.h"
#include "db/connection.h"
#include "db/query.h"
#include "estoque/distribuicao.h"
#include "ordercut/distribuicao.h"
#include "ordercut/processacorte.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace ravelo;
using bench::millis;
using bench::run;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 500 orders of 10 items over 2,000 products; the first 250 orders are saved through the
    // allocation, the other 250 the way the editor saves.
    const int orders = 500, itemsPerOrder = 10, products = 2000;
    bench::BenchDatabase db(QStringLiteral("ravelo_bench_distribuicao"));
    Connection &conn = db.conn();
    run(conn, "INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    run(conn, "INSERT INTO cadfunc VALUES (1, 'VENDEDOR', 'I')");
    run(conn, "INSERT INTO cadcliente (codcli, cliente, fantasia) SELECT seq, CONCAT('CLIENTE ', seq), 'F' "
              "FROM seq_1_to_100");
    // Stock is seq MOD 40 minus 20, so it runs from -20 to 19 and many products start short. The
    // CAST keeps the subtraction signed: seq 5 gives -15, seq 25 gives 5.
    run(conn,
        QStringLiteral("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis) "
                       "SELECT seq, CONCAT('PRODUTO ', seq), CAST(seq MOD 40 AS SIGNED) - 20, 6, 12.5, 2 FROM seq_1_to_%1")
            .arg(products));
    run(conn,
        QStringLiteral("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vltotal, "
                       "vldesconto, vlliquido) SELECT seq, 'N', 1 + seq MOD 100, 1, seq, 'V', 100, 0, 100 "
                       "FROM seq_1_to_%1")
            .arg(orders));
    // Each order takes ten products by a spreading formula and a quantity from 1 to 20, with vlliq
    // = 10 × qt. Order 1, item 1 gives product 1 + 20 MOD 2000 = 21, quantity 3 and vlliq 30.
    run(conn,
        QStringLiteral("INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                       "SELECT o.seq, 1, 1, 1 + (o.seq * 7 + i.seq * 13) MOD %3, 1 + (o.seq + i.seq) MOD 20, "
                       "10, 10 * (1 + (o.seq + i.seq) MOD 20) FROM seq_1_to_%1 o, seq_1_to_%2 i")
            .arg(orders)
            .arg(itemsPerOrder)
            .arg(products));
    // Refreshes the server's table statistics after the bulk inserts, so the timed reads run with
    // plans that fit the loaded data.
    run(conn, "ANALYZE TABLE pedido, pedidoitens, cadprod");
    applyShopFormats();

    // Builds the orders to distribute, from de to ate inclusive, each paired with the same client
    // name.
    const auto lista = [](int de, int ate) {
        QVector<QPair<qint64, QString>> l;
        for (int n = de; n <= ate; ++n)
            l.append({n, QStringLiteral("CLIENTE")});
        return l;
    };
    // Three rounds, each reading the orders afresh and working out a new proposal, so the spread
    // from run to run shows.
    for (int round = 1; round <= 3; ++round) {
        DistribuicaoLida lida;
        estoque::Proposta proposta;
        const double read = millis([&] { lida = carregarDistribuicao(conn, lista(1, orders)); });
        const double work =
            millis([&] { proposta = estoque::propor(paraDistribuir(lida.pedidos), {}, lida.acervos); });
        // A product counts as short when its falta() is above zero after the proposal.
        std::printf("round %d: proposal for %d orders x %d items over %d products: read %.1f ms + worked out "
                    "%.1f ms = %.1f ms (%d served entirely, %d products short)\n",
                    round, orders, itemsPerOrder, products, read, work, read + work,
                    proposta.atendidosPorInteiro,
                    int(std::count_if(proposta.produtos.begin(), proposta.produtos.end(),
                                      [](const auto &p) { return p.falta() > 0; })));
    }

    // The first half through the allocation, the second half as the editor saves.
    const int half = orders / 2;
    {
        // The proposal is made for the first half only, so the allocation saves orders 1 to 250.
        const auto lida = carregarDistribuicao(conn, lista(1, half));
        const auto proposta = estoque::propor(paraDistribuir(lida.pedidos), {}, lida.acervos);
        Query qry(conn);
        GravaDistribuicao grava(qry, lida, proposta, QStringLiteral("ANA"), QStringLiteral("7"));
        const double all = millis([&] {
            // gravarProximo saves one order per call and returns false once none is left, so the
            // loop needs no body.
            while (grava.gravarProximo()) {
            }
        });
        // Each order's outcome is tallied by situation: saved, changed or failed.
        std::printf("allocation: %d orders saved (%d changed, %d failed) in %.1f ms, %.2f ms per order\n",
                    grava.conta(GravaDistribuicao::Situacao::Gravado),
                    grava.conta(GravaDistribuicao::Situacao::Alterado),
                    grava.conta(GravaDistribuicao::Situacao::Falhou), all, all / half);
    }
    {
        const auto lida = carregarDistribuicao(conn, lista(half + 1, orders));
        const auto &pedidos = lida.pedidos;
        const auto proposta = estoque::propor(paraDistribuir(pedidos), {}, lida.acervos);
        Query qry(conn);
        // Used here only for linhasPropostas, which gives each order's proposed rows. It is never
        // asked to save.
        GravaDistribuicao linhas(qry, lida, proposta, QString(), QString());
        double all = 0;
        for (int i = 0; i < pedidos.size(); ++i) {
            // Building the rows and the ProcessaCorte stays outside the timer; only executar is
            // summed across the 250 orders.
            const QVector<ItemRow> rows = linhas.linhasPropostas(i);
            ProcessaCorte corte(qry);
            all += millis([&] {
                corte.executar(rows, QString::number(pedidos.at(i).numped), QStringLiteral("ANA"),
                               QStringLiteral("7"));
            });
        }
        std::printf("editor's save: %d orders in %.1f ms, %.2f ms per order\n", int(pedidos.size()), all,
                    all / pedidos.size());
    }
    return 0;
}
