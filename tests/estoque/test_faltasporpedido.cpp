#include "db/query.h"
#include "estoque/faltas.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"
#include "support/dbfixture.h"

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

// The server's count of short items per order follows the same rule as the
// editor: lines of a product share its stock in the grid's order.
class FaltasPorPedidoTest : public DbTest {};

TEST_F(FaltasPorPedidoTest, ServerCountAgreesWithTheEditorsRule)
{
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    exec("INSERT INTO cadcliente (codcli, cliente) VALUES (1, 'JOSÉ')");
    exec("INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES "
         "(1, 'CENTO E VINTE E DOIS', 122), (2, 'ZERO', 0), (3, 'NEGATIVO', -4), (4, 'FRACAO', 0.3), (5, "
         "'MUITO', 99)");
    exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido) VALUES "
         "(1, 'N', 1, 1, 1, 'V'), (2, 'N', 1, 1, 1, 'V'), (3, 'N', 1, 1, 1, 'V'), (4, 'N', 1, 1, 1, 'V'),"
         " (5, 'N', 1, 1, 1, 'V'), (6, 'N', 1, 1, 1, 'V')");
    const struct {
        qint64 numped;
        const char *itens; // codprod:qt, in the order entered
        int faltas;
    } cases[] = {
        {1, "1:20 1:20 1:20 1:20 1:20 1:20 1:20 1:20 1:20", 3}, // nine lines share 122
        {2, "1:122", 0},                                        // one line, exact
        {3, "2:1 2:0", 1},                                      // stock 0; a line asking 0 is not short
        {4, "3:1 5:1", 1},                                      // negative stock
        {5, "4:0.1 4:0.2 4:0.1", 1},                            // fractions add up exactly
        {6, "5:50 1:5 5:49 5:1", 1},                            // another product in between
    };
    int coditem = 0;
    for (const auto &c : cases)
        for (const QString &par : QString::fromLatin1(c.itens).split(' '))
            exec(QStringLiteral("INSERT INTO pedidoitens (coditem, numped, codcli, codprod, qt, punit) "
                                "VALUES (%1, %2, 1, %3, %4, 1)")
                     .arg(++coditem)
                     .arg(c.numped)
                     .arg(par.section(':', 0, 0), par.section(':', 1, 1)));
    const QHash<qint64, int> servidor = Faltas(conn()).porPedido();
    for (const auto &c : cases) {
        EXPECT_EQ(servidor.value(c.numped, 0), c.faltas) << c.numped;
        Query itens(conn());
        itens.setSQL(itensDoPedido(QString::number(c.numped)));
        itens.open();
        MemTable t;
        t.load(itens);
        EXPECT_EQ(itensEmFalta(t.rows()), c.faltas) << c.numped;
    }
}

} // namespace
