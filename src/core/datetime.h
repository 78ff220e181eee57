#pragma once

#include "core/formatsettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace ravelo {

// Date-time as days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

TDateTime toDateTime(const QDate &date, const QTime &time = QTime(0, 0));
TDateTime toDateTime(const QDateTime &dt);
QDate dateOf(TDateTime value);
QTime timeOf(TDateTime value);
QDateTime qDateTimeOf(TDateTime value);

// Text forms under the format settings (short date, long time).
QString dateToStr(const QDate &date, const FormatSettings &fs = formatSettings());
QString timeToStr(const QTime &time, const FormatSettings &fs = formatSettings());

// Raises ConversionError "'<text>' não é uma data válida".
QDate strToDate(const QString &text, const FormatSettings &fs = formatSettings());
bool tryStrToDate(const QString &text, QDate &out, const FormatSettings &fs = formatSettings());

// Time text, hours and minutes required: "h:m", "h:m:s" or "h:m:s.zzz" with the
// time separator, optional AM/PM. Raises ConversionError "'<text>' não é um
// horário válido".
QTime strToTime(const QString &text, const FormatSettings &fs = formatSettings());
bool tryStrToTime(const QString &text, QTime &out, const FormatSettings &fs = formatSettings());

// Qt format string for a picture format; "/" and ":" stand for the separators of fs.
QString qtFormatOf(const QString &picture, const FormatSettings &fs = formatSettings());

} // namespace ravelo
