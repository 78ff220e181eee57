#pragma once

#include "core/formatsettings.h"

#include <QString>

namespace ravelo {

// Binary floating point with a 64-bit mantissa.
using Extended = long double;

// General format: up to 15 significant digits, no thousands separator, no
// trailing zeros, exponent form only when the plain form would not fit
// ("1E15", "1E-5"). Uses the given decimal separator.
QString floatToStr(Extended value, const FormatSettings &fs = formatSettings());

// Text to number under the format settings: optional blanks around, optional
// sign, digits with at most one decimal separator, optional exponent.
// No thousands separators.
bool tryStrToFloat(const QString &text, Extended &out, const FormatSettings &fs = formatSettings());

// Raises ConversionError "'<text>' não é um valor de ponto flutuante válido".
Extended strToFloat(const QString &text, const FormatSettings &fs = formatSettings());

// Empty or invalid text gives def.
Extended strToFloatDef(const QString &text, Extended def, const FormatSettings &fs = formatSettings());

} // namespace ravelo
