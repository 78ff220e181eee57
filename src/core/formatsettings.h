#pragma once

#include <QChar>
#include <QString>

namespace ravelo {

// Process-wide number and date formats. Formats use the classic picture letters:
// d, dd, m, mm (month), yyyy, yy, h, hh, n/nn or mm after h (minutes), s, ss.
struct FormatSettings {
    QChar decimalSeparator;
    QChar thousandSeparator;
    QChar dateSeparator;
    QChar timeSeparator;
    QString shortDateFormat;
    QString shortTimeFormat;
    QString longTimeFormat;
};

// The settings in force; start from the system's regional settings.
FormatSettings &formatSettings();

// Settings as the system's regional settings give them.
FormatSettings systemFormatSettings();

// Decimal comma, thousands point, "dd/mm/yyyy", "hh:mm:ss", date separator "/".
FormatSettings shopFormatSettings();
// Puts shopFormatSettings() in force for the whole process.
void applyShopFormats();

// Restores the system's settings (tests).
void resetFormatSettings();

} // namespace ravelo
