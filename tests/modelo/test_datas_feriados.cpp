/*
 * Tests DatafinalDiasUteis against the calendario table, where rows marked 'S' are holidays. Each
 * case clears the table, inserts its holidays through feriado, asks for the end date of a span of
 * working days and captures the second count the callback reports. Other tests check which marks
 * count, that the time of day and the open query survive, that a database error escapes before the
 * callback, and that extreme counts are refused.
 */
#include "modelo/datas.h"

#include "core/errors.h"
#include "db/statementlog.h"
#include "support/dbfixture.h"

#include <climits>
#include <optional>
#include <vector>

namespace {

using namespace ravelo;
using namespace ravelo::modelo;

class DatafinalDiasUteisTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        applyShopFormats();
    }
    void TearDown() override { resetFormatSettings(); }

    // The mark defaults to 'S', the only value the count query treats as a holiday.
    static void feriado(const QDate &d, const char *marca = "S")
    {
        exec(QStringLiteral("insert into calendario (data, feriado) values ('%1', '%2')")
                 .arg(d.toString(Qt::ISODate), QString::fromLatin1(marca)));
    }
};

// January 2024: Monday 8, Tuesday 9 ... Friday 12, Saturday 13, Sunday 14, Monday 15.
QDate jan(int dia)
{
    return QDate(2024, 1, dia);
}

TEST_F(DatafinalDiasUteisTest, DatasFinais)
{
    struct Caso {
        const char *nome;
        QDate inicio;
        int dias;
        std::vector<QDate> feriados;
        QDate esperado;
        int segunda;
    } casos[] = {
        {"SegundaMaisQuatro", jan(8), 4, {}, jan(12), 0},
        {"SextaMaisUm", jan(12), 1, {}, jan(15), 0},
        {"QuartaMaisTres", jan(10), 3, {}, jan(15), 0},
        {"QuintaMaisDez", jan(11), 10, {}, jan(25), 0},
        {"DomingoMaisUm", jan(14), 1, {}, jan(15), 0},
        {"SabadoMaisUm", jan(13), 1, {}, jan(16), 0},
        {"SabadoMaisZero", jan(13), 0, {}, jan(15), 0},
        {"FeriadoNaQuarta", jan(8), 4, {jan(10)}, jan(15), 0},
        {"FeriadoNaQuartaENaSegundaSeguinte", jan(8), 4, {jan(10), jan(15)}, jan(16), 0},
        {"FeriadoNoDiaDoInicio", jan(8), 4, {jan(8)}, jan(15), 0},
        {"FeriadoNoProprioFim", jan(8), 4, {jan(12)}, jan(15), 0},
        // The second count starts after E: a holiday on E is not counted twice.
        {"FeriadoNoFimENoDiaSeguinte", jan(8), 1, {jan(9), jan(10)}, jan(11), 1},
        // Holidays after E push the end date on by the second count.
        {"SegundaContagemSomada", jan(10), 1, {jan(11), jan(12)}, jan(15), 1},
    };
    // A weekend start never ends on a weekend: Saturday plus 0 gives Monday 15, Saturday plus 1
    // gives Tuesday 16 and Sunday plus 1 gives Monday 15. A holiday on the start day still moves
    // Monday plus 4 from Friday 12 to Monday 15.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from calendario");
        for (const QDate &d : c.feriados)
            feriado(d);
        Query qryEu(conn());
        // segunda stays empty if the callback is never called, and an empty optional never equals
        // 0, so every case requires the callback to run.
        std::optional<int> segunda;
        const TDateTime fim =
            DatafinalDiasUteis(qryEu, toDateTime(c.inicio), c.dias, [&](int n) { segunda = n; });
        EXPECT_EQ(dateOf(fim), c.esperado);
        EXPECT_EQ(segunda, c.segunda);
    }
}

TEST_F(DatafinalDiasUteisTest, DiaNaoMarcadoComoFeriadoNaoConta)
{
    feriado(jan(10), "N");
    // Marks other than 'S', null included, are plain working days, so Monday plus 4 still ends on
    // Friday 12.
    exec("insert into calendario (data, feriado) values ('2024-01-09', null)");
    Query qryEu(conn());
    EXPECT_EQ(dateOf(DatafinalDiasUteis(qryEu, toDateTime(jan(8)), 4)), jan(12));
}

TEST_F(DatafinalDiasUteisTest, MantemAHoraEDeixaAConsultaAberta)
{
    // The log is cleared and switched on only around the call, so the fixture's own statements are
    // not recorded.
    StatementLog::clear();
    StatementLog::setEnabled(true);
    Query qryEu(conn());
    const TDateTime fim = DatafinalDiasUteis(qryEu, toDateTime(jan(8), QTime(10, 30)), 4);
    StatementLog::setEnabled(false);

    EXPECT_EQ(qDateTimeOf(fim), QDateTime(jan(12), QTime(10, 30)));
    EXPECT_TRUE(qryEu.active());
    EXPECT_EQ(qryEu.fieldByName("qt").asInteger(), 0);
    const QString contagem =
        "select count(*) qt from calendario\nwhere data between :d1 and :d2\nand feriado='S'";
    // With no holidays, Monday plus 4 issues the same count statement three times and leaves the
    // query open on its last result, 0.
    EXPECT_EQ(StatementLog::entries(), QStringList({contagem, contagem, contagem}));
}

TEST_F(DatafinalDiasUteisTest, ErroDoBancoSobeSemAvisarASegundaContagem)
{
    // Renaming the table makes the count statement fail. EXPECT rather than ASSERT lets the rename
    // back run even when a check fails.
    exec("rename table calendario to calendario_fora");
    Query qryEu(conn());
    bool avisou = false;
    EXPECT_THROW(DatafinalDiasUteis(qryEu, toDateTime(jan(8)), 4, [&](int) { avisou = true; }),
                 DatabaseError);
    EXPECT_FALSE(avisou);
    exec("rename table calendario_fora to calendario");
}

TEST_F(DatafinalDiasUteisTest, ContagensExtremasRecusadasSemTravar)
{
    Query qryEu(conn());
    // Both ends of the int range must raise ConversionError, where a day-by-day walk over that
    // many days would never finish.
    EXPECT_THROW(DatafinalDiasUteis(qryEu, toDateTime(jan(8)), INT_MAX), ConversionError);
    EXPECT_THROW(DatafinalDiasUteis(qryEu, toDateTime(jan(8)), INT_MIN), ConversionError);
}

} // namespace
