#include "report/email.h"

#include "core/errors.h"

#include <QFileInfo>

#include <curl/curl.h>

#include <memory>

namespace ravelo::report {

namespace {

QByteArray cabecalho(const QString &texto)
{
    // Non-ASCII header text goes as an encoded word.
    for (const QChar c : texto)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return "=?UTF-8?B?" + texto.toUtf8().toBase64() + "?=";
    return texto.toUtf8();
}

QByteArray semQuebras(const QString &s)
{
    QString t = s;
    t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return t.toUtf8();
}

struct Lista {
    curl_slist *p = nullptr;
    ~Lista() { curl_slist_free_all(p); }
    void add(const QByteArray &s) { p = curl_slist_append(p, s.constData()); }
};

CURLcode tentar(const MailSettings &mail, QString &detalhe)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return CURLE_FAILED_INIT;
    CURL *c = curl.get();
    const QByteArray url =
        (mail.ssl ? "smtps://" : "smtp://") + semQuebras(mail.host) + ':' + semQuebras(mail.port.trimmed());
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(mail.tls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    const QByteArray user = mail.username.toUtf8(), pass = mail.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    const QByteArray from = '<' + semQuebras(mail.from) + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    Lista rcpt;
    for (const QString &r : mail.recipients)
        rcpt.add('<' + semQuebras(r) + '>');
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.p);

    Lista headers;
    const QString nomeFrom = mail.fromName.isEmpty() ? QString() : QString(mail.fromName + QLatin1Char(' '));
    headers.add("From: " + cabecalho(nomeFrom).trimmed() + (nomeFrom.isEmpty() ? "" : " ") + from);
    headers.add("To: " + semQuebras(mail.recipients.join(QStringLiteral(", "))));
    headers.add("Subject: " + cabecalho(semQuebras(mail.subject)));
    for (const MailAddress &r : mail.replyTo)
        if (!r.address.isEmpty())
            headers.add("Reply-To: <" + semQuebras(r.address) + '>');
    if (mail.priority == MailPriority::High)
        headers.add("X-Priority: 1");
    if (mail.readingConfirmation)
        headers.add("Disposition-Notification-To: " + from);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.p);

    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), &curl_mime_free);
    curl_mimepart *corpo = curl_mime_addpart(mime.get());
    const QByteArray texto = mail.body.join(QStringLiteral("\r\n")).toUtf8();
    curl_mime_data(corpo, texto.constData(), size_t(texto.size()));
    curl_mime_type(corpo, mail.isHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    QList<QByteArray> caminhos;
    for (const QString &a : mail.attachments) {
        if (!QFileInfo(a).isFile()) {
            detalhe = QStringLiteral("anexo não encontrado: %1").arg(a);
            return CURLE_READ_ERROR;
        }
        caminhos.append(a.toLocal8Bit());
        curl_mimepart *anexo = curl_mime_addpart(mime.get());
        curl_mime_filedata(anexo, caminhos.last().constData());
        curl_mime_encoder(anexo, "base64");
        if (a.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            curl_mime_type(anexo, "application/pdf");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        detalhe = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(rc));
    return rc;
}

} // namespace

void enviarEmail(const MailSettings &mail)
{
    if (mail.recipients.isEmpty())
        throw RaveloError(QStringLiteral("Informe o destinatário do e-mail."));
    QString detalhe;
    CURLcode rc = CURLE_OK;
    for (int i = 0; i < std::max(1, mail.attempts); ++i) {
        rc = tentar(mail, detalhe);
        if (rc == CURLE_OK || rc == CURLE_READ_ERROR)
            break;
    }
    if (rc != CURLE_OK)
        throw RaveloError(QStringLiteral("Não foi possível enviar o e-mail: %1").arg(detalhe));
}

} // namespace ravelo::report
