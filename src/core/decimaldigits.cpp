/*
 * Gets the digits from to_chars in scientific form, whose precision counts digits after the point,
 * hence significant - 1, and splits that text into sign, mantissa digits without the point, and
 * exponent.
 */
#include "core/decimaldigits.h"

#include <charconv>

namespace ravelo {

DecimalDigits scientificDigits(Extended value, int significant)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    const std::string text(buf, res.ptr);
    DecimalDigits d;
    std::size_t pos = 0;
    if (text[pos] == '-') {
        d.negative = true;
        ++pos;
    }
    const auto e = text.find('e');
    for (std::size_t i = pos; i < e; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    // A '+' after the 'e' is skipped because from_chars does not accept one: "1.50e+02" gives
    // digits "150" and exponent 2.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), d.exponent);
    return d;
}

} // namespace ravelo
