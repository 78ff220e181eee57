/*
 * Unit tests for the text and key helpers in ravelo::modelo. Each test feeds fixed inputs to one
 * helper and compares its output with a literal. One-argument string helpers share the expectEach
 * loop. Key filtering and number recognition run as parameterized suites whose case names become
 * test names. Helpers that take format settings get the shop's settings from shop(). The
 * PontoDecimal cases share the global beep counter, which each case resets before it presses its
 * key.
 */
#include "modelo/textohelpers.h"

#include "core/errors.h"
#include "core/money.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace ravelo;
using namespace ravelo::modelo;

namespace {

// Returns the shop's settings (decimal comma) by value, so a test cannot change what the next call
// hands out.
FormatSettings shop() { return shopFormatSettings(); }

// Both strings go through QString::fromUtf8, so cases can hold non-ASCII input such as
// Arabic-Indic or full-width digits.
struct TextCase {
    const char *input;
    const char *expected;
};

// Uses EXPECT rather than ASSERT, so a whole table is checked even after a mismatch, and each
// failure prints the input that caused it.
void expectEach(QString (*fn)(const QString &), std::initializer_list<TextCase> cases)
{
    for (const TextCase &c : cases)
        EXPECT_EQ(fn(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input: \"" << c.input << '"';
}

TEST(TextoHelpers, SoNumerosKeepsAsciiDigitsOrGivesElevenZeros)
{
    // Only ASCII 0-9 survive, and separators and signs are dropped. When no digit remains the
    // result is eleven zeros, so "abc" and "" both give "00000000000" while "0" stays "0".
    expectEach(SoNumeros, {{"", "00000000000"},
                           {"abc", "00000000000"},
                           {"-12,5", "125"},
                           {"0", "0"},
                           {"123.456.789-09", "12345678909"},
                           {" 4 2 ", "42"},
                           {"\u0661\u0662", "00000000000"}, // Arabic-Indic digits do not count
                           {"\uFF11", "00000000000"}});     // nor full-width ones
}

TEST(TextoHelpers, CharacterRemovalAndReplacement)
{
    // Every comma becomes a point and existing points stay, so "1.234,56" ends with two points.
    expectEach(TrocaVirgula, {{"1.234,56", "1.234.56"}, {"", ""}, {",,", ".."}, {"12", "12"}});
    expectEach(RetiraPonto, {{"1.234,56", "1234,56"}, {"...", ""}, {"", ""}});
    // Every ampersand goes, doubled ones included, so "&&" yields an empty string rather than a
    // literal "&".
    expectEach(RetiraMarcas,
               {{"&Salvar", "Salvar"}, {"A&B&C", "ABC"}, {"&&", ""}, {"Sem marca", "Sem marca"}});
}

TEST(TextoHelpers, Lpad)
{
    // The cases show lpad appending the filler on the right. "abc" padded to 5 with "0" gives
    // "abc00". A longer string is cut to tamano ("abcdef", 3 gives "abc"). A multi-character
    // filler is added whole, so "abc", 5, "xy" overshoots to "abcxyxy". An empty filler leaves the
    // text as is, and a zero or negative tamano gives "".
    const struct {
        const char *str;
        qint32 tamano;
        const char *caracter;
        const char *expected;
    } cases[] = {
        {"abc", 5, "0", "abc00"}, {"abcdef", 3, "x", "abc"}, {"abc", 5, "xy", "abcxyxy"}, {"abc", 0, "x", ""},
        {"abc", -2, "x", ""},     {"abc", 3, "x", "abc"},    {"abc", 5, "", "abc"},       {"", 0, "x", ""},
        {"", -1, "x", ""},        {"", 2, " ", "  "},
    };
    // The case's fields are streamed on failure because the table has no names.
    for (const auto &c : cases)
        EXPECT_EQ(lpad(QString::fromUtf8(c.str), c.tamano, QString::fromUtf8(c.caracter)), c.expected)
            << c.str << " " << c.tamano << " " << c.caracter;
}

TEST(TextoHelpers, MySqlDate)
{
    // The input is day/month/year, and the output is the year, month and day digits run together:
    // "05/03/2024" gives "20240305".
    EXPECT_EQ(MySqlDate(QStringLiteral("05/03/2024"), shop()), "20240305");
    EXPECT_EQ(MySqlDate(QStringLiteral("31/12/2023"), shop()), "20231231");
    // The year is written as a plain number, so year 999 yields a seven-digit result.
    EXPECT_EQ(MySqlDate(QStringLiteral("01/01/0999"), shop()), "9990101"); // the year is not padded
    // Text in any other layout, and empty text, throws ConversionError instead of returning a
    // value.
    EXPECT_THROW(MySqlDate(QStringLiteral("2024-03-05"), shop()), ConversionError);
    EXPECT_THROW(MySqlDate(QString(), shop()), ConversionError);
}

// PontoDecimal takes a plain function pointer, which cannot capture state, so beeps are counted in
// this global through countBeep.
int g_beeps = 0;
void countBeep()
{
    ++g_beeps;
}

// expected is the key after filtering, and 0 means the key was swallowed. beeps is how many times
// the callback must fire. name becomes the test name.
struct KeyCase {
    const char *name;
    char16_t key;
    const char *value;
    char16_t expected;
    int beeps;
};

class PontoDecimalTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PontoDecimalTest, FiltersKey)
{
    const KeyCase &c = GetParam();
    g_beeps = 0;
    QChar key(c.key);
    // PontoDecimal rewrites key in place and may call countBeep. The box text in value decides
    // whether a separator is still allowed.
    PontoDecimal(key, QString::fromUtf8(c.value), &countBeep);
    EXPECT_EQ(key.unicode(), c.expected);
    EXPECT_EQ(g_beeps, c.beeps);
}

// A point is turned into a comma. A separator typed when the box already holds a comma is
// swallowed with two beeps. A point already in the box does not count as a separator. Letters,
// minus, Enter (13), Ctrl+V (22), the null key and non-ASCII digits are swallowed with one beep.
// Backspace (8) and bell (7) pass untouched and silent.
INSTANTIATE_TEST_SUITE_P(Keys, PontoDecimalTest,
                         ::testing::Values(KeyCase{"PointBecomesComma", u'.', "12", u',', 0},
                                           KeyCase{"CommaOnEmptyBox", u',', "", u',', 0},
                                           KeyCase{"SecondCommaBeepsTwice", u',', "1,5", 0, 2},
                                           KeyCase{"SecondPointBeepsTwice", u'.', "1,5", 0, 2},
                                           KeyCase{"PointInBoxDoesNotCount", u',', "1.5", u',', 0},
                                           KeyCase{"DigitAfterComma", u'7', "1,5", u'7', 0},
                                           KeyCase{"Letter", u'a', "", 0, 1},
                                           KeyCase{"Minus", u'-', "", 0, 1}, KeyCase{"Enter", 13, "1", 0, 1},
                                           KeyCase{"CtrlV", 22, "1", 0, 1},
                                           KeyCase{"Backspace", 8, "1,5", 8, 0}, KeyCase{"Bell", 7, "", 7, 0},
                                           KeyCase{"NullKey", 0, "", 0, 1},
                                           KeyCase{"ArabicDigit", u'\u0661', "", 0, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TextoHelpers, PontoInteiroPassesDigitsAndBackspaceOnly)
{
    g_beeps = 0;
    const struct {
        char16_t key;
        char16_t expected;
    } cases[] = {{u',', 0}, {u'-', 0}, {u'.', 0}, {u'7', u'7'}, {u'0', u'0'},
                 {8, 8},    {7, 0},    {13, 0},   {u'x', 0}};
    for (const auto &c : cases) {
        QChar key(c.key);
        PontoInteiro(key, QStringLiteral("12"));
        EXPECT_EQ(key.unicode(), c.expected) << int(c.key);
    }
}

TEST(TextoHelpers, RemoveZerosStripsOnlyTheFront)
{
    // Whitespace is trimmed at both ends, tab and CR/LF included. Leading zeros are dropped, and
    // so are spaces among them ("0 0 1" gives "1"), but a lone zero stays ("000" gives "0").
    // Stripping stops at the first other character: "-007" is unchanged, "0,50" loses only its
    // zero, and inner spaces after a digit stay ("1 2").
    expectEach(RemoveZeros, {{"", ""},
                             {"   ", ""},
                             {"0", "0"},
                             {" 0012 ", "12"},
                             {"0 0 1", "1"},
                             {"1200", "1200"},
                             {"-007", "-007"},
                             {"0,50", ",50"},
                             {"000", "0"},
                             {"\t05\r\n", "5"},
                             {"00 ", "0"},
                             {"1 2", "1 2"}});
}

TEST(TextoHelpers, RetiraAcentuacaoMapsTheWholeTable)
{
    // Symbols such as "&" become spaces rather than vanishing, so "Ação & Opção" keeps three
    // spaces between the words.
    expectEach(RetiraAcentuacao, {{"Ação & Opção", "Acao   Opcao"}, {"", ""}});

    const QString accented =
        QString::fromUtf8("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜàáâãäçèéêëìíîïñòóôõöùúûü#&'<>|§ªº¹²³´");
    const QString plain = QStringLiteral("AAAAACEEEEIIIINOOOOOUUUUaaaaaceeeeiiiinooooouuuu             ");
    // Checks that the UTF-8 literal decoded into 61 characters, so the two strings line up one for
    // one.
    ASSERT_EQ(accented.size(), 61);
    EXPECT_EQ(RetiraAcentuacao(accented), plain);

    // Letters and symbols outside the table, such as Å, ß, ×, ~ and °, come back unchanged.
    const QString untouched = QString::fromUtf8("ÅåÆæØøÝýÿß\";×÷ÐðÞþ~^`¨°µ¶AZaz09 ");
    EXPECT_EQ(RetiraAcentuacao(untouched), untouched);
}

// The tuple holds the case name, the value to test and whether ENumero should accept it.
class ENumeroTest : public ::testing::TestWithParam<std::tuple<const char *, QVariant, bool>> {};

TEST_P(ENumeroTest, ReadsAsMoneyNumber)
{
    EXPECT_EQ(ENumero(std::get<1>(GetParam()), shop()), std::get<2>(GetParam()));
}

// Null and invalid variants and empty text are rejected. Text must use the decimal comma, so "1.5"
// and grouped "1.234,56" fail while "1,5" passes. Range is checked for text and doubles alike:
// 922337203685477 passes, but 10^15 and -9.3E14 fail. Ints, long longs, doubles and Currency
// values pass, and a QDate fails.
INSTANTIATE_TEST_SUITE_P(
    Values, ENumeroTest,
    ::testing::Values(std::make_tuple("Invalid", QVariant(), false),
                      std::make_tuple("NullDouble", QVariant(QMetaType::fromType<double>()), false),
                      std::make_tuple("NullText", QVariant(QMetaType::fromType<QString>()), false),
                      std::make_tuple("EmptyText", QVariant(QString()), false),
                      std::make_tuple("CommaText", QVariant(QStringLiteral("1,5")), true),
                      std::make_tuple("NegativeText", QVariant(QStringLiteral("-3")), true),
                      std::make_tuple("PointText", QVariant(QStringLiteral("1.5")), false),
                      std::make_tuple("GroupedText", QVariant(QStringLiteral("1.234,56")), false),
                      std::make_tuple("Letters", QVariant(QStringLiteral("abc")), false),
                      std::make_tuple("TenToFifteen", QVariant(QStringLiteral("1000000000000000")), false),
                      std::make_tuple("LargestFitting", QVariant(QStringLiteral("922337203685477")), true),
                      std::make_tuple("NegativeTooLarge", QVariant(QStringLiteral("-9,3E14")), false),
                      std::make_tuple("Integer", QVariant(5), true),
                      std::make_tuple("LongLong", QVariant(qlonglong(-42)), true),
                      std::make_tuple("Double", QVariant(2.5), true),
                      std::make_tuple("DoubleTooLarge", QVariant(1e15), false),
                      std::make_tuple("Money", QVariant::fromValue(Currency::fromRaw(-12345)), true),
                      std::make_tuple("Date", QVariant(QDate(2024, 3, 5)), false)),
    [](const auto &info) { return std::string(std::get<0>(info.param)); });

} // namespace
