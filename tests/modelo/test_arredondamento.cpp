/*
 * Checks the decimal rounding helpers. Arredondar runs through a table of value, places and
 * expected result, and each row is also run negated. A loop of bad inputs must each raise one
 * fixed message. ArredondarVendaMeia takes text with a decimal comma and must return the rounded
 * text, or raise FloatError for values out of range and ConversionError for text it cannot read.
 */
#include "modelo/arredondamento.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ravelo;
using namespace ravelo::modelo;

namespace {

// One table row; name becomes the generated test name through the lambda at the end of the
// instantiation.
struct RoundCase {
    const char *name;
    double value;
    int casas;
    double expected;
};

class ArredondarTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ArredondarTest, RoundsLikeTheWrittenDecimal)
{
    const RoundCase &c = GetParam();
    EXPECT_EQ(Arredondar(c.value, c.casas), c.expected);
    // Rounding must be symmetric, so -1.125 to two places must give -1.13 and not -1.12.
    EXPECT_EQ(Arredondar(-c.value, c.casas), -c.expected) << "negative rounds like its magnitude";
}

INSTANTIATE_TEST_SUITE_P(
    Values, ArredondarTest,
    ::testing::Values(RoundCase{"Unchanged", 1.5, 2, 1.5}, RoundCase{"HalfUp", 1.125, 2, 1.13},
                      RoundCase{"Down", 1.124, 2, 1.12}, RoundCase{"BinaryBelowHalf", 2.675, 2, 2.68},
                      RoundCase{"CarryToWhole", 1.995, 2, 2.0}, RoundCase{"StepwiseCarry", 1.0045, 2, 1.01},
                      RoundCase{"FractionRoundsToWhole", 1.99996, 2, 2.0},
                      RoundCase{"FractionRoundsToWholeAtFour", 1.99996, 4, 2.0},
                      RoundCase{"Zero", 0.0, 2, 0.0}, RoundCase{"Integer", 7.0, 2, 7.0},
                      RoundCase{"ThreePlaces", 1.2345, 3, 1.235}, RoundCase{"FourPlaces", 1.23456, 4, 1.2346},
                      RoundCase{"SixPlacesKeepsFour", 1.23456, 6, 1.2346},
                      RoundCase{"OnePlace", 0.45, 1, 0.5}, RoundCase{"OnePlaceStepwise", 0.0445, 1, 0.1},
                      RoundCase{"TieToEvenInFourPlaceFraction", 0.03125, 4, 0.0312},
                      RoundCase{"LargeValue", 123456789.125, 2, 123456789.13},
                      RoundCase{"BeyondInt64", 1e20, 2, 1e20}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Arredondar, RaisesForNonPositivePlacesAndNonFiniteValues)
{
    const struct {
        double value;
        int casas;
    } cases[] = {{1.5, 0},
                 {1.5, -1},
                 {0.0, 0},
                 {1.5, std::numeric_limits<int>::min()},
                 {std::numeric_limits<double>::infinity(), 2},
                 {-std::numeric_limits<double>::infinity(), 2},
                 {std::numeric_limits<double>::quiet_NaN(), 4}};
    // An exception of any other type escapes the loop and fails the test, and a call that returns
    // counts as a failure through ADD_FAILURE.
    for (const auto &c : cases) {
        try {
            Arredondar(c.value, c.casas);
            ADD_FAILURE() << c.value << " " << c.casas;
        } catch (const RaveloError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Erro no arredondamento"));
        }
    }
}

TEST(ArredondarVendaMeia, KeepsExactHalves)
{
    FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u'.';
    // Positive exact halves come back unchanged and every other row becomes a whole number.
    // Surrounding blanks are trimmed and exponent text is read, as in "1E3" to "1000".
    const struct {
        const char *input;
        const char *expected;
    } cases[] = {{"2,5", "2,5"}, {"2,4", "2"},     {"2,6", "3"},   {"2,51", "3"},
                 {"3", "3"},     {"0,5", "0,5"},   {"-2,7", "-2"}, {"-2,5", "-2"},
                 {"-0,4", "0"},  {" 9,99 ", "10"}, {"0", "0"},     {"1E3", "1000"}};
    for (const auto &c : cases)
        EXPECT_EQ(ArredondarVendaMeia(QString::fromUtf8(c.input), fs), QString::fromUtf8(c.expected))
            << c.input;

    // 922337203685477 is the largest whole value the cases accept; one more, or an exponent far
    // beyond it, raises FloatError.
    EXPECT_EQ(ArredondarVendaMeia(QStringLiteral("922337203685477"), fs), "922337203685477");
    for (const char *outside : {"1E300", "-1E300", "1E400", "922337203685478"})
        EXPECT_THROW(ArredondarVendaMeia(QString::fromUtf8(outside), fs), FloatError) << outside;
    // With '.' set as the thousands separator, "2.5" is not read as a decimal and must be refused,
    // like empty text.
    EXPECT_THROW(ArredondarVendaMeia(QStringLiteral("2.5"), fs), ConversionError);
    EXPECT_THROW(ArredondarVendaMeia(QString(), fs), ConversionError);
}

} // namespace
