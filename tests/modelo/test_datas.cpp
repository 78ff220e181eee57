/*
 * Tests the date and time helpers under the shop's formats. They cover shifting a TDateTime by
 * hours, minutes or days, moving it to the last day of its month, the span between two clock texts
 * and the count of weekdays between two date texts. Most cases are tables walked under
 * SCOPED_TRACE, so a failure names its row. DatasTest applies the shop formats before each test
 * and resets them after it, so no change leaks into other tests.
 */
#include "modelo/datas.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using namespace ravelo;
using namespace ravelo::modelo;

class DatasTest : public ::testing::Test {
protected:
    void SetUp() override { applyShopFormats(); }
    void TearDown() override { resetFormatSettings(); }
};

// Builds a local date-time at whole minutes, so seconds are always zero.
QDateTime dt(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

TEST_F(DatasTest, AdicionaMoveNoTempo)
{
    struct Caso {
        const char *nome;
        TDateTime (*funcao)(TDateTime, Extended);
        QDateTime de;
        Extended quanto;
        QDateTime esperado;
    } casos[] = {
        {"HoraPassaAMeiaNoite", AdicionaHora, dt(2024, 3, 10, 22), 3, dt(2024, 3, 11, 1)},
        {"MinutosNegativos", AdicionaMinuto, dt(2024, 3, 10, 12), -90, dt(2024, 3, 10, 10, 30)},
        {"MinutoAtravessaOMes", AdicionaMinuto, dt(2024, 2, 29, 23, 59), 1, dt(2024, 3, 1)},
        {"DiaComFracao", AdicionaDia, dt(2024, 1, 31, 6), 1.5, dt(2024, 2, 1, 18)},
        {"DiasNegativos", AdicionaDia, dt(2024, 3, 1), -1, dt(2024, 2, 29)},
        {"HorasNegativasAntesDe1899", AdicionaHora, dt(1900, 1, 1, 1), -26, dt(1899, 12, 30, 23)},
    };
    // DiaComFracao traces as 1.5 days = 36 hours, and 31 Jan 06:00 plus 36 h is 1 Feb 18:00. The
    // last row crosses back before 1900: 1 Jan 1900 01:00 minus 26 h gives 30 Dec 1899 23:00.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(qDateTimeOf(c.funcao(toDateTime(c.de), c.quanto)), c.esperado);
    }
}

TEST_F(DatasTest, UltimoDiaMes)
{
    struct Caso {
        const char *nome;
        QDateTime de;
        QDateTime esperado;
    } casos[] = {
        {"FevereiroBissexto", dt(2024, 2, 15), dt(2024, 2, 29)},
        {"FevereiroComum", dt(2023, 2, 15), dt(2023, 2, 28)},
        {"JaEhOUltimoComHora", dt(2024, 1, 31, 10, 30), dt(2024, 1, 31, 10, 30)},
        {"Dezembro", dt(2023, 12, 1), dt(2023, 12, 31)},
        {"Secular", dt(1900, 2, 10, 6), dt(1900, 2, 28, 6)},
        {"AntesDe1899MantemHora", dt(1800, 2, 15, 6), dt(1800, 2, 28, 6)},
        {"Ano9999", dt(9999, 12, 5, 23, 59), dt(9999, 12, 31, 23, 59)},
    };
    // A date already on the last day comes back with its time unchanged. February ends on the 28th
    // in 1800 and 1900, which are not leap years, and on the 29th in 2024.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(qDateTimeOf(UltimoDiaMes(toDateTime(c.de))), c.esperado);
    }
    // Values with no calendar date pass through: DBL_MAX and -DBL_MAX come back unchanged and NaN
    // stays NaN.
    EXPECT_EQ(UltimoDiaMes(DBL_MAX), DBL_MAX);
    EXPECT_EQ(UltimoDiaMes(-DBL_MAX), -DBL_MAX);
    EXPECT_TRUE(std::isnan(UltimoDiaMes(NAN)));
}

TEST_F(DatasTest, DifHora)
{
    struct Caso {
        const char *nome;
        const char *inicio;
        const char *fim;
        const char *esperado;
    } casos[] = {
        {"MesmoDia", "08:00:00", "17:30:00", "09:30:00"},
        {"Iguais", "10:00:00", "10:00:00", "00:00:00"},
        // Over midnight the span is counted up to 23:59:59.
        {"PassaMeiaNoite", "22:00:00", "02:00:00", "03:59:59"},
        {"PassaMeiaNoite2", "23:00:00", "01:00:00", "01:59:59"},
        // Text order decides: "9" sorts after "1".
        {"UmDigitoOrdenaComoTexto", "9:00:00", "10:00:00", "00:59:59"},
        // Same order as text but earlier as a time: the negative span shows its magnitude.
        {"FimAntesComoTempo", "10:00:00", "9:00:00", "01:00:00"},
        {"SemSegundos", "08:00", "08:30", "00:30:00"},
        {"Milissegundos", "08:00:00,500", "08:00:01", "00:00:00"},
    };
    // PassaMeiaNoite traces as 23:59:59 minus 22:00:00 = 01:59:59, plus 02:00:00 after midnight,
    // giving 03:59:59. Read the same way, "9:00:00" to "10:00:00" gives 14:59:59 plus 10:00:00 =
    // 24:59:59, shown as 00:59:59. Milissegundos shows that half a second drops to whole seconds.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(DifHora(c.inicio, c.fim), QString(c.esperado));
    }
}

TEST_F(DatasTest, DifHoraRecusaTextoQueNaoEhHora)
{
    // Each bad text is tried as the start and as the end, since both must be parsed. Hours past
    // 23, minutes past 59, another separator, a missing minute part and trailing text are all
    // refused.
    for (const char *texto : {"", "abc", "25:00:00", "08:60:00", "08h00", "08", "08:00:00x"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(DifHora(texto, "10:00:00"), ConversionError);
        EXPECT_THROW(DifHora("10:00:00", texto), ConversionError);
    }
    // The message quotes the rejected text exactly as it was given.
    try {
        DifHora("xx", "10:00:00");
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), "'xx' não é um horário válido");
    }
}

TEST(StrToTime, AmPm)
{
    // This is a plain TEST, not DatasTest, so it copies the current settings and sets ':' itself.
    // 12 AM maps to hour 0, lowercase pm is read, and hour 13 with PM is refused.
    FormatSettings fs = formatSettings();
    fs.timeSeparator = u':';
    EXPECT_EQ(strToTime("12:15 AM", fs), QTime(0, 15));
    EXPECT_EQ(strToTime("1:15:30 pm", fs), QTime(13, 15, 30));
    EXPECT_THROW(strToTime("13:00 PM", fs), ConversionError);
}

TEST_F(DatasTest, DifDateUtil)
{
    struct Caso {
        const char *nome;
        const char *ini;
        const char *fim;
        int esperado;
    } casos[] = {
        {"SegundaASexta", "01/01/2024", "05/01/2024", 4},
        {"SextaASegundaSeguinte", "05/01/2024", "15/01/2024", 6},
        {"MesmaData", "10/01/2024", "10/01/2024", 0},
        {"Invertidas", "15/01/2024", "05/01/2024", 0},
        {"SoFimDeSemana", "05/01/2024", "07/01/2024", 0},
        {"SabadoASegunda", "06/01/2024", "08/01/2024", 1},
        {"AnoBissextoInteiro", "01/01/2024", "31/12/2024", 261},
        {"TodoOCalendario", "01/01/0001", "31/12/9999", 2608614},
    };
    // The start date is not counted and the end date is, so Monday 1 to Friday 5 January counts
    // Tuesday to Friday, giving 4. 2024 has 262 weekdays, so the whole year from its first day
    // gives 261. Reversed dates give 0, not a negative count.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(DifDateUtil(c.ini, c.fim), c.esperado);
    }
}

// The week jump must agree with a plain day-by-day count for every start
// weekday and every span length around it.
TEST_F(DatasTest, DifDateUtilConfereComContagemDiaADia)
{
    const QDate base(2024, 1, 1);
    for (int inicio = 0; inicio < 7; ++inicio) {
        for (int dias = 0; dias < 40; ++dias) {
            const QDate a = base.addDays(inicio);
            const QDate b = a.addDays(dias);
            // The reference counts each day after a, up to and including b, whose Qt dayOfWeek is
            // 1 to 5 (Monday to Friday). Seven starts times 40 spans checks 280 pairs.
            int esperado = 0;
            for (QDate d = a.addDays(1); d <= b; d = d.addDays(1))
                esperado += d.dayOfWeek() <= 5;
            EXPECT_EQ(DifDateUtil(dateToStr(a), dateToStr(b)), esperado)
                << dateToStr(a).toStdString() << " " << dateToStr(b).toStdString();
        }
    }
}

TEST_F(DatasTest, DifDateUtilRecusaTextoQueNaoEhData)
{
    // "31/02/2024" is shaped like a date but does not exist, and "2024-01-01x" has trailing text.
    // Each bad text is checked in both positions.
    for (const char *texto : {"", "31/02/2024", "2024-01-01x", "abc"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(DifDateUtil(texto, "01/01/2024"), ConversionError);
        EXPECT_THROW(DifDateUtil("01/01/2024", texto), ConversionError);
    }
}

} // namespace
