/*
 * Provides floating-point division and rounding that raise FloatError instead of yielding
 * infinities or NaN, and the fixed-point Currency built on them. A float enters Currency through
 * one rounding of value times 10000; sums and differences work on the raw 64-bit counts with
 * overflow checks.
 */
#include "core/money.h"

#include "core/errors.h"

#include <cfenv>
#include <cmath>

namespace ravelo {

namespace {

[[noreturn]] void raiseInvalid()
{
    throw FloatError(FloatError::Kind::InvalidOperation,
                     QStringLiteral("Operação de ponto flutuante inválida"));
}

[[noreturn]] void raiseOverflow()
{
    throw FloatError(FloatError::Kind::Overflow, QStringLiteral("Estouro de ponto flutuante"));
}

// 2^63 is exact in the extended type.
constexpr Extended kInt64Limit = 9223372036854775808.0L;

bool tryRound(Extended value, std::int64_t &out)
{
    if (!std::isfinite(value))
        return false;
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const Extended rounded = std::nearbyintl(value);
    std::fesetround(saved);
    // The range test is on the rounded value: -2^63 fits and 2^63 does not, matching the signed
    // 64-bit range.
    if (rounded < -kInt64Limit || rounded >= kInt64Limit)
        return false;
    out = static_cast<std::int64_t>(rounded);
    return true;
}

} // namespace

Extended fdiv(Extended a, Extended b)
{
    if (std::isnan(a) || std::isnan(b))
        raiseInvalid();
    if (b == 0) {
        if (a == 0)
            raiseInvalid();
        throw FloatError(FloatError::Kind::DivideByZero,
                         QStringLiteral("Divisão de ponto flutuante por zero"));
    }
    const Extended q = a / b;
    if (std::isnan(q))
        raiseInvalid(); // inf / inf
    // A finite dividend giving an infinite quotient overflowed the type; an infinite dividend
    // passes through as infinity.
    if (std::isinf(q) && std::isfinite(a))
        raiseOverflow();
    return q;
}

std::int64_t roundToInt64(Extended value)
{
    std::int64_t out = 0;
    if (!tryRound(value, out))
        raiseInvalid();
    return out;
}

Currency Currency::fromFloat(Extended value)
{
    // 1.23456 becomes 12345.6 and rounds to raw 12346.
    return Currency(roundToInt64(value * 10000.0L));
}

Currency Currency::fromTextDef(const QString &text, const FormatSettings &fs)
{
    Extended value = 0;
    std::int64_t raw = 0;
    // Text that parses but does not fit the raw range also gives zero.
    if (!tryStrToFloat(text, value, fs) || !tryRound(value * 10000.0L, raw))
        return Currency();
    return Currency(raw);
}

Currency Currency::operator+(Currency other) const
{
    std::int64_t sum = 0;
    // The builtin reports wrap-around instead of letting signed overflow happen.
    if (__builtin_add_overflow(m_raw, other.m_raw, &sum))
        raiseOverflow();
    return Currency(sum);
}

Currency Currency::operator-(Currency other) const
{
    std::int64_t diff = 0;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &diff))
        raiseOverflow();
    return Currency(diff);
}

} // namespace ravelo
