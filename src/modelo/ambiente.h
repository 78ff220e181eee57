#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ravelo {
struct AppSettings;
}

// Qt face of the operating system services in platform/platform.h.
namespace ravelo::platform {

// Folder of the running executable, without a trailing separator.
QString executableDir();
// The Windows folder ("C:\Windows"); "/" elsewhere.
QString windowsDirectory();
// Every plain file directly in folder goes; silent.
void deletePlainFiles(const QString &folder);
// A document or address opened with its associated program; result not examined.
void openUrl(const QString &url);
// Bytes sent to a printer queue as they are; an empty text, or why it failed.
QString printRaw(const QString &printer, const QString &title, const QByteArray &data);
// The queue's port or device address; empty when the queue is unknown.
QString printerPort(const QString &printer);

} // namespace ravelo::platform

// The base form's machine helpers. System errors that reach the caller come as
// RaveloError.
namespace ravelo::modelo {

void bloquearUSB();
void desbloquearUSB();
// Returns the shortcut file it tried to save.
QString CriarAtalho(const QString &ANomeArquivo, const QString &AParametros, const QString &ADiretorioInicial,
                    const QString &ANomedoAtalho, const QString &APastaDoAtalho);
void EscondeTaskBar(bool Visible);
QString Func_getComputerName();
QString SysUserName();
QString SysTempDir();
QString SysWinDir();
// Drive T: goes to the share set in ravelo.ini; nothing when none is set.
void MapearUnidadeRede(const AppSettings &settings);
// Qt's network information where a backend answers, else the system's probe.
bool DetectarInternet();
// False when refused (a text over 1024 characters) or not started.
bool ExecutePrograma(const QString &Nome, const QString &Parametros);
// Lets waiting events run before it returns.
void TrimAppMemorySize();
void DeletaArqTemporarios();
void ListarArquivos(const QString &Diretorio, bool Sub);
// owner: the native handle of the application's window, or 0.
void ShowFolder(const QString &strFolder, quintptr owner);
QString NumeroSerie(const QString &Unidade);
bool DesligarMeuWindows(quint32 RebootParam);

} // namespace ravelo::modelo
