/*
 * Holds the process-wide number and date settings, built from the system locale on first use and
 * replaced as a whole by the shop preset or a reset. The locale's Qt formats are translated to the
 * picture letters, and the date and time separators are then taken from the translated formats.
 */
#include "core/formatsettings.h"

#include <QLocale>

namespace ravelo {

namespace {

// Qt's date/time format letters to the picture letters the program uses.
QString pictureFromQt(const QString &qt)
{
    QString out;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt.at(i);
        // Quoted Qt text becomes double-quoted literal text; an unclosed quote takes the rest of
        // the format.
        if (c == u'\'') {
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? qt.size() : end;
            out += u'"' + qt.mid(i + 1, stop - i - 1) + u'"';
            i = stop;
            continue;
        }
        switch (c.unicode()) {
        // Qt writes month as 'M' and minutes as 'm', while the picture letters use 'm' for month
        // and 'n' for minutes.
        case 'M':
            out += u'm';
            break;
        case 'H':
            out += u'h';
            break;
        case 'm':
            out += u'n';
            break;
        case 'A':
        case 'a':
            // "AP" or "ap" is one marker: the second letter is skipped so it does not end up as a
            // literal.
            if (i + 1 < qt.size() && (qt.at(i + 1) == u'P' || qt.at(i + 1) == u'p'))
                ++i;
            out += c == u'A' ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
            break;
        case 't':
            // Time zone: no picture letter for it.
            while (i + 1 < qt.size() && qt.at(i + 1) == u't')
                ++i;
            break;
        default:
            out += c;
        }
    }
    // Trimmed because dropping a time zone can leave a blank at either end.
    return out.trimmed();
}

// First character of a format that is not a picture letter nor a blank.
QChar separatorIn(const QString &format, QChar fallback)
{
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != u'\'' && c != u'"')
            return c;
    }
    return fallback;
}

QChar firstOf(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

} // namespace

FormatSettings systemFormatSettings()
{
    const QLocale locale = QLocale::system();
    FormatSettings fs;
    fs.decimalSeparator = firstOf(locale.decimalPoint(), u'.');
    fs.thousandSeparator = firstOf(locale.groupSeparator(), u',');
    fs.shortDateFormat = pictureFromQt(locale.dateFormat(QLocale::ShortFormat));
    fs.shortTimeFormat = pictureFromQt(locale.timeFormat(QLocale::ShortFormat));
    fs.longTimeFormat = pictureFromQt(locale.timeFormat(QLocale::LongFormat));
    fs.dateSeparator = separatorIn(fs.shortDateFormat, u'/');
    fs.timeSeparator = separatorIn(fs.longTimeFormat, u':');
    return fs;
}

FormatSettings &formatSettings()
{
    // Built once, on the first call; assignments through the returned reference change what every
    // caller using the default argument sees.
    static FormatSettings settings = systemFormatSettings();
    return settings;
}

FormatSettings shopFormatSettings()
{
    FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u'.';
    fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.shortTimeFormat = QStringLiteral("hh:mm:ss");
    fs.longTimeFormat = QStringLiteral("hh:mm:ss");
    fs.dateSeparator = u'/';
    fs.timeSeparator = u':';
    return fs;
}

void applyShopFormats()
{
    formatSettings() = shopFormatSettings();
}

void resetFormatSettings()
{
    formatSettings() = systemFormatSettings();
}

} // namespace ravelo
