#include "modelo/arredondamento.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/numbertext.h"

#include <algorithm>
#include <cmath>

namespace ravelo::modelo {

namespace {

[[noreturn]] void raiseRoundingError()
{
    throw RaveloError(QStringLiteral("Erro no arredondamento"));
}

double roundMagnitude(double value, int casas)
{
    const double whole = std::trunc(value);
    // Ten-thousandths of the fraction, as money takes a value: reduces 2.675's
    // binary 0.67499999... to 6750 before any digit is looked at.
    std::int64_t n = roundToInt64(static_cast<Extended>(value - whole) * 10000.0L);
    for (int place = 4; place > casas; --place) {
        const std::int64_t dropped = n % 10;
        n /= 10;
        if (dropped >= 5)
            ++n;
    }
    static constexpr Extended kScale[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
    return static_cast<double>(static_cast<Extended>(whole) + n / kScale[std::min(casas, 4)]);
}

} // namespace

double Arredondar(double value, int casas)
{
    if (casas <= 0 || !std::isfinite(value))
        raiseRoundingError();
    try {
        return value < 0 ? -roundMagnitude(-value, casas) : roundMagnitude(value, casas);
    } catch (...) {
        raiseRoundingError();
    }
}

QString ArredondarVendaMeia(const QString &value, const FormatSettings &fs)
{
    const double v = static_cast<double>(strToFloat(value, fs));
    // Like every other conversion of a number outside the fixed-point range,
    // this one raises instead of giving "INF".
    Currency::fromFloat(v);
    const double fraction = v - std::trunc(v);
    const double whole = v - fraction;
    double result = v;
    if (fraction > 0.5)
        result = whole + 1;
    else if (fraction < 0.5)
        result = whole;
    return floatToStr(result, fs);
}

} // namespace ravelo::modelo
