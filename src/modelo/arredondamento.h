#pragma once

#include "core/formatsettings.h"

#include <QString>

namespace ravelo::modelo {

// value rounded to casas decimal places (at most four are kept), half up digit
// by digit from the fourth place, so 2.675 gives 2.68. A negative value rounds
// like its magnitude. Raises RaveloError "Erro no arredondamento" when casas is
// not positive or value is not finite.
double Arredondar(double value, int casas);

// The number in value rounded to a whole number, unless its fraction is exactly
// one half, which stays; negatives are cut toward zero. Raises ConversionError
// when value is not a number.
QString ArredondarVendaMeia(const QString &value, const FormatSettings &fs = formatSettings());

} // namespace ravelo::modelo
