#pragma once

#include "core/formatsettings.h"
#include "platform/platform.h"

#include <QChar>
#include <QString>
#include <QVariant>

namespace ravelo::modelo {

// The digits 0-9 of Texto in order; eleven zeros when there is none.
QString SoNumeros(const QString &Texto);

// Every comma becomes a point, for numbers composed into statements.
QString TrocaVirgula(const QString &str);

// Cuts str to tamano characters, or appends caracter (tamano - length) times.
QString lpad(const QString &str, qint32 tamano, const QString &caracter);

// A short-format date as year, two-digit month and two-digit day ("20240305").
// Raises ConversionError when data1 is not a date.
QString MySqlDate(const QString &data1, const FormatSettings &fs = formatSettings());

using BeepFunction = void (*)();

// Key filter of a decimal edit box holding cValor: a point or comma becomes the
// comma (only one allowed); anything but digits, comma, bell and backspace is
// refused with a beep. A refused key is set to the null character.
void PontoDecimal(QChar &Key, const QString &cValor, BeepFunction beep = &platform::messageBeep);

// Key filter of a whole-number edit box: only digits and backspace pass, silently.
void PontoInteiro(QChar &Key, const QString &cValor);

// Without blanks and control characters at both ends and zeros at the front;
// the last character is kept even when it is a zero.
QString RemoveZeros(const QString &S);

// Without ampersands (accelerator marks).
QString RetiraMarcas(const QString &StrTxt);

// Accented Latin letters become their base letters; markup characters become
// blanks. The length never changes.
QString RetiraAcentuacao(const QString &str);

// Without points.
QString RetiraPonto(const QString &v);

// Whether the value's text reads as a number that fits the money type. Never raises.
bool ENumero(const QVariant &cCampo, const FormatSettings &fs = formatSettings());

} // namespace ravelo::modelo
