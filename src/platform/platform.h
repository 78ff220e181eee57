#pragma once

#include <QByteArray>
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

// Deletes every plain file directly in folder, hidden ones included; never a
// sub-folder or anything inside one. Silent: a missing folder or a file that
// cannot be deleted is passed over.
void deletePlainFiles(const QString &folder);

// Opens a document or address with its associated program. Result not examined.
void openUrl(const QString &url);

// Sends bytes to a printer queue as they are, past any driver (a text job for
// a dot-matrix printer). Returns an empty text, or why it failed.
QString printRaw(const QString &printer, const QString &title, const QByteArray &data);

// The port or device address of a printer queue ("LPT1:", "socket://..."); empty
// when the queue is unknown.
QString printerPort(const QString &printer);

} // namespace ravelo::platform
