/*
 * Tests the profit calculation in CalculaLucro and its batch form CadastrosLucro against a test
 * database. Each table case seeds product 7 in cadprod and, optionally, employee 3 in cadfunc. It
 * then runs both the single call and a batch that also asks for other codes, and compares all
 * eight figures of ResultadoLucro in raw money units. Other tests switch on StatementLog to pin
 * the exact SELECTs issued, and the error table pins which exception type and message text each
 * bad input gives. SetUp applies the shop's formats, and TearDown must undo them and the log,
 * because both outlive a test.
 */
#include "ordercut/calculalucro.h"

#include "core/errors.h"
#include "core/formatsettings.h"
#include "db/statementlog.h"
#include "support/dbfixture.h"

#include <optional>
#include <vector>

namespace {

using namespace ravelo;

// "6.5" -> 65000: expected values written as money, independent of the code under test.
std::int64_t R(const char *texto)
{
    const QString t = QString::fromLatin1(texto);
    // The sign is taken off first. Otherwise "-31.18" would give -31*10000 + 1800 = -308200
    // instead of -311800.
    const bool negativo = t.startsWith(u'-');
    const QStringList partes = t.mid(negativo ? 1 : 0).split(u'.');
    // The fraction is right-padded to four digits, so "6.5" gives 6*10000 + 5000 = 65000 and
    // "66.6667" gives 666667.
    const QString fracao = (partes.size() > 1 ? partes[1] : QString()).leftJustified(4, u'0');
    const std::int64_t raw = partes[0].toLongLong() * 10000 + fracao.toLongLong();
    return negativo ? -raw : raw;
}

// Every figure is a raw money value, in the order confere checks them.
struct Esperado {
    std::int64_t percomis, vlcomis, vlcusto, vlcustoreal, vllucro, perclucro, vllucroreal, perclucroreal;
};

// Each field is compared on its own and labelled, so a failure names the figure that differs.
void confere(const ResultadoLucro &r, const Esperado &e)
{
    EXPECT_EQ(r.percomis.raw(), e.percomis) << "percomis";
    EXPECT_EQ(r.vlcomis.raw(), e.vlcomis) << "vlcomis";
    EXPECT_EQ(r.vlcusto.raw(), e.vlcusto) << "vlcusto";
    EXPECT_EQ(r.vlcustoreal.raw(), e.vlcustoreal) << "vlcustoreal";
    EXPECT_EQ(r.vllucro.raw(), e.vllucro) << "vllucro";
    EXPECT_EQ(r.perclucro.raw(), e.perclucro) << "perclucro";
    EXPECT_EQ(r.vllucroreal.raw(), e.vllucroreal) << "vllucroreal";
    EXPECT_EQ(r.perclucroreal.raw(), e.perclucroreal) << "perclucroreal";
}

// The editor runs with a decimal comma, so prices and quantities arrive that way.
class CalculaLucroTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Shop formats come after the base setup, so "10,00" and "2,5" parse with a decimal comma.
        applyShopFormats();
    }
    void TearDown() override
    {
        // The statement log and the format settings are global, so they are reset here for the
        // next test.
        StatementLog::setEnabled(false);
        StatementLog::clear();
        resetFormatSettings();
    }

    static void limpa()
    {
        // Both tables are emptied so each loop case starts with no product and no employee.
        exec("delete from cadprod");
        exec("delete from cadfunc");
    }
    // Product 7 with the given columns set (SQL literals); every other column null.
    static void produto(const QString &colunas, const QString &valores)
    {
        // A comma is added only when columns are given, so empty arguments insert a row with just
        // codprod 7.
        exec(QStringLiteral("insert into cadprod (codprod%1) values (7%2)")
                 .arg(colunas.isEmpty() ? QString() : "," + colunas,
                      valores.isEmpty() ? QString() : "," + valores));
    }
    // Employee 3, or none at all.
    static void vendedor(const std::optional<QString> &tipo)
    {
        // With nullopt no row is written, giving a seller code that matches no employee.
        if (tipo)
            exec(QStringLiteral("insert into cadfunc (codfunc, nome, tipovendedor) values (3, 'Ana', '%1')")
                     .arg(*tipo));
    }
};

// tipovendedor chooses the rate. The shop expects "I" to use percomis, and anything else,
// including lowercase "i" or no employee, to use PerComissExt.
struct CasoLucro {
    const char *nome;
    std::optional<QString> tipovendedor;
    const char *percomis, *PerComissExt; // internal and external rates
    const char *colunas;                 // other columns of product 7
    const char *valores;
    const char *punit;
    const char *qt;
    Esperado esperado;
};

// clang-format off
const std::vector<CasoLucro> kCasos = {
    {"VendedorInterno", "I", "5", "3", "pcusto", "6", "10,00", "2",
     {R("5"), R("0.5"), R("6.5"), R("6"), R("7"), R("35"), R("8"), R("40")}},
    {"VendedorExterno", "E", "5", "3", "pcusto", "6", "10,00", "2",
     {R("3"), R("0.3"), R("6.3"), R("6"), R("7.4"), R("37"), R("8"), R("40")}},
    {"TipoMinusculoEhExterno", "i", "5", "3", "pcusto", "6", "10,00", "2",
     {R("3"), R("0.3"), R("6.3"), R("6"), R("7.4"), R("37"), R("8"), R("40")}},
    {"SemFuncionarioEhExterno", std::nullopt, "5", "3", "pcusto", "6", "10,00", "2",
     {R("3"), R("0.3"), R("6.3"), R("6"), R("7.4"), R("37"), R("8"), R("40")}},
    // The tax base is the competitor's price, not the unit price.
    {"IssSobrePrecoConcorrente", "I", "5", "3", "pcusto,prconcorrente,iss", "6,12,5", "10,00", "2",
     {R("5"), R("0.5"), R("7.1"), R("6"), R("5.8"), R("29"), R("8"), R("40")}},
    // Each tax on a base of 100 at its own rate, ICMS and operating cost as stored
    // whatever their percentages: 6 + 0.5 + (1+2+3+4+5+0.5) + 2.34 + 1.25.
    {"TodosOsCustosSomados", "I", "5", "3",
     "pcusto,prconcorrente,perinss,percsll,perirpj,percofins,percdebpiscofins,iss,"
     "percdebicms,vldebicms,percustoop,vlcustooperacional",
     "6,100,1,2,3,4,5,0.5,18,2.34,37,1.25", "10,00", "2",
     {R("5"), R("0.5"), R("25.59"), R("6"), R("-31.18"), R("-155.9"), R("8"), R("40")}},
    {"CustoOperacionalComoGravado", "I", "5", "3", "pcusto,percustoop,vlcustooperacional", "6,10,1.25", "10,00", "2",
     {R("5"), R("0.5"), R("7.75"), R("6"), R("4.5"), R("22.5"), R("8"), R("40")}},
    // 2.5% of 0.01 is 2.5 ten-thousandths: ties go to even, and 7.5 goes up to 8.
    {"EmpateParaParAbaixo", "I", "2.5", "3", "pcusto", "0", "0,01", "1",
     {R("2.5"), 2, 2, 0, 98, R("98"), 100, R("100")}},
    {"EmpateParaParAcima", "I", "7.5", "3", "pcusto", "0", "0,01", "1",
     {R("7.5"), 8, 8, 0, 92, R("92"), 100, R("100")}},
    // Percentages rounded once from extended precision; a fractional quantity.
    {"DizimaEQuantidadeFracionaria", "E", "5", "0", "pcusto", "1", "3,00", "2,5",
     {0, 0, R("1"), R("1"), R("5"), R("66.6667"), R("5"), R("66.6667")}},
};
// clang-format on

TEST_F(CalculaLucroTest, CasosCalculados)
{
    // Worked case VendedorInterno, with price 10, quantity 2, rate 5% and pcusto 6. Commission is
    // 0.5 per unit, so cost is 6.5. Profit is (10 - 6.5)*2 = 7, which is 35% of the price. Real
    // profit is (10 - 6)*2 = 8, or 40%. With ISS at 5% of the competitor's price 12, cost gains
    // 0.6, giving 7.1 and a profit of 5.8.
    for (const CasoLucro &c : kCasos) {
        SCOPED_TRACE(c.nome);
        // limpa runs on every pass because each case inserts the same product 7 and employee 3.
        limpa();
        vendedor(c.tipovendedor);
        // Both commission rates are always written; the case's own columns follow them.
        produto(QStringLiteral("percomis,PerComissExt,%1").arg(c.colunas),
                QStringLiteral("%1,%2,%3").arg(c.percomis, c.PerComissExt, c.valores));
        // In the tie cases the price is 0.01, or 100 raw. A 2.5% commission is 2.5 raw and rounds
        // to 2, while 7.5 rounds to 8. Profit is then 98 or 92 raw.
        confere(CalculaLucro(conn(), "7", c.punit, c.qt, "3"), c.esperado);
        // Read in bulk, with other codes beside: the same figures.
        const CadastrosLucro lote(conn(), {"7", "8", "P-7"}, {"3", "9"});
        confere(lote.calcula("7", c.punit, c.qt, "3"), c.esperado);
    }
}

TEST_F(CalculaLucroTest, LoteLeCadaTabelaUmaVez)
{
    produto("pcusto,percomis,PerComissExt", "6,5,3");
    vendedor("I");
    StatementLog::clear();
    StatementLog::setEnabled(true);
    // Codes are reduced to their digits and merged: "7", "P-7" and "0007" are all product 7. An
    // empty seller code becomes 0, and the repeated 3 is read once.
    const CadastrosLucro lote(conn(), {"7", "P-7", "0007", "12"}, {"3", "", "3"});
    // Exactly one SELECT per table, whatever the number of codes.
    EXPECT_EQ(StatementLog::entries(), QStringList({"select * from cadprod where codprod in (7,12)",
                                                    "select * from cadfunc where codfunc in (0,3)"}));
    EXPECT_EQ(lote.calcula("P-7", "10,00", "2", "3").percomis.raw(), R("5"));
    EXPECT_EQ(lote.calcula("7", "10,00", "2", "").percomis.raw(), R("3")); // no seller 0: external rate
    // A requested code with no row throws when asked for. The size check below shows calcula
    // issues no query of its own.
    EXPECT_THROW(lote.calcula("12", "10,00", "2", "3"), ConversionError);  // product not there
    EXPECT_EQ(StatementLog::entries().size(), 2);
}

TEST_F(CalculaLucroTest, ConsultasUsamSoOsDigitosDosCodigos)
{
    produto("pcusto,percomis,PerComissExt", "6,5,3");
    StatementLog::clear();
    StatementLog::setEnabled(true);
    // The single call also keeps only digits. An empty seller code reaches the query as eleven
    // zeros, finds no employee, and so falls back to the external rate of 3.
    const ResultadoLucro r = CalculaLucro(conn(), "P-7", "10,00", "2", "");
    EXPECT_EQ(StatementLog::entries(), QStringList({"select * from cadprod where codprod=7",
                                                    "select * from cadfunc where codfunc=00000000000"}));
    EXPECT_EQ(r.percomis.raw(), R("3"));
}

// Conversao expects ConversionError, and the other two expect a FloatError of the matching kind.
enum class Falha { Conversao, DivisaoPorZero, OperacaoInvalida };

struct CasoErro {
    const char *nome;
    const char *colunas; // empty: no product row
    const char *valores;
    const char *punit;
    const char *qt;
    Falha falha;
    // trecho is text the error message must contain.
    const char *trecho;
};

// Bad quantities, a null cost, a missing product and a percentage stored without its value all
// raise ConversionError. A zero price with a nonzero cost divides by zero, and a zero price with a
// zero cost (0/0) is an invalid operation.
const std::vector<CasoErro> kErros = {
    {"QuantidadeVazia", "pcusto", "6", "10,00", "", Falha::Conversao, "quantidade"},
    {"QuantidadeInvalida", "pcusto", "6", "10,00", "dois", Falha::Conversao, "'dois'"},
    {"QuantidadeComPontoSobVirgula", "pcusto", "6", "10,00", "2.5", Falha::Conversao, "'2.5'"},
    {"CustoNulo", "descricao", "'x'", "10,00", "2", Falha::Conversao, "pcusto"},
    {"ProdutoInexistente", "", "", "10,00", "2", Falha::Conversao, "não está cadastrado"},
    {"CustoOperacionalNulo", "pcusto,percustoop", "6,10", "10,00", "2", Falha::Conversao,
     "vlcustooperacional"},
    {"IcmsNulo", "pcusto,percdebicms", "6,18", "10,00", "2", Falha::Conversao, "vldebicms"},
    {"PrecoZero", "pcusto", "6", "0", "2", Falha::DivisaoPorZero, "preço unitário"},
    {"PrecoZeroECustoZero", "pcusto", "0", "0", "2", Falha::OperacaoInvalida, "preço unitário"},
};

TEST_F(CalculaLucroTest, ErrosInterrompemOCalculo)
{
    for (const CasoErro &c : kErros) {
        SCOPED_TRACE(c.nome);
        limpa();
        vendedor("I");
        if (*c.colunas)
            produto(c.colunas, c.valores);
        // Both paths must fail the same way. ADD_FAILURE catches a call that returns normally.
        for (const bool emLote : {false, true})
            try {
                if (emLote)
                    CadastrosLucro(conn(), {"7"}, {"3"}).calcula("7", c.punit, c.qt, "3");
                else
                    CalculaLucro(conn(), "7", c.punit, c.qt, "3");
                ADD_FAILURE() << "no error";
            } catch (const FloatError &e) {
                EXPECT_EQ(e.kind(), c.falha == Falha::DivisaoPorZero ? FloatError::Kind::DivideByZero
                                                                     : FloatError::Kind::InvalidOperation);
                // A FloatError must not arrive when a ConversionError was expected.
                EXPECT_NE(c.falha, Falha::Conversao);
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.message().toStdString();
            } catch (const ConversionError &e) {
                EXPECT_EQ(c.falha, Falha::Conversao);
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.message().toStdString();
            }
    }
}

// A schema of its own: columns are dropped here.
class CalculaLucroColunasTest : public CalculaLucroTest {};

TEST_F(CalculaLucroColunasTest, ComissaoIlegivelZeraMasColunaDeImpostoAusenteInterrompe)
{
    // Without tipovendedor the commission cannot be read and counts as 0. Cost stays at pcusto 6,
    // so profit is (10 - 6)*2 = 8, or 40%.
    exec("alter table cadfunc drop column tipovendedor");
    exec("insert into cadfunc (codfunc, nome) values (3, 'Ana')");
    produto("pcusto,percomis,PerComissExt", "6,5,3");
    confere(CalculaLucro(conn(), "7", "10,00", "2", "3"),
            {0, 0, R("6"), R("6"), R("8"), R("40"), R("8"), R("40")});

    // A missing tax column is not treated as zero: the call throws DatabaseError.
    exec("alter table cadprod drop column percsll");
    EXPECT_THROW(CalculaLucro(conn(), "7", "10,00", "2", "3"), DatabaseError);
}

} // namespace
