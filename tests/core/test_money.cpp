/*
 * Tests three pieces. roundToInt64 rounds ties to even and rejects values outside int64. fdiv
 * turns division faults into FloatError kinds with Portuguese messages. Currency is a fixed-point
 * amount kept as raw ten-thousandths in an int64, with checked sums. floatErrorOf catches the
 * thrown FloatError and returns its kind, so each failure case needs only one expectation.
 */
#include "core/errors.h"
#include "core/money.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

using namespace ravelo;

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Calls f and returns the kind of the FloatError it throws. If nothing is thrown, the failure is
// already recorded, so the Overflow returned only gives the function a value and cannot make the
// test pass.
template <typename F> FloatError::Kind floatErrorOf(F &&f)
{
    try {
        f();
    } catch (const FloatError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no FloatError";
    return FloatError::Kind::Overflow;
}

TEST(RoundToInt64, TiesGoToEven)
{
    // Exact halves go to the even neighbour: 1.5 and 2.5 both give 2, and -2.5 gives -2. Values
    // just off the half round normally. The two int64 ends convert exactly.
    const struct {
        Extended value;
        std::int64_t expected;
    } cases[] = {{0.5L, 0},
                 {1.5L, 2},
                 {2.5L, 2},
                 {-0.5L, 0},
                 {-1.5L, -2},
                 {-2.5L, -2},
                 {2.4999L, 2},
                 {2.5001L, 3},
                 {-7.7L, -8},
                 {9223372036854775807.0L, kMax},
                 {-9223372036854775808.0L, kMin}};
    for (const auto &c : cases)
        EXPECT_EQ(roundToInt64(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(RoundToInt64, IgnoresAndRestoresTheRoundingMode)
{
    // Under upward rounding, 2.5 would become 3 if the current mode were used. The result must
    // still be 2, and the caller's mode must be left as it was. The mode is reset afterwards so
    // later tests round to nearest.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(roundToInt64(2.5L), 2);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(FE_TONEAREST);
}

TEST(RoundToInt64, InvalidOutsideRangeOrNotFinite)
{
    // 9223372036854775808 is one past kMax and -9223372036854775809 is one below kMin. Both are
    // rejected as InvalidOperation, like 1e30, infinity and NaN.
    for (Extended v : {9223372036854775808.0L, -9223372036854775809.0L, 1e30L,
                       std::numeric_limits<Extended>::infinity(), std::numeric_limits<Extended>::quiet_NaN()})
        EXPECT_EQ(floatErrorOf([&] { roundToInt64(v); }), FloatError::Kind::InvalidOperation)
            << static_cast<double>(v);
}

TEST(Fdiv, DividesOrRaises)
{
    EXPECT_EQ(ravelo::fdiv(1.0L, 4.0L), 0.25L);
    EXPECT_EQ(ravelo::fdiv(-3.0L, 2.0L), -1.5L);
    EXPECT_EQ(floatErrorOf([] { ravelo::fdiv(1.0L, 0.0L); }), FloatError::Kind::DivideByZero);
    EXPECT_EQ(floatErrorOf([] { ravelo::fdiv(-1.0L, 0.0L); }), FloatError::Kind::DivideByZero);
    // 0/0 and a NaN operand are invalid operations, not division by zero. Dividing the largest
    // finite value by 0.5 doubles it past the range, which gives Overflow.
    EXPECT_EQ(floatErrorOf([] { ravelo::fdiv(0.0L, 0.0L); }), FloatError::Kind::InvalidOperation);
    EXPECT_EQ(floatErrorOf([] { ravelo::fdiv(std::numeric_limits<Extended>::quiet_NaN(), 2.0L); }),
              FloatError::Kind::InvalidOperation);
    EXPECT_EQ(floatErrorOf([] { ravelo::fdiv(std::numeric_limits<Extended>::max(), 0.5L); }),
              FloatError::Kind::Overflow);
}

TEST(Fdiv, MessagesArePortuguese)
{
    try {
        ravelo::fdiv(1.0L, 0.0L);
        ADD_FAILURE();
    } catch (const FloatError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Divisão de ponto flutuante por zero"));
    }
    try {
        ravelo::fdiv(0.0L, 0.0L);
        ADD_FAILURE();
    } catch (const FloatError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Operação de ponto flutuante inválida"));
    }
}

TEST(Currency, FromFloatRoundsTenThousandthsOnce)
{
    // raw is the value times 10000, rounded once. 1.5 gives 15000. 0.00015 gives 1.5, a tie, which
    // goes to even 2. 0.00005 gives 0.5, which goes to 0.
    EXPECT_EQ(Currency::fromFloat(1.5L).raw(), 15000);
    EXPECT_EQ(Currency::fromFloat(0.1).raw(), 1000); // the double's binary error disappears
    EXPECT_EQ(Currency::fromFloat(2.675).raw(), 26750);
    EXPECT_EQ(Currency::fromFloat(0.00005L).raw(), 0); // tie to even
    EXPECT_EQ(Currency::fromFloat(0.00015L).raw(), 2); // tie to even
    EXPECT_EQ(Currency::fromFloat(-1.23456L).raw(), -12346);
    EXPECT_EQ(Currency::fromRaw(12345).toExtended(), 1.2345L);
    // 1e15 times 10000 is 1e19, which is above the int64 maximum of about 9.22e18, so the
    // conversion raises InvalidOperation.
    EXPECT_EQ(floatErrorOf([] { Currency::fromFloat(1e15L); }), FloatError::Kind::InvalidOperation);
}

TEST(Currency, FromTextDefaultsToZero)
{
    // Local settings keep the test independent of the process-wide formats.
    FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u'.';
    EXPECT_EQ(Currency::fromTextDef(QStringLiteral("12,3456"), fs).raw(), 123456);
    EXPECT_EQ(Currency::fromTextDef(QStringLiteral("-0,5"), fs).raw(), -5000);
    EXPECT_EQ(Currency::fromTextDef(QString(), fs).raw(), 0);
    // With a comma decimal, "1.5" is not a number, and "1E15" parses but is too large for
    // Currency. Both fall back to zero instead of raising.
    EXPECT_EQ(Currency::fromTextDef(QStringLiteral("1.5"), fs).raw(), 0);
    EXPECT_EQ(Currency::fromTextDef(QStringLiteral("1E15"), fs).raw(), 0);
}

TEST(Currency, SumsAreExactAndCheckOverflow)
{
    // A default Currency is zero. Each 0.1 becomes exactly 1000 raw, so ten additions give exactly
    // 10000, with no binary drift.
    Currency total;
    for (int i = 0; i < 10; ++i)
        total += Currency::fromFloat(0.1L);
    EXPECT_EQ(total, Currency::fromRaw(10000));
    EXPECT_EQ(Currency::fromRaw(5) - Currency::fromRaw(8), Currency::fromRaw(-3));
    EXPECT_LT(Currency::fromRaw(-1), Currency());
    // Reaching kMax exactly is allowed. One step beyond it, in either direction, raises Overflow
    // instead of wrapping around.
    EXPECT_EQ(Currency::fromRaw(kMax - 1) + Currency::fromRaw(1), Currency::fromRaw(kMax));
    EXPECT_EQ(floatErrorOf([] { Currency::fromRaw(kMax) + Currency::fromRaw(1); }),
              FloatError::Kind::Overflow);
    EXPECT_EQ(floatErrorOf([] { Currency::fromRaw(kMin) - Currency::fromRaw(1); }),
              FloatError::Kind::Overflow);
}

} // namespace
