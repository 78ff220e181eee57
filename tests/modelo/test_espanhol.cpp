#include "modelo/espanhol.h"

#include <gtest/gtest.h>

namespace {

using ravelo::modelo::TraduzirEspanhol;

struct CasoEspanhol {
    const char *nome;
    QString entrada;
    QString esperado;
};

void PrintTo(const CasoEspanhol &c, std::ostream *os)
{
    *os << c.nome;
}

class TraduzirEspanholTest : public ::testing::TestWithParam<CasoEspanhol> {};

TEST_P(TraduzirEspanholTest, Traduz)
{
    const CasoEspanhol &c = GetParam();
    EXPECT_EQ(TraduzirEspanhol(c.entrada), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TraduzirEspanholTest,
    ::testing::Values(CasoEspanhol{"UmMilhao", "Um Milhao de reais", "Un Millon de reais"},
                      CasoEspanhol{"DoisMilhoes", "Dois Milhões e trezentos mil reais",
                                   "Dos Millones y trescientos mil reais"},
                      // Accented capitals match the table's lower-case pattern.
                      CasoEspanhol{"MaiusculasAcentuadas", "MILHÕES", "Millones"},
                      // The first word has no row that matches at the start; row 40 rescans row 9's output.
                      CasoEspanhol{"VinteECinco", "vinte e cinco reais", "vinte y  Cinco reais"},
                      CasoEspanhol{"MilEOnze", "Mil e Onze reais", "Mil y once reais"},
                      // Rows without a leading blank also match the end of a longer word.
                      CasoEspanhol{"Dezoito", "dezoito reais", "Diez Ocho reais"},
                      CasoEspanhol{"HumMil", "Hum mil", "H Un mil"},
                      // Two occurrences share one blank: row 16 catches the second.
                      CasoEspanhol{"DezDez", " dez dez ", "Diez diez"},
                      CasoEspanhol{"CentoEVinte", "mil cento e vinte reais", "mil Ciento y veinte reais"},
                      // A replacement by the same word still brings it to the table's case.
                      CasoEspanhol{"SetentaMinusculo", "mil SETENTA reais", "mil setenta reais"},
                      CasoEspanhol{"PalavraNoFim", "cinco", "cinco"},
                      CasoEspanhol{"QuebraLF", "quatro\nsete", "quatro\r\nsete"},
                      CasoEspanhol{"QuebraCR", "quatro\rsete", "quatro\r\nsete"},
                      CasoEspanhol{"LinhaVaziaMantida", "dez\r\n\r\nonze", "dez\r\n\r\nonze"},
                      // The line break ends the line, so the word before it is not followed by a blank.
                      CasoEspanhol{"PalavraAntesDaQuebra", "Um\ndois reais", "Um\r\n Dos reais"},
                      CasoEspanhol{"AcentoForaDaTabela", "três reais", "três reais"},
                      CasoEspanhol{"CortaNoNulo",
                                   QStringLiteral("Um real") + QChar(0) + QStringLiteral("dez "), "Un real"},
                      CasoEspanhol{"AparaControles", "\t\x01 dois reais \x1f\r\n", "Dos reais"},
                      CasoEspanhol{"Vazio", "", ""}, CasoEspanhol{"SoBrancos", " \r\n\t ", ""}),
    [](const ::testing::TestParamInfo<CasoEspanhol> &info) { return std::string(info.param.nome); });

} // namespace
