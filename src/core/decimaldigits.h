#pragma once

#include "core/numbertext.h"

#include <string>

namespace ravelo {

// A number as its significant decimal digits: value = d.ddd × 10^exponent.
struct DecimalDigits {
    bool negative = false;
    std::string digits; // no leading zero
    int exponent = 0;
};

// value (finite, not 0) written with `significant` digits, ties to even.
DecimalDigits scientificDigits(Extended value, int significant);

} // namespace ravelo
