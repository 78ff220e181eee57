/*
 * Tests formatFloat, which renders an Extended through a picture mask with the given separators.
 * ',' in the mask turns on grouping and '.' marks decimals. '0' and '#' are required and optional
 * digits, ';' splits positive, negative and zero sections, and quoted text is copied. Rounding is
 * half away from zero on the value read to 15 digits. NaN, infinity and the largest and smallest
 * values are covered too.
 */
#include "core/formatfloat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using ravelo::Extended;
using ravelo::formatFloat;
using ravelo::FormatSettings;

FormatSettings lojaFs()
{
    // Decimal ',' and thousands '.', plus date and time fields these tests do not use.
    return {u',', u'.', u'/', u':', "dd/mm/yyyy", "hh:mm:ss", "hh:mm:ss"};
}

struct FloatCase {
    const char *name;
    Extended value;
    const char *mask;
    const char *expected;
};

// Makes gtest name the failing case instead of dumping the struct's bytes.
void PrintTo(const FloatCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, ShopSeparators)
{
    const FloatCase &c = GetParam();
    EXPECT_EQ(formatFloat(c.value, c.mask, lojaFs()), QString(c.expected));
}

// 999.5 with ',0' rounds to 1000 and groups as 1.000. -0.4 rounds to 0, which takes the positive
// section, so no minus appears. 0.001 rounds to 0,00 and so picks the zero section.
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatTest,
    ::testing::Values(
        FloatCase{"GroupedWhole", 1234.4, ",0;-,0", "1.234"},
        FloatCase{"GroupedWholeNegative", -1234.4, ",0;-,0", "-1.234"},
        FloatCase{"GroupedWholeMillions", 1234567.0, ",0;-,0", "1.234.567"},
        FloatCase{"GroupedWholeCarry", 999.5, ",0;-,0", "1.000"},
        FloatCase{"GroupedWholeZero", 0, ",0;-,0", "0"},
        // Rounds to zero: no minus sign from the negative section.
        FloatCase{"NegativeRoundsToZero", -0.4, ",0;-,0", "0"}, FloatCase{"Whole", 1234.4, "0", "1234"},
        FloatCase{"WholeNegative", -1234.4, "0", "-1234"}, FloatCase{"HalfAwayFromZero", 2.5, "0", "3"},
        FloatCase{"HalfAwayFromZeroNegative", -2.5, "0", "-3"},
        FloatCase{"TwoPlacesGrouped", 1234.4, ",0.00;-,0.00", "1.234,40"},
        FloatCase{"TwoPlacesGroupedNegative", -1234.4, ",0.00;-,0.00", "-1.234,40"},
        // Binary 1.005 and 2.675 lie just below the half; 15 digits read them as written.
        FloatCase{"DecimalHalfUp", 1.005, ",0.00;-,0.00", "1,01"},
        FloatCase{"DecimalHalfUp2", 2.675, "0.00", "2,68"},
        FloatCase{"CarryIntoNewGroup", 999999.995, ",0.00;-,0.00", "1.000.000,00"},
        FloatCase{"NegativeTinyTwoPlaces", -0.004, ",0.00;-,0.00", "0,00"},
        FloatCase{"TwoPlaces", 1234.4, "0.00", "1234,40"},
        FloatCase{"TwoPlacesNegative", -1234.4, "0.00", "-1234,40"},
        FloatCase{"MoneyMask", 1234.5, "##,##0.00", "1.234,50"},
        FloatCase{"MoneyMaskZero", 0, "##,##0.00", "0,00"},
        FloatCase{"MoneyMaskFraction", 0.5, "##,##0.00", "0,50"},
        FloatCase{"MoneyMaskNegative", -1234567.891, "##,##0.00", "-1.234.567,89"},
        FloatCase{"OptionalDecimals", 1.5, "0.##", "1,5"}, FloatCase{"OptionalDecimalsNone", 1, "0.##", "1"},
        FloatCase{"LeadingZeros", 7, "000", "007"},
        FloatCase{"ZeroSection", 0.001, "0.00;(0.00);zero", "zero"},
        FloatCase{"NegativeSectionLiterals", -5, "0.00;(0.00);zero", "(5,00)"},
        FloatCase{"QuotedLiteral", 1234.5, "'R$ ',0.00", "R$ 1.234,50"},
        FloatCase{"QuotedLiteralNegative", -1234.5, "\"R$ \",0.00", "-R$ 1.234,50"},
        FloatCase{"NoIntegerPlaceholder", 12.5, ".00", "12,50"},
        FloatCase{"Large", 1e20, ",0", "100.000.000.000.000.000.000"},
        FloatCase{"Tiny", 1e-300, "0.00", "0,00"}, FloatCase{"EmptyMaskGeneral", 1234.5, "", "1234,5"},
        FloatCase{"NaN", std::nanl(""), "0", "NAN"},
        FloatCase{"Infinity", -std::numeric_limits<Extended>::infinity(), ",0.00", "-INF"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FormatFloat, UsesTheGivenSeparators)
{
    FormatSettings fs = lojaFs();
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u',';
    // Swapping the two separators swaps them in the output: 1.234,40 becomes 1,234.40.
    EXPECT_EQ(formatFloat(1234.4, ",0.00;-,0.00", fs), "1,234.40");
}

TEST(FormatFloat, ExtremesDoNotBreak)
{
    // DBL_MAX has 309 integer digits; past the first 15 significant ones the digits come out as
    // zeros.
    const QString maxDouble = formatFloat(DBL_MAX, "0", lojaFs());
    EXPECT_EQ(maxDouble.size(), 309);
    EXPECT_TRUE(maxDouble.startsWith("179769313486232000"));
    // -LDBL_MAX is also cut to 15 significant digits, grouped, with zeros up to the decimals.
    const QString maxExtended = formatFloat(-LDBL_MAX, ",0.00", lojaFs());
    EXPECT_TRUE(maxExtended.startsWith("-1.189.731.495.357.23"));
    EXPECT_TRUE(maxExtended.endsWith(".000,00"));
    // The smallest denormal long double rounds to 0,00.
    EXPECT_EQ(formatFloat(LDBL_TRUE_MIN, "0.00", lojaFs()), "0,00");
}

} // namespace
