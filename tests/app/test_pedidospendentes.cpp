/*
 * Tests PedidosPendentes against the test database: which orders the search lists, which columns a
 * listed row carries, how the two paramgerais flags decide whether listing is allowed, and what a
 * missing parameter row does. The fixture seeds one customer and one seller. It builds each order
 * from a listable template changed by one UPDATE. It runs pesquisar with a parameter query and a
 * list query that the caller owns.
 */
#include "app/pedidospendentes.h"
#include "db/query.h"
#include "support/dbfixture.h"

#include <QSet>

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

class PedidosPendentesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (1, 'CLIENTE UM', 'UM')");
        exec("INSERT INTO cadfunc (codfunc, nome) VALUES (1, 'VENDEDOR UM')");
    }

    // A listable order; each case changes one column.
    void order(int numped, const QString &overrides = {})
    {
        // Template: not ready, no invoice or cancel date, table order 10, no batch, type 'V', and
        // existing customer 1 and seller 1.
        exec(QStringLiteral("INSERT INTO pedido (numped, Pronto, dtpedido, codcli, codfunc, numpedtab, codtab, lote, "
                            "tipopedido, vltotal) VALUES (%1, 'N', '2026-12-01', 1, 1, 10, 0, NULL, 'V', 100)")
                 .arg(numped));
        // overrides is raw SQL placed after SET, so one case can set several columns or NULLs.
        if (!overrides.isEmpty())
            exec(QStringLiteral("UPDATE pedido SET %1 WHERE numped = %2").arg(overrides).arg(numped));
    }

    void params(const QString &orcamento, const QString &cortar)
    {
        // The old row is deleted first so the search sees exactly one parameter row.
        exec("DELETE FROM paramgerais");
        // Arguments are SQL literals with their quotes, so NULL and '' can be passed too.
        exec(QStringLiteral("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES (%1, %2)")
                 .arg(orcamento, cortar));
    }

    QList<qint64> listed()
    {
        Query qryParamentro(conn());
        qryParamentro.add("select * from paramgerais");
        Query qryLista(conn());
        // Each call expects the listing to be allowed; the list query is then read in full from
        // first to eof.
        EXPECT_EQ(PedidosPendentes::pesquisar(qryParamentro, qryLista), PedidosPendentes::Result::Listed);
        QList<qint64> out;
        for (qryLista.first(); !qryLista.eof(); qryLista.next())
            out << qryLista.fieldByName("numped").asInteger();
        return out;
    }
};

TEST_F(PedidosPendentesTest, EachExclusionRuleKeepsItsOrderOut)
{
    params("'N'", "'S'");
    order(1);                                       // listed
    order(2, "numpedtab = NULL, codtab = 3");       // listed: codtab alone
    order(3, "lote = 0");                           // listed: batch 0
    order(4, "codfunc = 99");                       // listed: seller missing
    order(10, "numpedtab = 0, codtab = 0");         // no table order
    order(11, "numpedtab = NULL, codtab = NULL");   // no table order (NULLs)
    order(12, "codcli = 77");                       // customer missing
    order(13, "lote = 5");                          // in a batch
    order(14, "Pronto = 'S'");                      // already cut
    order(15, "dtfatura = '2026-12-02'");           // invoiced
    order(16, "tipopedido = 'O'");                  // quotation
    order(17, "tipopedido = NULL");                 // no type: <> 'O' is not true
    order(18, "dtcancel = '2026-12-02'");           // cancelled

    // Order 4 names seller 99, which does not exist, yet it is listed. A missing customer (order
    // 12) drops the row.
    EXPECT_EQ(listed(), (QList<qint64>{4, 3, 2, 1})); // newest first
}

TEST_F(PedidosPendentesTest, RowCarriesTheColumnsAndAnEmptySellerWhenMissing)
{
    params("'N'", "'S'");
    order(5, "codfunc = 99, vldesconto = NULL");
    Query qryParamentro(conn());
    qryParamentro.add("select * from paramgerais");
    Query qryLista(conn());
    PedidosPendentes::pesquisar(qryParamentro, qryLista);
    ASSERT_EQ(qryLista.recordCount(), 1);
    // Names and their order are compared exactly, case included.
    EXPECT_EQ(qryLista.fieldNames(),
              (QStringList{"numped", "Pronto", "dtpedido", "HrPedido", "codcli", "cliente", "fantasia", "vltotal",
                           "vldesconto", "vlliquido", "cidade", "uf", "tel1", "nome"}));
    // Seller 99 is missing, so nome is NULL rather than the row being dropped.
    EXPECT_TRUE(qryLista.fieldByName("nome").isNull());
    EXPECT_EQ(qryLista.fieldByName("cliente").asString(), "CLIENTE UM");
    EXPECT_TRUE(qryLista.fieldByName("vldesconto").isNull());
}

// One paramgerais row and whether parametersAllow must accept it.
struct ParamCase {
    const char *name;
    const char *orcamento; // SQL literal
    const char *cortar;
    bool allowed;
};

class ParametrosTest : public DbTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(ParametrosTest, ExactCaseSensitiveFlags)
{
    const ParamCase &c = GetParam();
    exec("DELETE FROM paramgerais");
    exec(QStringLiteral("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES (%1, %2)")
             .arg(QLatin1String(c.orcamento), QLatin1String(c.cortar)));
    EXPECT_EQ(PedidosPendentes::parametersAllow(conn()), c.allowed);
}

// The cases show the rule. The first flag must not be exactly 'S': NULL, '' and lower-case 's' all
// allow. The second must be exactly 'S': NULL, '', 'N' and 's' all forbid.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParametrosTest,
    ::testing::Values(ParamCase{"Allowed", "'N'", "'S'", true}, ParamCase{"OrcamentoEmpty", "''", "'S'", true},
                      ParamCase{"OrcamentoNull", "NULL", "'S'", true},
                      ParamCase{"OrcamentoMarked", "'S'", "'S'", false},
                      ParamCase{"OrcamentoMarkedCortarOff", "'S'", "'N'", false},
                      ParamCase{"CortarOff", "'N'", "'N'", false}, ParamCase{"CortarEmpty", "'N'", "''", false},
                      ParamCase{"CortarNull", "'N'", "NULL", false},
                      ParamCase{"LowerCaseCortar", "'N'", "'s'", false},
                      ParamCase{"LowerCaseOrcamento", "'s'", "'S'", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PedidosPendentesTest, NoParameterRowStopsTheSearchAndKeepsThePreviousList)
{
    params("'N'", "'S'");
    order(1);
    Query qryParamentro(conn());
    qryParamentro.add("select * from paramgerais");
    Query qryLista(conn());
    // The same qryParamentro is reused; the second call must still see that its row was deleted.
    ASSERT_EQ(PedidosPendentes::pesquisar(qryParamentro, qryLista), PedidosPendentes::Result::Listed);

    exec("DELETE FROM paramgerais");
    order(2);
    // Without a parameter row the search returns ParametersForbid and leaves qryLista as it was,
    // so order 2 does not appear.
    EXPECT_EQ(PedidosPendentes::pesquisar(qryParamentro, qryLista), PedidosPendentes::Result::ParametersForbid);
    EXPECT_EQ(qryLista.recordCount(), 1); // untouched
}

} // namespace
