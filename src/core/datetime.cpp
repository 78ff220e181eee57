/*
 * Converts between Qt dates and times and TDateTime, a double counting days from 30 December 1899
 * with the time of day as its fraction. Delphi-style picture formats (d, m, y, h, n, s, z, am/pm,
 * quoted literals) are translated into Qt format strings, using the separators from
 * FormatSettings. Text is parsed by hand, numeric dates in the picture's field order and times as
 * h:m[:s[.z]] with an optional AM/PM, and dates fall back to Qt's parser. Apart from reading the
 * current year, every function depends only on its arguments.
 */
#include "core/datetime.h"

#include "core/errors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ravelo {

namespace {

// 24 × 60 × 60 × 1000.
constexpr qint64 kMsecsPerDay = 86400000;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

// Appends one literal character, quoting letters so Qt does not read them.
void appendLiteral(QString &out, QChar c)
{
    // Qt writes a literal quote as two quotes. A letter such as h would otherwise be read as a
    // field, so it is quoted.
    if (c == u'\'')
        out += QStringLiteral("''");
    else if (c.isLetter())
        out += u'\'' + QString(c) + u'\'';
    else
        out += c;
}

// Whole days and milliseconds of the day, with the time of day taken from the
// magnitude of the fraction also before the epoch.
bool split(TDateTime value, qint64 &days, qint64 &msecs)
{
    // Refuses NaN, infinity and anything beyond three million days either side of the epoch.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return false;
    const double whole = std::trunc(value);
    days = static_cast<qint64>(whole);
    // Uses the fraction's magnitude, so -1.25 gives day -1 at 06:00, not the day before at 18:00.
    msecs = std::llround(std::fabs(value - whole) * kMsecsPerDay);
    // Rounding can reach a full day, for example .99999999999 × 86400000 rounds to 86400000, which
    // rolls over to midnight of the next day.
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        ++days;
    }
    return true;
}

int expandTwoDigitYear(int yy)
{
    const int current = QDate::currentDate().year();
    // Picks the year within (current − 50, current + 50]. If current % 100 is 20, yy 99 lands 79
    // years ahead and drops back one century.
    int year = current - current % 100 + yy;
    if (year > current + 50)
        year -= 100;
    else if (year <= current - 50)
        year += 100;
    return year;
}

// Order of day, month and year in a picture date format, as 'd', 'm', 'y'.
std::array<char, 3> fieldOrder(const QString &picture)
{
    std::array<char, 3> order{};
    int n = 0;
    QChar quote;
    // Quoted text is skipped, and only the first d, m and y count, so yyyy-mm-dd gives y, m, d. If
    // any of the three is missing, the result is d, m, y.
    for (const QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        const char l = char(c.toLower().unicode());
        if ((l == 'd' || l == 'm' || l == 'y') &&
            std::find(order.begin(), order.begin() + n, l) == order.begin() + n)
            order[n++] = l;
    }
    if (n < 3)
        return {'d', 'm', 'y'};
    return order;
}

bool parseNumericDate(const QString &text, const FormatSettings &fs, QDate &out)
{
    const QStringList parts = text.split(fs.dateSeparator);
    // Two or three parts of one to four digits each; anything else is left to the Qt fallback.
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    std::array<int, 3> numbers{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 4)
            return false;
        for (const QChar c : p) {
            if (c < u'0' || c > u'9')
                return false;
        }
        numbers[i] = p.toInt();
    }

    // The year stays the current one when only two parts were typed.
    int day = 0, month = 0, year = QDate::currentDate().year();
    qsizetype next = 0;
    for (const char field : fieldOrder(fs.shortDateFormat)) {
        // With two parts, the year is skipped, so 5/3 under a d/m/y picture gives day 5, month 3
        // of the current year.
        if (field == 'y' && parts.size() == 2)
            continue;
        const int n = numbers[next];
        if (field == 'd')
            day = n;
        else if (field == 'm')
            month = n;
        else
            year = parts[next].size() <= 2 ? expandTwoDigitYear(n) : n;
        ++next;
    }
    // QDate rejects days such as 31/02, and out is then left untouched.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    out = date;
    return true;
}

// Digits from pos; false when there is none.
bool leNumero(const QString &s, qsizetype &pos, int maxDigitos, int &out)
{
    const qsizetype inicio = pos;
    out = 0;
    // Stops after maxDigitos, so "123" with a limit of 2 reads 12 and leaves pos at the 3.
    while (pos < s.size() && pos - inicio < maxDigitos && s.at(pos) >= u'0' && s.at(pos) <= u'9')
        out = out * 10 + (s.at(pos++).unicode() - u'0');
    return pos > inicio;
}

// 0 none, 1 AM, 2 PM; cuts the marker off the text.
int tiraAmPm(QString &s)
{
    // Checks AM before PM, as a suffix or a prefix, ignoring case.
    for (const auto &[marca, valor] :
         {std::pair{QStringLiteral("AM"), 1}, std::pair{QStringLiteral("PM"), 2}}) {
        if (s.endsWith(marca, Qt::CaseInsensitive)) {
            s = s.chopped(marca.size()).trimmed();
            return valor;
        }
        if (s.startsWith(marca, Qt::CaseInsensitive)) {
            s = s.mid(marca.size()).trimmed();
            return valor;
        }
    }
    return 0;
}

} // namespace

QString qtFormatOf(const QString &picture, const FormatSettings &fs)
{
    // Decided once for the whole picture: any AM/PM marker makes every hour 12-hour (h), otherwise
    // 24-hour (H).
    const bool twelveHour = picture.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
                            picture.contains(QStringLiteral("ampm"), Qt::CaseInsensitive) ||
                            picture.contains(QStringLiteral("a/p"), Qt::CaseInsensitive);
    QString out;
    // Cleared by each field other than h, so only an m that directly follows an hour field is read
    // as minutes.
    bool afterHour = false; // "m" right after an hour means minutes
    qsizetype i = 0;
    while (i < picture.size()) {
        const QChar c = picture.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype end = picture.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the picture as literal text.
            if (end < 0)
                end = picture.size();
            for (qsizetype k = i + 1; k < end; ++k)
                appendLiteral(out, picture.at(k));
            i = end + 1;
            continue;
        }
        const QStringView rest = QStringView(picture).mid(i);
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive) || rest.startsWith(u"ampm", Qt::CaseInsensitive) ||
            rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
            // The case of the marker's first letter picks AP or ap.
            out += c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            // a/p is 3 characters; am/pm has its slash at index 2 and is 5; ampm is 4.
            i += rest.startsWith(u"a/p", Qt::CaseInsensitive) ? 3 : (rest.at(2) == u'/' ? 5 : 4);
            continue;
        }
        const char l = char(c.toLower().unicode());
        qsizetype run = 1;
        // Only field letters are counted as runs; any other character is handled one at a time.
        if (QStringLiteral("dmyhnsz").contains(QChar(l))) {
            while (i + run < picture.size() && picture.at(i + run).toLower() == c.toLower())
                ++run;
        }
        switch (l) {
        case 'd':
            // Five or more d stand for the whole short date format. The inequality stops a short
            // format that itself contains ddddd from recursing without end.
            if (run >= 5 && picture != fs.shortDateFormat)
                out += qtFormatOf(fs.shortDateFormat, fs);
            else
                out += QString(run, u'd');
            afterHour = false;
            break;
        case 'm':
            if (afterHour)
                out += run == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            else
                out += QString(std::min<qsizetype>(run, 4), u'M');
            afterHour = false;
            break;
        case 'y':
            // A run of three y also becomes yyyy.
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            afterHour = false;
            break;
        case 'h':
            out += QString(std::min<qsizetype>(run, 2), twelveHour ? u'h' : u'H');
            afterHour = true;
            break;
        case 'n':
            out += run == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            afterHour = false;
            break;
        case 's':
            out += run == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            afterHour = false;
            break;
        case 'z':
            // One or two z give z; three or more give zzz.
            out += run < 3 ? QStringLiteral("z") : QStringLiteral("zzz");
            afterHour = false;
            break;
        case '/':
            // / and : mean the configured separators, not the characters themselves.
            appendLiteral(out, fs.dateSeparator);
            break;
        case ':':
            appendLiteral(out, fs.timeSeparator);
            break;
        default:
            for (qsizetype k = 0; k < run; ++k)
                appendLiteral(out, c);
        }
        i += run;
    }
    return out;
}

TDateTime toDateTime(const QDate &date, const QTime &time)
{
    const double days = double(epoch().daysTo(date));
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / kMsecsPerDay : 0.0;
    // Subtracts the fraction for negative days, mirroring split, so day -1 at 06:00 gives -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

TDateTime toDateTime(const QDateTime &dt)
{
    return toDateTime(dt.date(), dt.time());
}

QDate dateOf(TDateTime value)
{
    // An out-of-range value gives an invalid QDateTime, and so an invalid QDate.
    return qDateTimeOf(value).date();
}

QTime timeOf(TDateTime value)
{
    qint64 days = 0, msecs = 0;
    if (!split(value, days, msecs))
        return QTime();
    // split keeps msecs below one day, so the value fits an int.
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QDateTime qDateTimeOf(TDateTime value)
{
    qint64 days = 0, msecs = 0;
    if (!split(value, days, msecs))
        return QDateTime();
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString dateToStr(const QDate &date, const FormatSettings &fs)
{
    return date.toString(qtFormatOf(fs.shortDateFormat, fs));
}

QString timeToStr(const QTime &time, const FormatSettings &fs)
{
    return time.toString(qtFormatOf(fs.longTimeFormat, fs));
}

bool tryStrToDate(const QString &text, QDate &out, const FormatSettings &fs)
{
    const QString t = text.trimmed();
    // Numeric input is tried first; month names and other literals are left for Qt's parser with
    // the same format.
    if (parseNumericDate(t, fs, out))
        return true;
    // Formats with month names or other literals.
    const QDate date = QDate::fromString(t, qtFormatOf(fs.shortDateFormat, fs));
    if (!date.isValid())
        return false;
    out = date;
    return true;
}

QDate strToDate(const QString &text, const FormatSettings &fs)
{
    QDate date;
    if (!tryStrToDate(text, date, fs))
        throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(text));
    return date;
}

bool tryStrToTime(const QString &text, QTime &out, const FormatSettings &fs)
{
    QString s = text.trimmed();
    // The marker is removed before the digits are read, so "8:30 PM" and "PM 8:30" parse alike.
    const int ampm = tiraAmPm(s);
    qsizetype pos = 0;
    int h = 0, m = 0, sec = 0, ms = 0;
    // Hour, separator and minute are required; seconds and milliseconds are optional.
    if (!leNumero(s, pos, 2, h) || pos >= s.size() || s.at(pos++) != fs.timeSeparator ||
        !leNumero(s, pos, 2, m))
        return false;
    if (pos < s.size() && s.at(pos) == fs.timeSeparator) {
        ++pos;
        if (!leNumero(s, pos, 2, sec))
            return false;
        if (pos < s.size() && (s.at(pos) == fs.decimalSeparator || s.at(pos) == u'.')) {
            ++pos;
            if (!leNumero(s, pos, 3, ms))
                return false;
        }
    }
    // Any trailing character rejects the whole text.
    if (pos != s.size())
        return false;
    if (ampm != 0) {
        if (h < 1 || h > 12)
            return false;
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13. Hours outside 1–12 with a marker
        // are refused.
        h = h % 12 + (ampm == 2 ? 12 : 0);
    }
    // QTime refuses out-of-range values such as hour 24 or minute 60.
    const QTime t(h, m, sec, ms);
    if (!t.isValid())
        return false;
    out = t;
    return true;
}


QTime strToTime(const QString &text, const FormatSettings &fs)
{
    QTime t;
    // Same parse as tryStrToTime; the failure becomes a ConversionError that quotes the text.
    if (!tryStrToTime(text, t, fs))
        throw ConversionError(QStringLiteral("'%1' não é um horário válido").arg(text));
    return t;
}

} // namespace ravelo
