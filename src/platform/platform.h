#pragma once

#include <QString>
#include <QStringList>

namespace ravelo::platform {

// The system's default beep (MessageBeep with type 0 on Windows).
void messageBeep();

// Turns the system warning beep off for the session (SPI_SETBEEP on Windows;
// nothing elsewhere). Failures are ignored.
void disableWarningBeep();

// The Windows folder ("C:\Windows"); on other systems "/".
QString windowsDirectory();

// Folder of the running executable, without a trailing separator.
QString executableDir();

// Opens a document or address with its associated program. Result not examined.
void openUrl(const QString &url);

} // namespace ravelo::platform
