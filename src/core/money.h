#pragma once

#include "core/numbertext.h"

#include <cstdint>

namespace ravelo {

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "Extended must be the 80-bit type with a 64-bit mantissa");

// Division that raises FloatError instead of producing an infinity or a NaN:
// x/0 with x != 0 is a division by zero, 0/0 an invalid operation.
Extended fdiv(Extended a, Extended b);

// Rounds to the nearest integer, ties to even. Raises FloatError (invalid
// operation) when the value is not finite or does not fit a signed 64-bit integer.
std::int64_t roundToInt64(Extended value);

// Fixed-point money: signed 64-bit count of ten-thousandths.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { return Currency(raw); }
    // value * 10000 in extended precision, rounded once, ties to even; raises on overflow/NaN.
    static Currency fromFloat(Extended value);
    // Text under the format settings, parsed with default 0 when empty or invalid.
    static Currency fromTextDef(const QString &text, const FormatSettings &fs = formatSettings());

    constexpr std::int64_t raw() const { return m_raw; }
    Extended toExtended() const { return static_cast<Extended>(m_raw) / 10000.0L; }
    double toDouble() const { return static_cast<double>(toExtended()); }

    // Sums are exact; they raise FloatError on overflow.
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency &operator+=(Currency other) { return *this = *this + other; }
    constexpr bool operator==(const Currency &) const = default;
    constexpr auto operator<=>(const Currency &) const = default;

private:
    constexpr explicit Currency(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};

} // namespace ravelo
