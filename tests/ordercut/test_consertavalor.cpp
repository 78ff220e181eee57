/*
 * Tests ConsertaValorDoPedido, which re-totals one order from its items. It first runs the
 * kAgregado query for the order number. If the items' vlliq sum is positive it writes an UPDATE of
 * pedido, otherwise it deletes the pedido row. StatementLog captures the exact SQL text, so the
 * spacing and number format of the generated statements are part of what is checked. SetUp adds
 * order 99, and TearDown checks it unchanged, so every test also proves only the given order is
 * touched.
 */
#include "ordercut/consertavalor.h"

#include "core/formatsettings.h"
#include "db/statementlog.h"
#include "support/dbfixture.h"

#include <vector>

namespace {

using namespace ravelo;

// The aggregate text is compared character for character with the log, with %1 standing for the
// order number. TotalLiquido is the vlliq sum minus the discount, and PERLUCRO is based on
// QT*(PUNIT-VLLUCRO).
const QString kAgregado =
    " SELECT sum(pedidoitens.qt),\n"
    " ifnull((pedido.vldesconto),0) Desconto,\n"
    " ifnull(sum(pedidoitens.vlliq),0) TotalReal,\n"
    " ifnull(sum(pedidoitens.vlliq),0) - (ifnull((pedido.vldesconto),0)) TotalLiquido    ,\n"
    " ifnull(SUM(pedidoitens.vlcusto),0) vlcusto,\n"
    " ifnull(SUM(pedidoitens.vlcomissao),0) vlcomissao,\n"
    " ifnull(SUM(pedidoitens.QT*(pedidoitens.PUNIT-pedidoitens.VLLUCRO)),0) VLPCUSTOVENDA,\n"
    " ifnull(round( (((SUM(pedidoitens.vlliq))-SUM(pedidoitens.QT*(pedidoitens.PUNIT-"
    "pedidoitens.VLLUCRO)))*100)/(SUM(pedidoitens.vlliq)),3),0) PERLUCRO,\n"
    " ifnull(SUM(pedidoitens.PCUSTO*pedidoitens.qt),0) VLPCUSTOVENDAREAL,\n"
    " IFNULL(SUM(pedidoitens.VLLUCROREAL)-pedido.vldesconto*100/SUM(pedidoitens.vlliq),0) "
    "PERLUCROREAL\n"
    " FROM pedidoitens,pedido\n"
    " where pedido.numped=pedidoitens.numped\n"
    " and pedido.numped=%1\n"
    " group by pedido.numped, pedido.vldesconto";

// The form's decimal comma is in force whenever orders are re-totalled.
class ConsertaValorTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        applyShopFormats();
        // A neighbour that must never be touched.
        exec("insert into pedido (numped, Pronto, vltotal) values (99, 'N', 1)");
        exec("insert into pedidoitens (numped, codprod, qt, punit, vlliq) values (99, 1, 1, 1, 1)");
    }
    void TearDown() override
    {
        StatementLog::setEnabled(false);
        StatementLog::clear();
        resetFormatSettings();
        // concat_ws joins the two columns. The stored total reads back with four decimals, hence
        // "1.0000".
        EXPECT_EQ(scalar("select concat_ws('|', Pronto, vltotal) from pedido where numped=99").toString(),
                  "N|1.0000");
    }

    static void registra()
    {
        // The log is cleared and then enabled, so the fixture's inserts stay out of it and only
        // the call under test is recorded.
        StatementLog::clear();
        StatementLog::setEnabled(true);
    }

    // Values are pasted into the SQL as literals, so they must use a decimal point whatever the
    // shop format.
    static void item(int numped, const QString &qt, const QString &punit, const QString &vlliq,
                     const QString &vlcusto, const QString &vlcomissao, const QString &vllucro,
                     const QString &pcusto)
    {
        exec(
            QStringLiteral("insert into pedidoitens (numped, codprod, qt, punit, vlliq, vlcusto, vlcomissao, "
                           "vllucro, pcusto) values (%1, 1, %2, %3, %4, %5, %6, %7, %8)")
                .arg(QString::number(numped), qt, punit, vlliq, vlcusto, vlcomissao, vllucro, pcusto));
    }

    static QString pedido(int numped, const QString &colunas)
    {
        // concat_ws skips NULL columns, so callers pick columns that hold values.
        return scalar(QStringLiteral("select concat_ws('|', %1) from pedido where numped=%2")
                          .arg(colunas)
                          .arg(numped))
            .toString();
    }
};

// Items 60 and 40 with a discount of 10; plain cost 2*20 + 1*20 = 60, sale cost
// 2*(30-10) + 1*(40-15) = 65.
TEST_F(ConsertaValorTest, RetotalizaOPedido)
{
    exec("insert into pedido (numped, Pronto, vldesconto, vltotal) values (1, 'N', 10, 555)");
    item(1, "2", "30", "60", "30", "3", "10", "20");
    item(1, "1", "40", "40", "20", "2", "15", "20");
    registra();

    // Totals are 60 + 40 = 100, less the discount 10 = 90 net. Sale-price profit is (100 -
    // 65)*100/100 = 35. Real profit is (90 - 60)/90*100 = 33.33.
    ConsertaValorDoPedido(conn(), "1");

    EXPECT_EQ(StatementLog::entries(),
              QStringList({kAgregado.arg("1"), "UPDATE pedido SET   \n"
                                               " vltotal=           100\n"
                                               ",vlliquido=         90\n"
                                               ",vlorigin=          90\n"
                                               ",vldesconto=        10\n"
                                               ",vlcusto=           50\n"
                                               ",vlcomissao=        5\n"
                                               ",PercComiss=        (5*100)/90\n"
                                               ",perlucro=          35\n"
                                               ",perlucroreal =     33.3333333333333\n"
                                               ",vlpcustovenda=     65\n"
                                               ",vlpcustovendareal= 60\n"
                                               " WHERE numped=      1"}));
    EXPECT_EQ(pedido(1, "Pronto, vltotal, vlliquido, vlorigin, vldesconto, vlcusto, vlcomissao, perlucro, "
                        "vlpcustovenda, vlpcustovendareal"),
              "N|100.0000|90.0000|90.0000|10.0000|50.0000|5.0000|35|65.0000|60.0000");
    EXPECT_NEAR(scalar("select PercComiss from pedido where numped=1").toDouble(), 5.5556, 0.00005);
    EXPECT_NEAR(scalar("select perlucroreal from pedido where numped=1").toDouble(), 33.3333333333333, 1e-12);
    // Re-totalling leaves the item rows in place.
    EXPECT_EQ(scalar("select count(*) from pedidoitens where numped=1").toInt(), 2);
}

// Fractions and a null discount: the decimal comma of the text forms never reaches the statement.
TEST_F(ConsertaValorTest, NumerosComPontoSobVirgulaDecimal)
{
    exec("insert into pedido (numped, Pronto, vldesconto) values (2, 'N', null)");
    item(2, "2.5", "493.8", "1234.5", "617.25", "61.725", "246.9", "246.9");
    registra();

    // Only the digits of the text are used, so "Pedido 2" addresses order 2.
    ConsertaValorDoPedido(conn(), "Pedido 2");

    ASSERT_EQ(StatementLog::entries().size(), 2);
    const QStringList linhas = StatementLog::entries().at(1).split('\n');
    // The numbers are written with a point and without trailing zeros even though the shop uses a
    // comma. A null discount becomes 0, and plain cost is 246.9*2.5 = 617.25.
    EXPECT_EQ(linhas.mid(1, 7), QStringList({" vltotal=           1234.5", ",vlliquido=         1234.5",
                                             ",vlorigin=          1234.5", ",vldesconto=        0",
                                             ",vlcusto=           617.25", ",vlcomissao=        61.725",
                                             ",PercComiss=        (61.725*100)/1234.5"}));
    // Computed as (1234.5 - 617.25)/1234.5*100 = 50.
    EXPECT_EQ(linhas.at(9), ",perlucroreal =     50");
    EXPECT_EQ(linhas.last(), " WHERE numped=      2");
    // PercComiss = 61.725*100/1234.5 = 5.
    EXPECT_EQ(pedido(2, "vltotal, vlliquido, vldesconto, vlpcustovendareal, perlucroreal, PercComiss"),
              "1234.5000|1234.5000|0.0000|617.2500|50|5");
}

// Items worth exactly the discount: the margins have no base and read 0.
TEST_F(ConsertaValorTest, TotalLiquidoZeroGravaMargensZero)
{
    exec("insert into pedido (numped, Pronto, vldesconto) values (3, 'N', 50)");
    item(3, "1", "50", "50", "20", "2.5", "25", "20");
    registra();

    // The net total is 50 - 50 = 0, but the vlliq sum of 50 is still positive, so the order is
    // updated rather than deleted. The margins are written as 0 instead of dividing by zero.
    ConsertaValorDoPedido(conn(), "3");

    const QStringList linhas = StatementLog::entries().value(1).split('\n');
    EXPECT_TRUE(linhas.contains(",perlucroreal =     0")) << linhas.join('\n').toStdString();
    EXPECT_EQ(pedido(3, "vltotal, vlliquido, vldesconto, PercComiss, perlucroreal"),
              "50.0000|0.0000|50.0000|0|0");
}

// perlucroreal from the fields' double values: read at 80 bits instead, each
// of these orders would get another 15th digit.
TEST_F(ConsertaValorTest, PerlucrorealLeOsCamposComoDouble)
{
    struct Caso {
        const char *liquido, *custo, *esperado;
    } casos[] = {
        {"27612.14", "844.2", "96.9426491391106"},   // 80-bit reading: ...105
        {"86621.24", "4566.25", "94.728486916142"},  // 80-bit reading: ...1421
        {"9935.35", "2444.3", "75.3979477320879"},   // 80-bit reading: ...088
        {"3676.44", "5732.52", "-55.9258413029997"}, // 80-bit reading: ...2996
        {"90", "60", "33.3333333333333"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.liquido);
        // Order 6 is rebuilt on each pass so a case never sees the previous case's items.
        exec("delete from pedido where numped=6");
        exec("delete from pedidoitens where numped=6");
        exec("insert into pedido (numped, Pronto, vldesconto) values (6, 'N', 0)");
        item(6, "1", c.liquido, c.liquido, "0", "0", "0", c.custo);
        registra();

        ConsertaValorDoPedido(conn(), "6");

        const QStringList linhas = StatementLog::entries().value(1).split('\n');
        EXPECT_EQ(linhas.value(9), QStringLiteral(",perlucroreal =     ") + c.esperado);
    }
}

struct CasoExclusao {
    const char *nome;
    std::vector<const char *> vlliq; // one item each
};

TEST_F(ConsertaValorTest, ApagaOPedidoSemValorPositivo)
{
    // With no items the join yields no rows. Sums of 0 or -5 + 3 = -2 are not positive. All three
    // lead to the delete.
    const std::vector<CasoExclusao> casos = {
        {"SemItens", {}},
        {"SomaZero", {"0", "0"}},
        {"SomaNegativa", {"-5", "3"}},
    };
    for (const CasoExclusao &c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from pedido where numped=5");
        exec("delete from pedidoitens where numped=5");
        exec("insert into pedido (numped, Pronto, vldesconto) values (5, 'N', 0)");
        for (const char *v : c.vlliq)
            item(5, "1", v, v, "0", "0", "0", "0");
        registra();

        ConsertaValorDoPedido(conn(), "5");

        EXPECT_EQ(StatementLog::entries(),
                  QStringList({kAgregado.arg("5"), "delete from pedido  \n WHERE numped=      5"}));
        EXPECT_EQ(scalar("select count(*) from pedido where numped=5").toInt(), 0);
        // Only the pedido row goes; the items remain.
        EXPECT_EQ(scalar("select count(*) from pedidoitens where numped=5").toInt(), int(c.vlliq.size()));
    }
}

} // namespace
