#include "core/numbertext.h"

#include "core/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ravelo {

namespace {

struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, no leading zero
    int exponent = 0;   // value = d.ddd x 10^exponent
};

// Scientific form with `significant` digits, rounding exact ties away from zero
// (to_chars rounds them to even).
Decimal toDecimal(Extended value, int significant)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    std::string text(buf, res.ptr);

    // One digit more tells whether the value sits exactly halfway.
    char wide[64];
    res = std::to_chars(wide, wide + sizeof wide, value, std::chars_format::scientific, significant);
    const std::string longer(wide, res.ptr);
    const auto mark = longer.find('e');
    if (mark != std::string::npos && longer[mark - 1] == '5') {
        Extended back = 0;
        std::from_chars(longer.data(), longer.data() + longer.size(), back);
        if (back == value) {
            const Extended away = std::nextafter(value, value < 0 ? -HUGE_VALL : HUGE_VALL);
            res = std::to_chars(buf, buf + sizeof buf, away, std::chars_format::scientific, significant - 1);
            text.assign(buf, res.ptr);
        }
    }

    Decimal d;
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
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), d.exponent);
    return d;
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
    return i == t.size();
}

} // namespace

QString floatToStr(Extended value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (value == 0)
        return QStringLiteral("0");

    Decimal d = toDecimal(value, 15);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();

    QString out;
    if (d.negative)
        out += u'-';
    const int n = int(d.digits.size());
    if (d.exponent >= 15 || d.exponent < -4) {
        out += QChar(d.digits[0]);
        if (n > 1)
            out += fs.decimalSeparator + QString::fromLatin1(d.digits.data() + 1, n - 1);
        out += u'E' + QString::number(d.exponent);
    } else if (d.exponent >= 0) {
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

QString formatMoney(Extended value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return specialText(value);

    // Eighteen significant digits, never fewer than four decimals, so a
    // ten-thousandths value comes back exactly before the two-place rounding.
    int decimals = 4;
    if (value != 0)
        decimals = std::clamp(17 - toDecimal(value, 18).exponent, 4, 30);
    std::string text(5200, '\0');
    const auto res = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                   std::chars_format::fixed, decimals);
    text.resize(res.ptr - text.data());

    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string cents = text.substr(point + 1, 2);
    if (text[point + 3] >= '5') {
        // Half away from zero: carry through cents and whole part.
        std::string all = whole + cents;
        int i = int(all.size()) - 1;
        while (i >= 0 && all[i] == '9')
            all[i--] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[i];
        whole = all.substr(0, all.size() - 2);
        cents = all.substr(all.size() - 2);
    }

    QString grouped;
    const int len = int(whole.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0)
            grouped += fs.thousandSeparator;
        grouped += QChar(whole[i]);
    }
    const bool zero = whole.find_first_not_of('0') == std::string::npos && cents == "00";
    QString out = (value < 0 && !zero) ? QStringLiteral("-") : QString();
    return out + grouped + fs.decimalSeparator + QString::fromLatin1(cents.data(), 2);
}

} // namespace ravelo
