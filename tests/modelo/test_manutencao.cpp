/*
 * Tests database maintenance routines that set null cost and price columns of cadprod to zero and
 * rewrite unit codes in the product and invoice item tables. It also tests the helpers that give
 * query fields numeric display masks from a currency format. The maintenance tests record the SQL
 * sent through StatementLog, compare it with the expected statements, then run the routine again
 * and check that a snapshot of each table has not changed. The formatting tests open a query with
 * float, decimal, integer, text and null columns and check the display text under each mask.
 */
#include "modelo/manutencao.h"

#include "core/errors.h"
#include "db/statementlog.h"
#include "support/dbfixture.h"

namespace {

using namespace ravelo;
using namespace ravelo::modelo;

class ManutencaoTest : public test::DbTest {
protected:
    // The log is a global switch turned on by the tests, so it is turned off afterwards.
    void TearDown() override { StatementLog::setEnabled(false); }

    // Every row of a table as one text, to see that a second run changes nothing.
    static QString retrato(const QString &tabela, const QString &colunas)
    {
        return scalar(
                   QStringLiteral("select group_concat(concat_ws('|', %1) order by 1 separator ';') from %2")
                       .arg(colunas, tabela))
            .toString();
    }

    static QString und(const QString &tabela, int codigo)
    {
        // Only cadprod is keyed by codprod; both item tables use codnfitem. A null unit comes back
        // as the text NULL.
        const QString chave = tabela == "cadprod" ? "codprod" : "codnfitem";
        return scalar(QStringLiteral("select coalesce(und, 'NULL') from %1 where %2=%3")
                          .arg(tabela, chave)
                          .arg(codigo))
            .toString();
    }
};

// Nulls become the text null, so a null is told apart from a zero in the snapshot.
const QString kColunasCusto = "codprod, coalesce(vlmenorpreco,'null'), coalesce(pcusto,'null'), "
                              "coalesce(menorprvarejo,'null'), coalesce(prvarejo,'null'), "
                              "coalesce(percomissvarejo,'null')";

TEST_F(ManutencaoTest, ConsertaCustosZeraSoOsNulos)
{
    exec("insert into cadprod (codprod, vlmenorpreco, pcusto, menorprvarejo, prvarejo, percomissvarejo) "
         "values "
         "(1, 5, null, null, null, null),"
         "(2, 1.5, 2.25, -3, 4, 0.1234),"
         "(3, null, 7, null, 8, null)");
    StatementLog::clear();
    StatementLog::setEnabled(true);
    Query qryEu(conn());
    ConsertaCustos(qryEu);

    // Only nulls become zero; negative and nonzero values stay as they were.
    EXPECT_EQ(retrato("cadprod", kColunasCusto), "1|5.0000|0.0000|0.0000|0.0000|0.0000;"
                                                 "2|1.5000|2.2500|-3.0000|4.0000|0.1234;"
                                                 "3|0.0000|7.0000|0.0000|8.0000|0.0000");
    EXPECT_EQ(StatementLog::entries(),
              QStringList({"update cadprod set vlmenorpreco=0 where vlmenorpreco is null",
                           "update cadprod set pcusto=0 where pcusto is null",
                           "update cadprod set menorprvarejo=0 where menorprvarejo is null",
                           "update cadprod set prvarejo=0 where prvarejo is null",
                           "update cadprod set percomissvarejo=0 where percomissvarejo is null"}));

    const QString antes = retrato("cadprod", kColunasCusto);
    ConsertaCustos(qryEu);
    EXPECT_EQ(retrato("cadprod", kColunasCusto), antes);
    // The second run matches no rows.
    EXPECT_EQ(qryEu.rowsAffected(), 0);
}

TEST_F(ManutencaoTest, CorrigeUnidadeMedidaNasTresTabelas)
{
    // UND, PT and FR become UN and PCA becomes PC. UN, KG, CX, UNID and null are left alone.
    exec("insert into cadprod (codprod, und) values (1,'UND'),(2,'PT'),(3,'PCA'),(4,'FR'),(5,'KG'),(6,'CX'),"
         "(7,'UN'),(8,null),(9,'UNID')");
    exec("insert into nfsaidasitens (codnfitem, und) values (1,'PT'),(2,'UND'),(3,'KG'),(4,'FR')");
    exec("insert into nfentradasitens (codnfitem, und) values (1,'PCA'),(2,'CX'),(3,'PT'),(4,null)");
    StatementLog::clear();
    StatementLog::setEnabled(true);
    Query qryEu(conn());
    CorrigeUnidadeMedida(qryEu);

    struct Esperado {
        const char *tabela;
        int codigo;
        const char *und;
    } esperados[] = {
        {"cadprod", 1, "UN"},         {"cadprod", 2, "UN"},           {"cadprod", 3, "PC"},
        {"cadprod", 4, "UN"},         {"cadprod", 5, "KG"},           {"cadprod", 6, "CX"},
        {"cadprod", 7, "UN"},         {"cadprod", 8, "NULL"},         {"cadprod", 9, "UNID"},
        {"nfsaidasitens", 1, "UN"},   {"nfsaidasitens", 2, "UN"},     {"nfsaidasitens", 3, "KG"},
        {"nfsaidasitens", 4, "UN"},   {"nfentradasitens", 1, "PC"},   {"nfentradasitens", 2, "CX"},
        {"nfentradasitens", 3, "UN"}, {"nfentradasitens", 4, "NULL"},
    };
    for (const Esperado &e : esperados) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(e.tabela).arg(e.codigo).toStdString());
        EXPECT_EQ(und(e.tabela, e.codigo), e.und);
    }

    // Four statements per table, in this table order, each with a leading blank as sent.
    QStringList comandos;
    for (const char *tabela : {"cadprod", "nfsaidasitens", "nfentradasitens"}) {
        comandos << QStringLiteral(" update %1 set und='UN' where und='UND'").arg(tabela)
                 << QStringLiteral(" update %1 set und='UN' where und='PT'").arg(tabela)
                 << QStringLiteral(" update %1 set und='PC' where und='PCA'").arg(tabela)
                 << QStringLiteral(" update %1 set und='UN' where und='FR'").arg(tabela);
    }
    EXPECT_EQ(StatementLog::entries(), comandos);

    const QString antes = retrato("cadprod", "codprod, coalesce(und,'null')") + "/" +
                          retrato("nfsaidasitens", "codnfitem, coalesce(und,'null')") + "/" +
                          retrato("nfentradasitens", "codnfitem, coalesce(und,'null')");
    CorrigeUnidadeMedida(qryEu);
    EXPECT_EQ(retrato("cadprod", "codprod, coalesce(und,'null')") + "/" +
                  retrato("nfsaidasitens", "codnfitem, coalesce(und,'null')") + "/" +
                  retrato("nfentradasitens", "codnfitem, coalesce(und,'null')"),
              antes);
}

// Nothing wraps the statements: a failure keeps what ran before it.
TEST_F(ManutencaoTest, FalhaNoMeioMantemOQueJaRodou)
{
    exec("insert into cadprod (codprod, und) values (1,'UND')");
    exec("insert into nfsaidasitens (codnfitem, und) values (1,'PT')");
    // Renaming the third table makes its first statement fail after both other tables were
    // updated.
    exec("rename table nfentradasitens to nfentradasitens_fora");
    Query qryEu(conn());
    EXPECT_THROW(CorrigeUnidadeMedida(qryEu), DatabaseError);
    exec("rename table nfentradasitens_fora to nfentradasitens");
    EXPECT_EQ(und("cadprod", 1), "UN");
    EXPECT_EQ(und("nfsaidasitens", 1), "UN");
}

class FormataNumeroTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        applyShopFormats();
    }
    void TearDown() override { resetFormatSettings(); }

    static void abre(Query &q)
    {
        // Float, negative float and decimal columns that the masks apply to, next to integer, text
        // and null columns they must leave without a format.
        q.add("select 1234.4e0 as pos, -1234.4e0 as neg, cast(-1234.4 as decimal(18,4)) as dec4,");
        q.add("7 as inteiro, 'x' as texto, cast(null as double) as nulo");
        q.open();
    }
};

TEST_F(FormataNumeroTest, MascaraPorFormatoMoeda)
{
    struct Caso {
        const char *nome;
        void (*formata)(const QList<Query *> &, const QString &);
        const char *formatoMoeda;
        const char *pos;
        const char *neg;
    } casos[] = {
        {"QueryInteiro", FormataNumeroQuery, "", "1.234", "-1.234"},
        {"QueryMoeda", FormataNumeroQuery, "##,##0.00", "1.234,40", "-1.234,40"},
        {"QueryOutroTexto", FormataNumeroQuery, "##,##0.00 ", "1.234", "-1.234"},
        {"TableInteiro", FormataNumeroTable, "", "1234", "-1234"},
        {"TableMoeda", FormataNumeroTable, "##,##0.00", "1234,40", "-1234,40"},
        {"TableOutroTexto", FormataNumeroTable, "#,##0.00", "1234", "-1234"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Query a(conn());
        Query b(conn());
        abre(a);
        abre(b);
        c.formata({&a, &b}, c.formatoMoeda);
        for (Query *q : {&a, &b}) {
            EXPECT_EQ(q->fieldByName("pos").displayText(), c.pos);
            EXPECT_EQ(q->fieldByName("neg").displayText(), c.neg);
            // Decimal columns take the same mask.
            EXPECT_EQ(q->fieldByName("dec4").displayText(), c.neg);
            EXPECT_EQ(q->fieldByName("nulo").displayText(), "");
            EXPECT_EQ(q->displayFormatOf("inteiro"), "");
            EXPECT_EQ(q->displayFormatOf("texto"), "");
        }
    }
}

TEST_F(FormataNumeroTest, ConsultaFechadaFicaComOPadrao)
{
    Query fechada(conn());
    Query semCampos(conn());
    // A closed query, a query with no fields, a null entry and an empty list are all accepted
    // without error. The mask is not kept for later, so once opened the field shows the default
    // 1234,4.
    FormataNumeroQuery({&fechada, &semCampos, nullptr}, "##,##0.00");
    FormataNumeroTable({}, "");
    abre(fechada);
    EXPECT_EQ(fechada.displayFormatOf("pos"), "");
    EXPECT_EQ(fechada.fieldByName("pos").displayText(), "1234,4");
}

} // namespace
