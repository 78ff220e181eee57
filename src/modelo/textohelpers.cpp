/*
 * Small text helpers for edit boxes, numbers and dates; none of them touches a database. Most are
 * single passes over the characters. ENumero goes through variantText, which turns a field value
 * into the text the number parser reads, then converts the result to the money type to test its
 * range.
 */
#include "modelo/textohelpers.h"

#include "core/datetime.h"
#include "core/money.h"
#include "core/numbertext.h"

namespace ravelo::modelo {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString removeAll(QString text, QChar c)
{
    return text.remove(c);
}

// Maps one character. ASCII passes unchanged except the six markup signs, which become blanks.
// Latin-1 accented letters become their base letters, e.g. 0xC3 gives 'A' and 0xE7 gives 'c'.
// Anything else is returned unchanged.
QChar plainLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        switch (u) {
        case u'#':
        case u'&':
        case u'\'':
        case u'<':
        case u'>':
        case u'|':
            return u' ';
        default:
            return c;
        }
    }
    switch (u) {
    case 0xA7: // section sign
    case 0xAA: // ordinal indicators
    case 0xBA:
    case 0xB9: // superscript digits
    case 0xB2:
    case 0xB3:
    case 0xB4: // acute accent
        return u' ';
    case 0xC7:
        return u'C';
    case 0xD1:
        return u'N';
    case 0xE7:
        return u'c';
    case 0xF1:
        return u'n';
    }
    if (u >= 0xC0 && u <= 0xC4)
        return u'A';
    if (u >= 0xC8 && u <= 0xCB)
        return u'E';
    if (u >= 0xCC && u <= 0xCF)
        return u'I';
    if (u >= 0xD2 && u <= 0xD6)
        return u'O';
    if (u >= 0xD9 && u <= 0xDC)
        return u'U';
    if (u >= 0xE0 && u <= 0xE4)
        return u'a';
    if (u >= 0xE8 && u <= 0xEB)
        return u'e';
    if (u >= 0xEC && u <= 0xEF)
        return u'i';
    if (u >= 0xF2 && u <= 0xF6)
        return u'o';
    if (u >= 0xF9 && u <= 0xFC)
        return u'u';
    return c;
}

// The text a field value shows: empty for null, numbers in the general format.
QString variantText(const QVariant &value, const FormatSettings &fs)
{
    // An invalid or null variant gives empty text.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(value.toDouble(), fs);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::QDate:
        return dateToStr(value.toDate(), fs);
    default:
        break;
    }
    // Currency is a custom type, so it is matched outside the switch on fixed type ids.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return floatToStr(value.value<Currency>().toExtended(), fs);
    return value.toString();
}

} // namespace

QString SoNumeros(const QString &Texto)
{
    QString digits;
    for (const QChar c : Texto) {
        if (isAsciiDigit(c))
            digits += c;
    }
    // "12.345-6" gives "123456"; "abc" gives eleven zeros.
    return digits.isEmpty() ? QStringLiteral("00000000000") : digits;
}

QString TrocaVirgula(const QString &str)
{
    QString out = str;
    return out.replace(u',', u'.');
}

QString lpad(const QString &str, qint32 tamano, const QString &caracter)
{
    const qsizetype length = str.size();
    // A string longer than tamano is cut, e.g. ("abcdef", 3) gives "abc"; a zero or negative
    // tamano gives empty.
    if (length > tamano)
        return tamano <= 0 ? QString() : str.left(tamano);
    QString out = str;
    // caracter is appended whole each time, so ("ab", 5, "0") gives "ab000", and a two-character
    // caracter gives a longer result.
    for (qsizetype i = length; i < tamano; ++i)
        out += caracter;
    return out;
}

QString MySqlDate(const QString &data1, const FormatSettings &fs)
{
    const QDate date = strToDate(data1, fs);
    // The year is not padded; month 3 and day 7 become "03" and "07".
    return QString::number(date.year()) + QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0')) +
           QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'));
}

void PontoDecimal(QChar &Key, const QString &cValor, BeepFunction beep)
{
    // Example: '.' with cValor "12" becomes ','; with cValor "1,2" it beeps and is nulled.
    if (Key == u',' || Key == u'.') {
        Key = u',';
        if (cValor.contains(u',')) {
            beep();
            Key = QChar();
        }
    }
    // The null left above fails here too: a second comma beeps twice.
    if (Key != QChar(7) && Key != QChar(8) && Key != u',' && !isAsciiDigit(Key)) {
        beep();
        Key = QChar();
    }
}

void PontoInteiro(QChar &Key, const QString &)
{
    if (Key != QChar(8) && !isAsciiDigit(Key))
        Key = QChar();
}

QString RemoveZeros(const QString &S)
{
    // Example: "  007 " keeps only "7", "000" keeps "0", and an empty or all-blank S gives empty.
    qsizetype last = S.size(); // 1-based index of the last kept character
    while (last > 0 && S.at(last - 1).unicode() <= 32)
        --last;
    qsizetype first = 1;
    while (first < last && (S.at(first - 1).unicode() <= 32 || S.at(first - 1) == u'0'))
        ++first;
    return S.mid(first - 1, last - first + 1);
}

QString RetiraMarcas(const QString &StrTxt)
{
    return removeAll(StrTxt, u'&');
}

QString RetiraAcentuacao(const QString &str)
{
    QString out = str;
    for (QChar &c : out)
        c = plainLetter(c);
    return out;
}

QString RetiraPonto(const QString &v)
{
    return removeAll(v, u'.');
}

bool ENumero(const QVariant &cCampo, const FormatSettings &fs)
{
    try {
        Extended value = 0;
        if (!tryStrToFloat(variantText(cCampo, fs), value, fs))
            return false;
        // Called only for its range check: a value too large for the money type throws, and the
        // catch turns that into false.
        Currency::fromFloat(value);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace ravelo::modelo
