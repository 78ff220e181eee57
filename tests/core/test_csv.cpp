/*
 * Checks celulaCsv, which turns a text into one CSV cell. Text starting with =, +, -, @, tab or
 * carriage return gets a leading apostrophe so a spreadsheet keeps it as text. Text holding ';', a
 * line break or a carriage return is wrapped in double quotes, with inner quotes doubled. Signs
 * later in the text, a leading blank and an existing leading apostrophe are left alone.
 */
#include "core/csv.h"

#include <gtest/gtest.h>

using ravelo::celulaCsv;

namespace {

struct Caso {
    const char *nome;
    QString texto, celula;
};

class CelulaCsvTest : public ::testing::TestWithParam<Caso> {};

TEST_P(CelulaCsvTest, KeepsTheTextAndNeverAFormula)
{
    EXPECT_EQ(celulaCsv(GetParam().texto), GetParam().celula);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CelulaCsvTest,
    ::testing::Values(Caso{"Plain", "FEIJÃO PRETO", "FEIJÃO PRETO"}, Caso{"Empty", "", ""},
                      Caso{"Formula", "=1+1", "'=1+1"},
                      Caso{"LinkWithSeparatorAndQuotes", "=HYPERLINK(\"http://x\";\"y\")",
                           "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
                      Caso{"Plus", "+55 11 5555", "'+55 11 5555"}, Caso{"Minus", "-5", "'-5"},
                      Caso{"At", "@SUM(A1)", "'@SUM(A1)"}, Caso{"Tab", "\t=1", "'\t=1"},
                      Caso{"CarriageReturn", "\r=1", "\"'\r=1\""},
                      Caso{"FormulaSignInside", "PARAFUSO 3/8 = 10MM", "PARAFUSO 3/8 = 10MM"},
                      Caso{"LeadingBlank", " =1", " =1"}, Caso{"Apostrophe", "'A", "'A"},
                      Caso{"Separator", "A;B", "\"A;B\""}, Caso{"LineBreak", "A\nB", "\"A\nB\""}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
