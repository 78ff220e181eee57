/*
 * Exercises RelatorioSemEstoque against the test database. Each test inserts products into cadprod
 * and order items into pedidoitens, runs the report into a TRDprint set up by configuraRDprint4,
 * and then inspects the pages and texts left in rd. A row appears only for an item of the chosen
 * order whose ordered quantity is above its stock. The tests cover how rows spill onto new pages,
 * the columns and styles of header and rows, refusal of order numbers that are not plain digits,
 * and a database error that must leave no report open. achar and textosDaLinha look texts up by
 * line and anchor.
 */
#include "core/errors.h"
#include "db/query.h"
#include "report/relatoriosemestoque.h"
#include "support/dbfixture.h"

using namespace ravelo;
using namespace ravelo::report;
using ravelo::test::DbTest;

namespace {

// Returns the first text on the given line with the given anchor, or nullptr, so callers check it
// before use.
const Trecho *achar(const Pagina &p, int linha, int ancora)
{
    for (const Trecho &t : p.trechos)
        if (t.linha == linha && t.ancora == ancora)
            return &t;
    return nullptr;
}

// Texts of one line, in the order the page holds them.
QStringList textosDaLinha(const Pagina &p, int linha)
{
    QStringList out;
    for (const Trecho &t : p.trechos)
        if (t.linha == linha)
            out << t.texto;
    return out;
}

class RelatorioSemEstoqueTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The report is written into rd, which each test gets fresh as a member of the fixture.
        configuraRDprint4(rd);
    }

    // Order 500 with n items that each lack stock (ordered 5 against 2).
    void itensSemEstoque(int n)
    {
        // Codes start at 1001; each product has 2 in stock against 5 ordered, so every item is
        // short by 3.
        for (int i = 1; i <= n; ++i) {
            exec(QStringLiteral(
                     "INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (%1, 'PRODUTO %1', 2)")
                     .arg(1000 + i));
            exec(QStringLiteral("INSERT INTO pedidoitens (numped, codprod, qt) VALUES (500, %1, 5)")
                     .arg(1000 + i));
        }
    }

    void gera(const QString &numped,
              const PedidoAtual &atual = {QStringLiteral("500"), QStringLiteral("CLIENTE")})
    {
        // The current order shown in the list is passed apart from numped: the header prints atual
        // while the rows come from numped.
        Query qryVer(conn());
        RelatorioSemEstoque(qryVer, rd, numped, atual);
    }

    TRDprint rd;
};

// One pagination case: items inserted, pages expected, code-column rows on the last page, and the
// value of the shared linha after the report.
struct Paginacao {
    int itens;
    int paginas;
    int linhasNaUltima; // report rows on the last page
    int linhaDepois;
};

class PaginacaoTest : public RelatorioSemEstoqueTest, public ::testing::WithParamInterface<Paginacao> {};

TEST_P(PaginacaoTest, RowsFillLinesSixTo88AndTheTokenReadsThePageCount)
{
    const Paginacao c = GetParam();
    itensSemEstoque(c.itens);
    gera(QStringLiteral("500"));

    ASSERT_EQ(rd.paginas().size(), c.paginas);
    EXPECT_FALSE(rd.aberto());
    // linha ends on the next free line: 0 items leave it at 6 and 1 item at 7.
    EXPECT_EQ(linha, c.linhaDepois);
    const QString total = QString::number(c.paginas);
    for (int i = 0; i < c.paginas; ++i) {
        const Pagina &p = rd.paginas().at(i);
        const Trecho *pagina = achar(p, 1, 96);
        ASSERT_TRUE(pagina);
        // Every page's token shows the final total, so page 1 of a two-page report reads "PAGINA 1
        // de 2".
        EXPECT_EQ(pagina->texto, QStringLiteral("PAGINA %1 de %2").arg(i + 1).arg(total));
        // The token is right-aligned on column 96: its 13 characters start at column 84.
        EXPECT_EQ(pagina->coluna, 96 - pagina->texto.size() + 1);
        int linhas = 0;
        for (const Trecho &t : p.trechos) {
            EXPECT_GE(t.linha, 1);
            EXPECT_LE(t.linha, 88);
            if (t.linha >= 6 && t.ancora == 1)
                ++linhas;
        }
        if (i + 1 < c.paginas)
            EXPECT_EQ(linhas, 83) << "page " << i + 1;
        else
            EXPECT_EQ(linhas, c.linhasNaUltima);
    }
}

INSTANTIATE_TEST_SUITE_P(Linhas, PaginacaoTest,
                         ::testing::Values(Paginacao{0, 1, 0, 6}, Paginacao{1, 1, 1, 7},
                                           Paginacao{82, 1, 82, 88}, Paginacao{83, 2, 0, 6},
                                           Paginacao{84, 2, 1, 7}, Paginacao{166, 3, 0, 6}));

TEST_F(RelatorioSemEstoqueTest, ShortRowsShowOrderedStockAndShortfallAtTheirColumns)
{
    // Product 7 is short by 3, 8 has exactly what is ordered, 9 has more, and 10 is short by 3;
    // order 501 also asks for product 7.
    exec("INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (7, 'AÇÚCAR CRISTAL', 2), "
         "(8, 'IGUAL', 5), (9, 'SOBRA', 9), (10, 'FRAÇÃO', 1)");
    exec("INSERT INTO pedidoitens (numped, codprod, qt) VALUES (500, 7, 5), (500, 8, 5), (500, 9, 5), "
         "(500, 10, 4), (501, 7, 50)");
    gera(QStringLiteral("500"));

    ASSERT_EQ(rd.paginas().size(), 1);
    const Pagina &p = rd.paginas().first();
    QStringList linhas;
    for (int l = 6; l <= 8; ++l)
        linhas << textosDaLinha(p, l).join(QLatin1Char('|'));
    linhas.sort();
    // The equal and the covered items are absent; order 501 is not mixed in.
    EXPECT_EQ(linhas, (QStringList{QString(), QStringLiteral("10|FRACAO|4|1|3"),
                                   QStringLiteral("7|ACUCAR CRISTAL|5|2|3")}))
        << linhas.join(" / ").toStdString();

    // Whichever line it landed on, the row sits at the header's columns.
    for (int l = 6; l <= 7; ++l) {
        const Trecho *cod = achar(p, l, 1);
        ASSERT_TRUE(cod);
        EXPECT_EQ(cod->fonte, Fonte(comp15));
        EXPECT_EQ(achar(p, l, 10)->alinhamento, Alinhamento::Esquerda);
        for (int col : {70, 80, 90}) {
            const Trecho *t = achar(p, l, col);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->alinhamento, Alinhamento::Direita);
            // A right-aligned text ends on its anchor: column plus length minus one equals it.
            EXPECT_EQ(t->coluna + t->texto.size() - 1, col);
        }
    }
}

TEST_F(RelatorioSemEstoqueTest, HeaderShowsTheListsCurrentOrderWithoutAccents)
{
    itensSemEstoque(1);
    exec("INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (1, 'X', 0)");
    exec("INSERT INTO pedidoitens (numped, codprod, qt) VALUES (777, 1, 1)");
    gera(QStringLiteral("777"), {QStringLiteral("500"), QStringLiteral("JOSÉ DA CONCEIÇÃO")});

    const Pagina &p = rd.paginas().first();
    // Expected fields of one header text, listed in the order the first ten texts appear on the
    // page.
    struct Esperado {
        int linha, ancora;
        QString texto;
        Fonte fonte;
        Alinhamento alin;
        int coluna;
    };
    // Right-aligned texts start at anchor minus length plus one: "PEDIDO" on 70 starts at 65,
    // "ESTOQUE" on 80 at 74, "FALTA" on 90 at 86.
    const Esperado esperados[] = {
        {1, 46, "RELATORIO DE FALTA DE ESTOQUE", negrito | comp12, Alinhamento::Centro, 32},
        {2, 1, "PEDIDO.: 500", comp15, Alinhamento::Centro, 1},
        {3, 1, "CLIENTE: JOSE DA CONCEICAO", comp15, Alinhamento::Centro, 1},
        {1, 96, "PAGINA 1 de 1", comp20, Alinhamento::Direita, 84},
        {4, 1, "CODIGO", negrito | comp15, Alinhamento::Esquerda, 1},
        {4, 10, "DESCRICAO", negrito | comp15, Alinhamento::Esquerda, 10},
        {4, 70, "PEDIDO", negrito | comp15, Alinhamento::Direita, 65},
        {4, 80, "ESTOQUE", negrito | comp15, Alinhamento::Direita, 74},
        {4, 90, "FALTA", negrito | comp15, Alinhamento::Direita, 86},
        {5, 1, QString(96, '-'), 0, Alinhamento::Esquerda, 1},
    };
    ASSERT_GE(p.trechos.size(), std::size(esperados));
    for (size_t i = 0; i < std::size(esperados); ++i) {
        const Esperado &e = esperados[i];
        const Trecho &t = p.trechos.at(qsizetype(i));
        SCOPED_TRACE(e.texto.toStdString());
        // Trecho is built field by field in the order line, column, text, style, alignment,
        // anchor.
        EXPECT_EQ(t, (Trecho{e.linha, e.coluna, e.texto, e.fonte, e.alin, e.ancora}));
    }
    // The row is order 777's, not 500's.
    EXPECT_EQ(textosDaLinha(p, 6).join('|'), QStringLiteral("1|X|1|0|1"));
}

TEST_F(RelatorioSemEstoqueTest, OrderNumberOtherThanDigitsRunsNothing)
{
    Query qryVer(conn());
    // The query is given a statement beforehand; each refused number must throw RaveloError and
    // leave rd closed.
    qryVer.add("select 1");
    // Spaces, a sign, a comma, SQL text and a 19-digit number are all refused, so a string of
    // digits alone does not pass when it is that long.
    for (const char *bad : {"", " 500", "500 ", "5a", "500 or 1=1", "-1", "1,5", "1234567890123456789"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RelatorioSemEstoque(qryVer, rd, QString::fromLatin1(bad), {}), RaveloError);
        EXPECT_FALSE(rd.aberto());
    }
    // Element 3 of the generated SQL is the where clause, with the number placed as it is.
    EXPECT_EQ(sqlSemEstoque(QStringLiteral("1040")).at(3), QStringLiteral(" where pedidoitens.numped=1040"));
}

TEST_F(RelatorioSemEstoqueTest, DatabaseErrorStartsNoReport)
{
    // Renaming cadprod makes the report's query fail; the table is renamed back before the checks,
    // so a failed expectation does not leave it missing for later tests.
    exec("RENAME TABLE cadprod TO cadprod_fora");
    Query qryVer(conn());
    EXPECT_THROW(RelatorioSemEstoque(qryVer, rd, QStringLiteral("500"), {}), DatabaseError);
    exec("RENAME TABLE cadprod_fora TO cadprod");
    EXPECT_FALSE(rd.aberto());
    EXPECT_TRUE(rd.paginas().isEmpty());
}

} // namespace
