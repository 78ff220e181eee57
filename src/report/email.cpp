/*
 * Sends a message by SMTP through libcurl. enviarEmail first checks the recipients and the [mail]
 * server settings. It then calls tentar up to mail.attempts times, and always at least once. Each
 * try builds a fresh curl handle with the URL, TLS mode, timeouts, envelope sender and recipients,
 * headers, and a MIME body: the text part first, then one part per attachment. A failed try leaves
 * a Portuguese reason in detalhe through motivo. A missing attachment stops the retries at once.
 * cabecalho and semQuebras keep header values on one line and encode non-ASCII text.
 */
#include "report/email.h"

#include "core/errors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

namespace ravelo::report {

namespace {

// Any character outside printable ASCII (0x20 to 0x7e) sends the whole value as one UTF-8 base64
// encoded word. Example: a subject with "ó" is encoded, while "Vendas" goes as it is.
QByteArray cabecalho(const QString &texto)
{
    // Non-ASCII header text goes as an encoded word.
    for (const QChar c : texto)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return "=?UTF-8?B?" + texto.toUtf8().toBase64() + "?=";
    return texto.toUtf8();
}

// Removing CR and LF keeps a configured value from ending its header or SMTP command and starting
// another.
QByteArray semQuebras(const QString &s)
{
    QString t = s;
    t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return t.toUtf8();
}

// Owns a libcurl string list and frees it when it goes out of scope. curl_slist_append returns the
// new head, which is why p is reassigned. The lists must outlive curl_easy_perform, so they live
// in tentar's scope.
struct Lista {
    curl_slist *p = nullptr;
    ~Lista() { curl_slist_free_all(p); }
    void add(const QByteArray &s) { p = curl_slist_append(p, s.constData()); }
};

// What went wrong, in the operator's words; libcurl's own texts are English.
QString motivo(CURLcode rc)
{
    switch (rc) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral(
            "o endereço ou a porta do servidor de e-mail (seção [mail] de ravelo.ini) não é válido");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("o servidor de e-mail não foi encontrado; confira o host em ravelo.ini");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("o servidor de e-mail não atendeu; confira o host e a rede");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o servidor de e-mail demorou demais para responder");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("o servidor de e-mail recusou o usuário ou a senha");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("não foi possível abrir uma conexão segura com o servidor de e-mail");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("a conexão com o servidor de e-mail caiu");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral(
            "o servidor não respondeu como um servidor de e-mail; confira o host e a porta");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("o servidor de e-mail recusou o remetente ou o destinatário");
    default:
        // Codes not listed above still report their number, so the operator can quote it.
        return QStringLiteral("falha na comunicação com o servidor de e-mail (código %1)").arg(int(rc));
    }
}

// One complete delivery attempt. It returns libcurl's code and, on failure, sets detalhe to the
// reason.
CURLcode tentar(const MailSettings &mail, QString &detalhe)
{
    // The deleter runs on every return path, including the early return for a missing attachment.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return CURLE_FAILED_INIT;
    CURL *c = curl.get();
    const QByteArray url =
        (mail.ssl ? "smtps://" : "smtp://") + semQuebras(mail.host) + ':' + semQuebras(mail.port.trimmed());
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL fails the try when STARTTLS is not available, while CURLUSESSL_TRY goes on
    // without encryption.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(mail.tls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // 30 seconds to connect, 300 seconds for the whole transfer, attachments included.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    const QByteArray user = mail.username.toUtf8(), pass = mail.password.toUtf8();
    // Credentials are sent only with a non-empty user; a password alone is ignored.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    const QByteArray from = '<' + semQuebras(mail.from) + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    Lista rcpt;
    for (const QString &r : mail.recipients)
        rcpt.add('<' + semQuebras(r) + '>');
    // rcpt is declared in this scope so the list is still alive when curl_easy_perform runs.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.p);

    Lista headers;
    // The name gets a trailing space, is encoded if needed, then trimmed. Example: fromName "Loja"
    // gives "From: Loja <sender>", and an empty name gives "From: <sender>".
    const QString nomeFrom = mail.fromName.isEmpty() ? QString() : QString(mail.fromName + QLatin1Char(' '));
    headers.add("From: " + cabecalho(nomeFrom).trimmed() + (nomeFrom.isEmpty() ? "" : " ") + from);
    headers.add("To: " + semQuebras(mail.recipients.join(QStringLiteral(", "))));
    headers.add("Subject: " + cabecalho(semQuebras(mail.subject)));
    headers.add("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    // The part after the first '@' of the sender names the Message-ID domain; without one, a
    // reserved placeholder domain is used.
    const QString dominio = mail.from.section(QLatin1Char('@'), 1).trimmed();
    headers.add("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                semQuebras(dominio.isEmpty() ? QStringLiteral("ravelo.invalid") : dominio) + '>');
    // One Reply-To header per non-empty address; empty entries are skipped.
    for (const MailAddress &r : mail.replyTo)
        if (!r.address.isEmpty())
            headers.add("Reply-To: <" + semQuebras(r.address) + '>');
    if (mail.priority == MailPriority::High)
        headers.add("X-Priority: 1");
    if (mail.readingConfirmation)
        headers.add("Disposition-Notification-To: " + from);
    // libcurl takes custom message headers through this option for SMTP as well.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.p);

    // Declared after the handle, so the MIME tree is freed before the handle's cleanup runs.
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), &curl_mime_free);
    curl_mimepart *corpo = curl_mime_addpart(mime.get());
    // Body lines are joined with CRLF, the line ending SMTP expects.
    const QByteArray texto = mail.body.join(QStringLiteral("\r\n")).toUtf8();
    curl_mime_data(corpo, texto.constData(), size_t(texto.size()));
    curl_mime_type(corpo, mail.isHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    // Keeps each path's bytes alive for the rest of the try, until the transfer has read the
    // files.
    QList<QByteArray> caminhos;
    for (const QString &a : mail.attachments) {
        // Checked before anything is sent. CURLE_READ_ERROR is the signal enviarEmail uses to stop
        // retrying, since another try would find the same missing file.
        if (!QFileInfo(a).isFile()) {
            detalhe = QStringLiteral("anexo não encontrado: %1").arg(a);
            return CURLE_READ_ERROR;
        }
        caminhos.append(a.toLocal8Bit());
        curl_mimepart *anexo = curl_mime_addpart(mime.get());
        curl_mime_filedata(anexo, caminhos.last().constData());
        // Attachments go in base64. Only names ending in .pdf get an explicit type; others keep
        // libcurl's default.
        curl_mime_encoder(anexo, "base64");
        if (a.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            curl_mime_type(anexo, "application/pdf");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        detalhe = motivo(rc);
    return rc;
}

} // namespace

// Collects every missing key first, so one message names both host and from when both are blank.
void exigeConfiguracao(const MailSettings &mail)
{
    QStringList faltam;
    if (mail.host.trimmed().isEmpty())
        faltam << QStringLiteral("host (o servidor de e-mail)");
    if (mail.from.trimmed().isEmpty())
        faltam << QStringLiteral("from (o endereço do remetente)");
    if (!faltam.isEmpty())
        throw RaveloError(QStringLiteral("O envio de e-mail não está configurado.\rInforme em ravelo.ini, na "
                                         "seção [mail]: %1.")
                              .arg(faltam.join(QStringLiteral(", "))));
}

void enviarEmail(const MailSettings &mail)
{
    if (mail.recipients.isEmpty())
        throw RaveloError(QStringLiteral("Informe o destinatário do e-mail."));
    exigeConfiguracao(mail);
    QString detalhe;
    CURLcode rc = CURLE_OK;
    // An attempts value of 0 or less still gives one try. Example: attempts 3 allows up to three
    // tries, but a missing attachment ends the loop after the first.
    for (int i = 0; i < std::max(1, mail.attempts); ++i) {
        rc = tentar(mail, detalhe);
        if (rc == CURLE_OK || rc == CURLE_READ_ERROR)
            break;
    }
    // Only the reason from the last try reaches the operator.
    if (rc != CURLE_OK)
        throw RaveloError(QStringLiteral("Não foi possível enviar o e-mail: %1").arg(detalhe));
}

} // namespace ravelo::report
