#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Services of the operating system, in plain C++ so each backend builds on its
// own. Texts are wide: UTF-16 on Windows, UTF-32 elsewhere (turned into UTF-8
// at the system calls).
namespace ravelo::platform {

// A system call whose failure reaches the caller; code() is the system's number.
class PlatformError : public std::runtime_error {
public:
    PlatformError(const std::string &what, long code) : std::runtime_error(what), m_code(code) {}
    long code() const { return m_code; }

private:
    long m_code;
};

// ExecutePrograma refuses a program name or parameter text longer than this.
inline constexpr std::size_t kMaxExecuteText = 1024;

// Shutdown flags of DesligarMeuWindows, as Windows numbers them.
inline constexpr std::uint32_t kLogoff = 0x0;
inline constexpr std::uint32_t kShutdown = 0x1;
inline constexpr std::uint32_t kReboot = 0x2;
inline constexpr std::uint32_t kForce = 0x4;
inline constexpr std::uint32_t kPowerOff = 0x8;

// The system's default beep (MessageBeep with type 0 on Windows).
void messageBeep();

// Turns the system warning beep off for the session (nothing elsewhere).
// Failures are ignored.
void disableWarningBeep();

// Folder of the running executable, without a trailing separator.
std::wstring exeFolder();

// Deletes every plain file directly in folder, hidden ones included; never a
// sub-folder or anything inside one. Silent: a missing folder or a file that
// cannot be deleted is passed over.
void deletePlainFilesIn(const std::wstring &folder);

// Opens a document or address with its associated program ("open" verb).
// Result not examined.
void shellOpen(const std::wstring &address);

// USB storage driver: disabled / on demand. Silent without the right or the
// key; a write that fails once the key is open raises PlatformError.
void bloquearUSB();
void desbloquearUSB();

// A shortcut on the current user's desktop to ANomeArquivo with AParametros,
// starting in ADiretorioInicial, named ANomedoAtalho. APastaDoAtalho is not used.
// Returns the file it tried to save; a failing save is not examined. Raises
// PlatformError when the shell link object cannot be made.
std::wstring CriarAtalho(const std::wstring &ANomeArquivo, const std::wstring &AParametros,
                         const std::wstring &ADiretorioInicial, const std::wstring &ANomedoAtalho,
                         const std::wstring &APastaDoAtalho);

// Shows (true) or hides the taskbar; nothing where there is none.
void EscondeTaskBar(bool Visible);

std::wstring Func_getComputerName();
std::wstring SysUserName();
// With a trailing separator; empty when the system gives none.
std::wstring SysTempDir();
// Without a trailing separator.
std::wstring SysWinDir();

// Maps drive T: to share, remembered for the next logon. Nothing when share is
// empty. Result not examined.
void MapearUnidadeRede(const std::wstring &share);

bool DetectarInternet();

// Starts Nome (a program or a document) with Parametros, maximized. False when
// a text is longer than kMaxExecuteText (nothing is started) or, where the
// system says so, when nothing could be started.
bool ExecutePrograma(const std::wstring &Nome, const std::wstring &Parametros);

// Gives as much of the process's memory back to the system as it takes.
// Every failure is swallowed.
void TrimAppMemorySize();

// Empties the current user's Internet cache; failures not examined.
void DeletaArqTemporarios();

// Does nothing.
void ListarArquivos(const std::wstring &Diretorio, bool Sub);

// Opens a file-manager window on strFolder; owner is the native window handle
// of the application's window (may be null). Result not examined.
void ShowFolder(const std::wstring &strFolder, void *owner);

// The volume serial of Unidade as eight upper-case hex digits; " " when it
// cannot be read.
std::wstring NumeroSerie(const wchar_t *Unidade);

// Asks the system to end the session with RebootParam (the k* flags); true
// when the system accepted.
bool DesligarMeuWindows(std::uint32_t RebootParam);

// Shared by the backends.

// Eight upper-case hex digits, leading zeros kept.
std::wstring formatSerial(std::uint32_t serial);

// The words of a parameter text, split as a Windows command line is: blanks
// separate, double quotes group, a backslash before a quote escapes it.
std::vector<std::wstring> splitParameters(const std::wstring &text);

// Sends bytes to a printer queue as they are, past any driver (a text job for
// a dot-matrix printer). Returns an empty text, or why it failed (UTF-8).
std::string printRaw(const std::wstring &printer, const std::wstring &title, const std::string &data);

// The port or device address of a printer queue ("LPT1:", "socket://..."); empty
// when the queue is unknown.
std::wstring printerPort(const std::wstring &printer);

} // namespace ravelo::platform
