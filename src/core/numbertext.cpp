/*
 * Converts between Extended values and text under the format settings. floatToStr gets 15
 * significant digits through toDecimal, drops trailing zeros and picks plain or exponent form from
 * the exponent. Parsing first checks the text against the number grammar in normalise, which
 * rewrites the decimal separator to '.', then hands the result to from_chars.
 */
#include "core/numbertext.h"

#include "core/decimaldigits.h"
#include "core/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace ravelo {

namespace {

// Scientific digits, rounding exact ties away from zero (to_chars rounds them
// to even).
DecimalDigits toDecimal(Extended value, int significant)
{
    // One digit more tells whether the value sits exactly halfway.
    const DecimalDigits longer = scientificDigits(value, significant + 1);
    // The extra digit is '5' only when the value may sit exactly halfway at `significant` digits;
    // printing that longer form and reading it back shows whether it does. An exact tie is nudged
    // one step away from zero, so 0.125 to 2 digits gives "13", exponent -1.
    if (longer.digits.back() == '5') {
        char text[80];
        const std::string mantissa = longer.digits.substr(0, 1) + "." + longer.digits.substr(1);
        const int n = std::snprintf(text, sizeof text, "%s%se%d", longer.negative ? "-" : "", mantissa.c_str(),
                                    longer.exponent);
        Extended back = 0;
        std::from_chars(text, text + n, back);
        if (back == value)
            return scientificDigits(std::nextafter(value, value < 0 ? -HUGE_VALL : HUGE_VALL), significant);
    }
    return scientificDigits(value, significant);
}

QString specialText(Extended value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Validates the text against the number grammar and rewrites it for from_chars.
bool normalise(const QString &text, const FormatSettings &fs, std::string &out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    out.clear();
    // A '+' is dropped because from_chars takes no leading '+'. Digits may stand on either side of
    // the separator, so normalise accepts "5," and ",5" under a decimal comma, while "," alone
    // fails.
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            out += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            out += char(c.unicode());
            ++mantissaDigits;
        } else if (c == fs.decimalSeparator && !seenSeparator) {
            out += '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    // An 'e' must be followed by digits: "1e" and "1e+" fail instead of reading as 1.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            if (t[i] == u'-')
                out += '-';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            out += char(t[i].unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    // Any character left over, such as a thousands separator, makes the text invalid.
    return i == t.size();
}

} // namespace

QString floatToStr(Extended value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (value == 0)
        return QStringLiteral("0");

    DecimalDigits d = toDecimal(value, 15);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();

    QString out;
    if (d.negative)
        out += u'-';
    const int n = int(d.digits.size());
    // Exponent form is used for 16 or more integer digits or when more than four zeros would
    // follow the point, giving 1E15 and 1E-5, while 0.0001 stays plain.
    if (d.exponent >= 15 || d.exponent < -4) {
        out += QChar(d.digits[0]);
        if (n > 1)
            out += fs.decimalSeparator + QString::fromLatin1(d.digits.data() + 1, n - 1);
        out += u'E' + QString::number(d.exponent);
    } else if (d.exponent >= 0) {
        // Digits "12" with exponent 3 print as "1200"; digits "12345" with exponent 1 print as
        // "12", the separator, then "345".
        const int whole = d.exponent + 1;
        out += QString::fromLatin1(d.digits.data(), std::min(n, whole));
        if (n < whole)
            out += QString(whole - n, u'0');
        else if (n > whole)
            out += fs.decimalSeparator + QString::fromLatin1(d.digits.data() + whole, n - whole);
    } else {
        out += u'0' + QString(fs.decimalSeparator) + QString(-d.exponent - 1, u'0') +
               QString::fromLatin1(d.digits.data(), n);
    }
    return out;
}

bool tryStrToFloat(const QString &text, Extended &out, const FormatSettings &fs)
{
    std::string plain;
    if (!normalise(text, fs, plain))
        return false;
    Extended value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // from_chars reports a value out of Extended's range as an error, so such text is rejected.
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
        return false;
    out = value;
    return true;
}

Extended strToFloat(const QString &text, const FormatSettings &fs)
{
    Extended value = 0;
    if (!tryStrToFloat(text, value, fs))
        throw ConversionError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
    return value;
}

Extended strToFloatDef(const QString &text, Extended def, const FormatSettings &fs)
{
    Extended value = 0;
    return tryStrToFloat(text, value, fs) ? value : def;
}

} // namespace ravelo
