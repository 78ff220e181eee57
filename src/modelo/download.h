#pragma once

#include <QString>
#include <QtGlobal>

namespace ravelo {
struct AppSettings;
struct FtpSettings;
} // namespace ravelo

namespace ravelo::modelo {

// Told how a transfer goes while it runs; returning false stops it.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // total is 0 while unknown.
    virtual bool progress(qint64 received, qint64 total) = 0;
};

enum class TransferStatus { Done, Failed, Cancelled };

struct TransferResult {
    TransferStatus status = TransferStatus::Failed;
    int curlCode = 0;
    QString error; // the transfer library's text; never holds a password
    bool ok() const { return status == TransferStatus::Done; }
};

// Text of BaixaUnico's warning when the transfer fails.
inline constexpr char16_t kUpdateFailed[] = u"Não foi possível atualizar, por favor, tente mais tarde";

// The remote folder of the maker's FTP server.
inline constexpr char kRemoteFolder[] = "/public_html/sistema";

// Fetches url into target, in binary. The bytes go to a temporary file beside
// target that replaces it only once complete, so a failed or cancelled
// transfer leaves an existing target as it was. Never raises.
TransferResult fetchToFile(const QString &url, const QString &target, const QString &user = {},
                           const QString &password = {}, TransferProgress *progress = nullptr);

// Updates NomeDoArquivo in exeDir from the maker's FTP server (ftp/host, port,
// user and password of ravelo.ini, set on idFtp). A failed connection, login,
// folder change or listing raises RaveloError and shows nothing; a failed
// transfer shows the warning once and returns; a cancelled one returns.
void BaixaUnico(FtpSettings &idFtp, const AppSettings &settings, const QString &exeDir,
                const QString &NomeDoArquivo, TransferProgress *progress = nullptr);

// Fetches Arquivo from the remote folder of the FTP server at ftp/address with
// the second password into the folder Dest. Any failure raises RaveloError.
void BaixarAquivo(const AppSettings &settings, const QString &Arquivo, const QString &Dest,
                  TransferProgress *progress = nullptr);

// Fetches any web or FTP address into the file Dest; true when it arrived whole.
bool DownloadFile(const QString &Source, const QString &Dest, TransferProgress *progress = nullptr);

} // namespace ravelo::modelo
