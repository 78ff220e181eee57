// Times the main road against a real server: the pending-order list, loading an
// order's items and saving a cut of every item.
#include "app/pedidospendentes.h"
#include "core/formatsettings.h"
#include "benchdb.h"
#include "db/connection.h"
#include "db/query.h"
#include "login/session.h"
#include "ordercut/itemtable.h"
#include "ordercut/processacorte.h"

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
    // The last order number doubles as the order that gets every item: with 5000 orders and 200
    // items, order 5000 holds products 1 to 200.
    const int orders = 5000, items = 200;
    bench::BenchDatabase db(QStringLiteral("ravelo_bench"));
    Connection &conn = db.conn();
    // The pending-list search is handed a query over paramgerais, and every order points at seller
    // 1, so both are seeded before the orders.
    run(conn, "INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    run(conn, "INSERT INTO cadfunc VALUES (1, 'VENDEDOR', 'I')");
    run(conn, "INSERT INTO cadcliente (codcli, cliente, fantasia) SELECT seq, CONCAT('CLIENTE ', seq), 'F' "
              "FROM seq_1_to_100");
    run(conn, QStringLiteral("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis, "
                             "PerComissExt, percsll, perirpj, percofins, percdebpiscofins, percustoop, "
                             "vlcustooperacional, percdebicms, vldebicms) SELECT seq, CONCAT('PRODUTO ', seq), "
                             "100, 6, 12.5, 2, 3, 1.08, 1.2, 3, 0.65, 5, 0.4, 18, 2.25 FROM seq_1_to_%1")
                  .arg(items));
    // QString::arg leaves %% alone, so the modulo is written doubled and turned back into a single
    // % after the arguments are filled; seq 250 gets client 1 + 250 % 100 = 51.
    run(conn, QStringLiteral("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vltotal, "
                             "vldesconto, vlliquido) SELECT seq, 'N', 1 + seq %% 100, 1, seq, 'V', 100, 0, 100 "
                             "FROM seq_1_to_%1")
                  .arg(orders)
                  .replace("%%", "%"));
    // Every item lands on the last order, quantity 5 at 12.5, so loading that order returns all
    // 200 rows.
    run(conn, QStringLiteral("INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit, vlliq) "
                             "SELECT %1, 1, 1, seq, 5, 12.5, 62.5 FROM seq_1_to_%2")
                  .arg(orders)
                  .arg(items));
    applyShopFormats();

    Query qryParamentro(conn), qryLista(conn), qryVer(conn);
    qryParamentro.add("select * from paramgerais");
    // Only the search is timed; qryLista keeps its rows, and their count is printed at the end.
    const double list = millis([&] { PedidosPendentes::pesquisar(qryParamentro, qryLista); });

    MemTable table;
    // Timed together: building the item query for the order, opening it and copying its rows into
    // the in-memory table.
    const double load = millis([&] {
        for (const QString &line : itensDoPedido(QString::number(orders)))
            qryVer.add(line);
        qryVer.open();
        table.load(qryVer);
    });

    QVector<ItemRow> rows = table.rows();
    // A sold quantity of 3 against the 5 ordered gives every row a cut, so the save writes all 200
    // items.
    for (ItemRow &r : rows)
        r.qtVendida = 3;
    Query qryEu(conn);
    ProcessaCorte corte(qryEu);
    const double save = millis([&] { corte.executar(rows, QString::number(orders), "BENCH", "1"); });

    std::printf("list of %d pending orders: %.1f ms\n", qryLista.recordCount(), list);
    std::printf("load of an order with %d items: %.1f ms\n", table.rowCount(), load);
    // The per-item figure is the whole save divided by the item count; 400 ms over 200 items
    // prints 2.00 ms.
    std::printf("save of a cut of %d items: %.1f ms (%.2f ms per item)\n", items, save, save / items);
    return 0;
}
