/*
 * Parameterized tests of general float formatting, float parsing and money formatting under the
 * shop's comma-decimal settings. The settings are passed in explicitly each time, so the global
 * formats play no part. The floatToStr cases fix the rules: at most 15 significant digits, plain
 * notation from 1E-4 up to below 1E15, exponent form outside that range, and ties away from zero.
 * The parse cases fix which texts are accepted, and that a failed parse leaves the output alone. A
 * round-trip test checks that parsing undoes formatting.
 */
#include "core/errors.h"
#include "core/formatfloat.h"
#include "core/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ravelo;

namespace {

// Returns a fresh copy on each call, so a test that changes one field affects no other test.
FormatSettings commaSettings() { return shopFormatSettings(); }

struct FloatTextCase {
    const char *name;
    Extended value;
    const char *text;
};

class FloatToStrTest : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatToStrTest, GeneralFormat)
{
    EXPECT_EQ(floatToStr(GetParam().value, commaSettings()), QString::fromUtf8(GetParam().text));
}

// The lambda turns each case's name into the test name, so each name must be unique and a valid
// identifier. Examples from the cases: 0.1 + 0.2 is computed as a double, and its noise disappears
// at 15 digits. 1234567890123456 has 16 digits and becomes 1,23456789012346E15. 1E15 is the first
// value printed in exponent form.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    ::testing::Values(FloatTextCase{"Zero", 0.0L, "0"}, FloatTextCase{"NegativeZero", -0.0L, "0"},
                      FloatTextCase{"Fraction", 1234.5L, "1234,5"},
                      FloatTextCase{"Negative", -2.25L, "-2,25"},
                      FloatTextCase{"Integer", 1000000.0L, "1000000"},
                      FloatTextCase{"FifteenDigitsOfThirds", 33.33333333333333L, "33,3333333333333"},
                      FloatTextCase{"DoubleNoise", 0.1 + 0.2, "0,3"},
                      FloatTextCase{"RoundsUpCarry", 9.9999999999999999L, "10"},
                      FloatTextCase{"SmallestPlain", 0.0001L, "0,0001"},
                      FloatTextCase{"SmallPlain", 0.00012345L, "0,00012345"},
                      FloatTextCase{"TinyExponent", 0.00001L, "1E-5"},
                      FloatTextCase{"TinyExponentFraction", 0.000015L, "1,5E-5"},
                      FloatTextCase{"LargestPlain", 100000000000000.0L, "100000000000000"},
                      FloatTextCase{"FifteenNines", 999999999999999.0L, "999999999999999"},
                      FloatTextCase{"HugeExponent", 1e15L, "1E15"},
                      FloatTextCase{"NegativeHuge", -1e20L, "-1E20"},
                      FloatTextCase{"SixteenDigitsRounded", 1234567890123456.0L, "1,23456789012346E15"},
                      FloatTextCase{"ExactTieAwayFromZero", 1234567890123445.0L, "1,23456789012345E15"},
                      FloatTextCase{"NegativeTieAwayFromZero", -0.1234567890123445L, "-0,123456789012345"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FloatToStr, UsesTheGivenDecimalSeparator)
{
    FormatSettings fs = commaSettings();
    fs.decimalSeparator = u'.';
    EXPECT_EQ(floatToStr(1234.5L, fs), "1234.5");
    // The exponent form also uses the separator it is given.
    EXPECT_EQ(floatToStr(1.5e-7L, fs), "1.5E-7");
}

struct ParseCase {
    const char *name;
    const char *text;
    bool valid;
    Extended value;
};

class StrToFloatTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloatTest, CommaSettings)
{
    const ParseCase &c = GetParam();
    // -99 is a marker: if it changes on a failed parse, the parser wrote to the output.
    Extended out = -99;
    // ASSERT stops the case when the accept/refuse result is wrong, before any value is compared.
    ASSERT_EQ(tryStrToFloat(QString::fromUtf8(c.text), out, commaSettings()), c.valid);
    if (c.valid)
        EXPECT_EQ(out, c.value);
    else
        EXPECT_EQ(out, -99) << "a failed parse leaves the output alone";
}

// Accepted: blanks around the number, a sign, a lone leading or trailing comma, and an exponent
// with e or E. Refused: a point, thousand grouping, a blank inside the number, inf, hex, and
// 1E5000, which is out of range.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFloatTest,
    ::testing::Values(ParseCase{"DecimalComma", "1,5", true, 1.5L}, ParseCase{"Blanks", " 12 ", true, 12},
                      ParseCase{"Exponent", "1E3", true, 1000},
                      ParseCase{"LowerExponent", "2,5e-2", true, 0.025L}, ParseCase{"Signed", "-3", true, -3},
                      ParseCase{"PlusSign", "+7", true, 7}, ParseCase{"LeadingSeparator", ",5", true, 0.5L},
                      ParseCase{"TrailingSeparator", "5,", true, 5},
                      ParseCase{"ExactExtended", "0,1", true, 0.1L}, ParseCase{"Point", "1.5", false, 0},
                      ParseCase{"Grouped", "1.234,56", false, 0}, ParseCase{"Empty", "", false, 0},
                      ParseCase{"OnlyBlanks", "   ", false, 0}, ParseCase{"OnlySign", "-", false, 0},
                      ParseCase{"OnlySeparator", ",", false, 0},
                      ParseCase{"TwoSeparators", "1,2,3", false, 0}, ParseCase{"Letters", "abc", false, 0},
                      ParseCase{"BareExponent", "1E", false, 0}, ParseCase{"InnerBlank", "1 000", false, 0},
                      ParseCase{"Infinity", "inf", false, 0}, ParseCase{"Hex", "0x10", false, 0},
                      ParseCase{"OutOfRange", "1E5000", false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StrToFloat, RaisesWithTheOriginalText)
{
    try {
        strToFloat(QStringLiteral("1.5"), commaSettings());
        FAIL() << "no error";
    } catch (const ConversionError &e) {
        // message() and what() carry the same text, and it quotes the rejected input.
        EXPECT_EQ(e.message(), QStringLiteral("'1.5' não é um valor de ponto flutuante válido"));
        EXPECT_STREQ(e.what(), "'1.5' não é um valor de ponto flutuante válido");
    }
    EXPECT_EQ(strToFloat(QStringLiteral("-0,25"), commaSettings()), -0.25L);
}

TEST(StrToFloat, DefaultOnEmptyOrInvalid)
{
    // An empty or invalid text returns the given default instead of raising.
    EXPECT_EQ(strToFloatDef(QString(), 7, commaSettings()), 7);
    EXPECT_EQ(strToFloatDef(QStringLiteral("x"), -1, commaSettings()), -1);
    EXPECT_EQ(strToFloatDef(QStringLiteral("2,5"), -1, commaSettings()), 2.5L);
}

TEST(StrToFloat, RoundTripsGeneralFormat)
{
    const FormatSettings fs = commaSettings();
    // 1e15 and 1.5e-5 come back from exponent form, and 123456789012345 has fifteen digits. All
    // must parse back to the exact same value.
    for (Extended v : {1234.5L, -0.0001L, 1e15L, 1.5e-5L, 123456789012345.0L})
        EXPECT_EQ(strToFloat(floatToStr(v, fs), fs), v) << qPrintable(floatToStr(v, fs));
}

struct MoneyCase {
    const char *name;
    Extended value;
    const char *text;
};

class FormatMoneyTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(FormatMoneyTest, GroupedTwoDecimals)
{
    EXPECT_EQ(formatMoney(GetParam().value, commaSettings()), QString::fromUtf8(GetParam().text));
}

// Money always shows two decimals and groups thousands with '.'. 999.995 gives 1.000,00, carrying
// into a new group. The values built as raw/10000 give 1,01 and -2,68. -0.001 rounds to zero and
// prints with no minus sign. The last case is kMax raw divided by 10000.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatMoneyTest,
    ::testing::Values(MoneyCase{"Zero", 0, "0,00"}, MoneyCase{"Thousands", 1234.5L, "1.234,50"},
                      MoneyCase{"Negative", -1234.5L, "-1.234,50"}, MoneyCase{"Small", 0.07L, "0,07"},
                      MoneyCase{"Millions", 1234567.891L, "1.234.567,89"},
                      MoneyCase{"ThreeDigits", 999.994L, "999,99"},
                      MoneyCase{"CarryIntoThousands", 999.995L, "1.000,00"},
                      MoneyCase{"FixedPointHalf", 10050 / 10000.0L, "1,01"},
                      MoneyCase{"NegativeHalfAway", -26750 / 10000.0L, "-2,68"},
                      MoneyCase{"NegativeRoundsToZero", -0.001L, "0,00"},
                      MoneyCase{"LargestFixedPoint", 922337203685477.5807L, "922.337.203.685.477,58"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
