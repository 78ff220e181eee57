#pragma once

#include "core/formatsettings.h"
#include "core/numbertext.h"

#include <QString>

namespace ravelo {

// Number text through a classic float mask, e.g. ",0.00;-,0.00" or "##,##0.00".
// Up to three sections split by ";": positive, negative, zero. An empty or
// missing negative section uses the first one with a leading "-"; a value that
// rounds to zero shows without sign (zero section when there is one).
// In a section: "0" digit or zero, "#" digit or nothing, "." the decimal point
// (first one only), "," anywhere turns on thousands grouping, text in '' or ""
// and any other character is copied. The value is taken to 15 significant
// digits and rounded half away from zero to the mask's decimals. Separators
// come from fs. An empty mask gives the general format.
QString formatFloat(Extended value, const QString &mask, const FormatSettings &fs = formatSettings());

// Money with thousands grouping and exactly two decimals ("##,##0.00"), read to
// 18 significant digits so every fixed-point value comes out exactly.
QString formatMoney(Extended value, const FormatSettings &fs = formatSettings());

} // namespace ravelo
