/*
 * Lays a number out through a float mask. formatAt splits the mask into sections and picks one by
 * sign. parse turns that section into tokens and placeholder counts. roundedDigits gives the
 * absolute value as integer and decimal digit strings for that many decimals, and render walks the
 * tokens, placing those digits with the separators from the settings. A result that rounds to zero
 * switches to the zero section, or back to the first one, and loses its sign.
 */
#include "core/formatfloat.h"

#include "core/decimaldigits.h"

#include <QStringList>

#include <cmath>
#include <string>
#include <vector>

namespace ravelo {

namespace {


// Sections split at ";" outside quotes.
QStringList sectionsOf(const QString &mask)
{
    QStringList out;
    QString current;
    QChar quote;
    // Quote characters stay in the section so parse still sees the literal, and a ';' between
    // quotes is copied like any other character; "a;" gives two sections, the second empty.
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

struct Token {
    enum Kind { Literal, IntDigit, Point, DecDigit } kind;
    QString text; // literal text, or the placeholder character
};

struct Layout {
    std::vector<Token> tokens;
    bool grouping = false;
    int intCount = 0; // integer placeholders
    int minInt = 0;   // integer digits always shown (from the first "0")
    int decCount = 0; // decimal placeholders
    int minDec = 0;   // decimals always shown (up to the last "0")
};

Layout parse(const QString &section)
{
    Layout l;
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'\'' || c == u'"') {
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            l.tokens.push_back({Token::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                l.tokens.push_back({Token::DecDigit, c});
                ++l.decCount;
                // minDec is the place of the last '0' after the point, so "0.#0" gives decCount 2
                // and minDec 2, and both decimals always show.
                if (c == u'0')
                    l.minDec = l.decCount;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = l.intCount;
                l.tokens.push_back({Token::IntDigit, c});
                ++l.intCount;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            l.tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            l.grouping = true;
        } else if (c != u'.') {
            l.tokens.push_back({Token::Literal, c});
        }
    }
    // minInt runs from the first integer '0' to the last integer placeholder: for "#0#0" firstZero
    // is 1 and intCount 4, so minInt is 3.
    l.minInt = firstZero < 0 ? 0 : l.intCount - firstZero;
    return l;
}

// |value| to `significant` digits, then rounded half away from zero to
// `decimals` places. Integer part without leading zeros ("" for zero).
void roundedDigits(Extended value, int significant, int decimals, std::string &whole, std::string &frac)
{
    whole.clear();
    frac.clear();
    std::string digits;
    int exponent = 0;
    if (value != 0) {
        const DecimalDigits d = scientificDigits(std::fabs(value), significant);
        digits = d.digits;
        exponent = d.exponent;
    }

    // The first exponent+1 digits form the integer part, padded with zeros when the digits run
    // out: digits "12" with exponent 3 give whole "1200".
    if (!digits.empty() && exponent >= 0) {
        const std::size_t wholeLen = std::size_t(exponent) + 1;
        whole = digits.substr(0, wholeLen);
        if (whole.size() < wholeLen)
            whole.append(wholeLen - whole.size(), '0');
        if (digits.size() > wholeLen)
            frac = digits.substr(wholeLen);
    } else if (!digits.empty()) {
        // Zeros beyond the rounding digit cannot matter.
        const int zeros = std::min(-exponent - 1, decimals + 1);
        // For 0.00123 with 2 decimals the exponent is -3, zeros is min(2, 3) = 2 and frac is
        // "00123", which then rounds to "00".
        frac = std::string(std::size_t(zeros), '0') + digits;
    }

    // Only the digit just after the last kept decimal decides, so a tie goes away from zero: 2.5
    // with no decimals becomes whole "3".
    const bool up = frac.size() > std::size_t(decimals) && frac[std::size_t(decimals)] >= '5';
    frac.resize(std::size_t(decimals), '0');
    // The carry runs through integer and decimal digits as one string, and all nines gain a
    // leading '1': 9.96 to one decimal gives "100", split into whole "10" and frac "0".
    if (up) {
        std::string all = whole + frac;
        int i = int(all.size()) - 1;
        while (i >= 0 && all[std::size_t(i)] == '9')
            all[std::size_t(i--)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[std::size_t(i)];
        whole = all.substr(0, all.size() - std::size_t(decimals));
        frac = all.substr(all.size() - std::size_t(decimals));
    }
    const auto nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? std::string() : whole.substr(nonZero);
}

// True when rounding left no non-zero digit, as for -0.004 at two decimals; this is what drops the
// sign of such values.
bool isZero(const std::string &whole, const std::string &frac)
{
    return whole.empty() && frac.find_first_not_of('0') == std::string::npos;
}

QString render(const Layout &l, const std::string &wholeDigits, const std::string &fracDigits, bool minus,
               const FormatSettings &fs)
{
    std::string whole = wholeDigits;
    if (int(whole.size()) < l.minInt)
        whole.insert(0, std::size_t(l.minInt) - whole.size(), '0');
    std::string frac = fracDigits;
    while (int(frac.size()) > l.minDec && frac.back() == '0')
        frac.pop_back();

    const int len = int(whole.size());
    QString out;
    if (minus)
        out += u'-';
    auto emitWhole = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            out += QChar(whole[std::size_t(i)]);
            // left counts the digits still to come; a separator follows each digit with a positive
            // multiple of three left, so "1234567" becomes 1,234,567 when grouping is on.
            const int left = len - 1 - i;
            if (l.grouping && left > 0 && left % 3 == 0 && !fs.thousandSeparator.isNull())
                out += fs.thousandSeparator;
        }
    };

    // Without integer placeholders the integer digits go where the number starts.
    bool wholeDone = l.intCount > 0;
    auto emitWholeHere = [&] {
        if (!wholeDone) {
            emitWhole(0, len);
            wholeDone = true;
        }
    };

    int intIndex = 0;
    int decIndex = 0;
    for (const Token &t : l.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit: {
            // Digits are right-aligned to the placeholders; extra ones go to the first.
            const int shift = len - l.intCount;
            // With 5 digits and 3 placeholders shift is 2: the first placeholder takes digits 0 to
            // 2 and the others one digit each; with fewer digits than placeholders the leading
            // placeholders get empty ranges.
            const int from = intIndex == 0 ? 0 : intIndex + shift;
            const int to = intIndex + shift + 1;
            emitWhole(std::max(from, 0), std::max(to, 0));
            ++intIndex;
            break;
        }
        case Token::Point:
            emitWholeHere();
            if (!frac.empty())
                out += fs.decimalSeparator;
            break;
        case Token::DecDigit:
            emitWholeHere();
            if (decIndex < int(frac.size()))
                out += QChar(frac[std::size_t(decIndex)]);
            ++decIndex;
            break;
        }
    }
    // Covers a section with no placeholder and no point, whose integer digits then come after
    // every literal.
    emitWholeHere();
    return out;
}

QString formatAt(Extended value, const QString &mask, const FormatSettings &fs, int significant)
{
    if (!std::isfinite(value) || mask.isEmpty())
        return floatToStr(value, fs);

    const QStringList sections = sectionsOf(mask);
    const bool hasNegative = sections.size() > 1 && !sections.at(1).isEmpty();
    const bool hasZero = sections.size() > 2 && !sections.at(2).isEmpty();
    const bool negative = value < 0;

    const int chosen = negative && hasNegative ? 1 : 0;
    Layout layout = parse(sections.at(chosen));
    std::string whole;
    std::string frac;
    roundedDigits(value, significant, layout.decCount, whole, frac);

    if (isZero(whole, frac)) {
        if (hasZero) {
            const Layout zero = parse(sections.at(2));
            return render(zero, {}, std::string(std::size_t(zero.decCount), '0'), false, fs);
        }
        // A negative value that rounds to zero with no zero section falls back to the first
        // section, with that section's own count of zero decimals: -0.001 under "0.00;(0.00)"
        // shows "0.00".
        if (chosen != 0) {
            layout = parse(sections.at(0));
            frac.assign(std::size_t(layout.decCount), '0');
        }
        return render(layout, {}, frac, false, fs);
    }
    return render(layout, whole, frac, negative && chosen == 0, fs);
}

} // namespace

QString formatFloat(Extended value, const QString &mask, const FormatSettings &fs)
{
    return formatAt(value, mask, fs, 15);
}

// 18 significant digits instead of 15 keep the cents of amounts with more than 13 integer digits.
QString formatMoney(Extended value, const FormatSettings &fs)
{
    return formatAt(value, QStringLiteral("##,##0.00"), fs, 18);
}

} // namespace ravelo
