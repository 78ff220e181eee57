/*
 * Downloads over libcurl. Sink receives the bytes of one request into a file or a buffer, and
 * notes write failure or cancellation. Session owns one easy handle, configured once; run performs
 * a single request and turns the outcome into a TransferResult. fetch wraps run in a QSaveFile, so
 * the target is replaced only after a complete download. Four entry points share this path.
 * fetchToFile returns errors as a result, and DownloadFile reduces them to a bool. BaixaUnico
 * fetches an update from the FTP folder and shows a warning on failure. BaixarAquivo raises
 * RaveloError.
 */
#include "modelo/download.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "db/connectionsettings.h"
#include "modelo/ambiente.h"
#include "modelo/componentes.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace ravelo::modelo {

namespace {

// Where the bytes of one request go, and what happened to them.
struct Sink {
    // The file takes precedence: when both are set, writeData never touches buffer.
    QSaveFile *file = nullptr;
    QByteArray *buffer = nullptr;
    TransferProgress *progress = nullptr;
    bool writeFailed = false;
    bool cancelled = false;
};

// Returning any count but the full length makes curl stop with a write error. A short file write
// returns 0 for that reason. With neither target set, the bytes are dropped but still
// acknowledged.
size_t writeData(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const auto len = static_cast<qint64>(size * count);
    if (sink->file) {
        if (sink->file->write(data, len) != len) {
            sink->writeFailed = true;
            return 0;
        }
    } else if (sink->buffer) {
        sink->buffer->append(data, len);
    }
    return static_cast<size_t>(len);
}

// A nonzero return aborts the transfer; cancelled lets run report Cancelled rather than Failed.
// total can be 0 while the size is unknown.
int transferInfo(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *sink = static_cast<Sink *>(user);
    if (sink->progress && !sink->progress->progress(now, total)) {
        sink->cancelled = true;
        return 1;
    }
    return 0;
}

// One client session: requests on the same handle reuse its connection.
class Session {
public:
    Session()
    {
        static std::once_flag once;
        // Global initialisation runs once per process, even when several sessions start on
        // different threads.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_h = curl_easy_init();
        if (!m_h)
            throw RaveloError(QStringLiteral("Não foi possível iniciar a transferência de arquivos."));
        // Keeps curl from using signals for its timeouts, which would be unsafe with other threads
        // running.
        curl_easy_setopt(m_h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_h, CURLOPT_ERRORBUFFER, m_error);
        // An HTTP status of 400 or more counts as a failure instead of saving the server's error
        // page as the file.
        curl_easy_setopt(m_h, CURLOPT_FAILONERROR, 1L);
        // Web and FTP only: an address must not reach mail, shell or file services.
        curl_easy_setopt(m_h, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
        curl_easy_setopt(m_h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
        curl_easy_setopt(m_h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(m_h, CURLOPT_MAXREDIRS, 10L);
        // A server that stops sending for a minute counts as a lost connection.
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(m_h, CURLOPT_TRANSFERTEXT, 0L); // binary: a program file must arrive byte for byte
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &writeData);
        curl_easy_setopt(m_h, CURLOPT_XFERINFOFUNCTION, &transferInfo);
    }
    ~Session() { curl_easy_cleanup(m_h); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void account(const QString &user, const QString &password)
    {
        if (user.isEmpty())
            return;
        // curl keeps its own copy of string options, so the temporary UTF-8 buffers may go away
        // after the call.
        curl_easy_setopt(m_h, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(m_h, CURLOPT_PASSWORD, password.toUtf8().constData());
    }

    void ftp(const FtpSettings &s)
    {
        account(s.username, s.password);
        // "-" selects active FTP with the default local address; passive stays curl's default.
        if (!s.passive)
            curl_easy_setopt(m_h, CURLOPT_FTPPORT, "-");
        if (s.ipv4)
            curl_easy_setopt(m_h, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
        if (s.connectTimeout > 0)
            curl_easy_setopt(m_h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout));
    }

    // Runs one request into sink; the custom command replaces the listing command.
    TransferResult run(const QString &url, Sink &sink, const char *command = nullptr)
    {
        // Cleared so a message from an earlier request on this handle is not reported again.
        m_error[0] = '\0';
        curl_easy_setopt(m_h, CURLOPT_URL, url.toUtf8().constData());
        // A null command resets the handle to its normal request, so a download after a listing
        // does not repeat NLST.
        curl_easy_setopt(m_h, CURLOPT_CUSTOMREQUEST, command);
        curl_easy_setopt(m_h, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(m_h, CURLOPT_XFERINFODATA, &sink);
        // The progress callback is switched on only when someone is listening.
        curl_easy_setopt(m_h, CURLOPT_NOPROGRESS, sink.progress ? 0L : 1L);
        const CURLcode rc = curl_easy_perform(m_h);
        TransferResult r;
        r.curlCode = rc;
        if (rc == CURLE_OK && !sink.writeFailed) {
            r.status = TransferStatus::Done;
            return r;
        }
        r.status = sink.cancelled ? TransferStatus::Cancelled : TransferStatus::Failed;
        // A failed disk write reports the file's error, which tells more than curl's generic write
        // error.
        if (sink.writeFailed && sink.file)
            r.error = sink.file->errorString();
        else
            r.error = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(rc));
        return r;
    }

    // Fetches url into target through a temporary file beside it.
    TransferResult fetch(const QString &url, const QString &target, TransferProgress *progress)
    {
        // QSaveFile writes a temporary file beside target and renames it over target only on
        // commit.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return {TransferStatus::Failed, 0, file.errorString()};
        Sink sink;
        sink.file = &file;
        sink.progress = progress;
        TransferResult r = run(url, sink);
        if (r.ok() && !file.commit())
            return {TransferStatus::Failed, 0, file.errorString()};
        // Drops the temporary file; an existing target stays as it was.
        if (!r.ok())
            file.cancelWriting();
        return r;
    }

private:
    CURL *m_h = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
};

// A remote file name is a plain name: no folder, no control characters (an
// FTP command ends at a line break).
void checkRemoteName(const QString &name)
{
    // "." and ".." are refused along with empty names, since either would name a folder.
    bool ok = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            ok = false;
    if (!ok)
        throw RaveloError(QStringLiteral("Nome de arquivo inválido: \"%1\"").arg(name));
}

// The first character of kRemoteFolder is dropped and replaced by %2F, which makes the path
// absolute on the server.
QString ftpFolderUrl(const QString &host, int port)
{
    // %2F: the folder is absolute, not under the account's home folder.
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(port) + QStringLiteral("%2F") +
           QString::fromLatin1(kRemoteFolder).mid(1) + QLatin1Char('/');
}

QString encoded(const QString &name)
{
    // Percent-encoded so spaces, '#' or '?' in a name cannot change the meaning of the URL.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

TransferResult fetchToFile(const QString &url, const QString &target, const QString &user,
                           const QString &password, TransferProgress *progress)
{
    try {
        Session s;
        s.account(user, password);
        return s.fetch(url, target, progress);
    } catch (const std::exception &e) {
        // Catches any std::exception, including a handle that could not start, and reports it as a
        // Failed result instead of raising.
        return {TransferStatus::Failed, 0, QString::fromUtf8(e.what())};
    }
}

void BaixaUnico(FtpSettings &idFtp, const AppSettings &settings, const QString &exeDir,
                const QString &NomeDoArquivo, TransferProgress *progress)
{
    // Checked before anything on disk is touched.
    checkRemoteName(NomeDoArquivo);
    DeletaArqTemporarios();
    QDir().mkpath(exeDir);

    // Written into the caller's idFtp, so it keeps the server and account used.
    idFtp.host = settings.ftpHost;
    idFtp.port = settings.ftpPort;
    idFtp.username = settings.ftpUser;
    idFtp.password = settings.ftpPassword;

    Session s;
    s.ftp(idFtp);
    const QString folder = ftpFolderUrl(idFtp.host, idFtp.port);

    // Connect, log in, change to the folder and list the name. The listing is
    // not used; a name the server does not find lists as nothing.
    QByteArray listing;
    Sink listSink;
    listSink.buffer = &listing;
    const QByteArray nlst = "NLST " + NomeDoArquivo.toUtf8();
    const TransferResult listed = s.run(folder, listSink, nlst.constData());
    // Only the not-found codes are tolerated; any other listing failure, such as a refused login,
    // raises before the download starts.
    if (!listed.ok() && listed.curlCode != CURLE_REMOTE_FILE_NOT_FOUND &&
        listed.curlCode != CURLE_FTP_COULDNT_RETR_FILE)
        throw RaveloError(QStringLiteral("Falha ao acessar o servidor de atualização: %1").arg(listed.error));

    const TransferResult got =
        s.fetch(folder + encoded(NomeDoArquivo), exeDir + QLatin1Char('/') + NomeDoArquivo, progress);
    // Only a failure shows the warning; a cancelled download ends silently, and neither case
    // raises.
    if (got.status == TransferStatus::Failed)
        dialogs().message(QString::fromUtf16(kUpdateFailed), QStringLiteral("Atenção"), MsgIcon::Warning);
}

void BaixarAquivo(const AppSettings &settings, const QString &Arquivo, const QString &Dest,
                  TransferProgress *progress)
{
    checkRemoteName(Arquivo);
    Session s;
    // Uses ftpPassword2 and ftpAddress, unlike BaixaUnico, which uses ftpPassword and ftpHost.
    s.account(settings.ftpUser, settings.ftpPassword2);
    const TransferResult r = s.fetch(ftpFolderUrl(settings.ftpAddress, settings.ftpPort) + encoded(Arquivo),
                                     Dest + QLatin1Char('/') + Arquivo, progress);
    if (r.status == TransferStatus::Cancelled)
        throw RaveloError(QStringLiteral("Transferência de %1 cancelada.").arg(Arquivo));
    if (!r.ok())
        throw RaveloError(QStringLiteral("Não foi possível baixar o arquivo %1: %2").arg(Arquivo, r.error));
}

bool DownloadFile(const QString &Source, const QString &Dest, TransferProgress *progress)
{
    // Sends no credentials; every failure, cancellation included, gives false.
    return fetchToFile(Source, Dest, {}, {}, progress).ok();
}

} // namespace ravelo::modelo
