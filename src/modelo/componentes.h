#pragma once

#include <QString>
#include <QStringList>

namespace ravelo {

struct AppSettings;

enum class MailPriority { Unknown, Low, Normal, High };

struct MailAddress {
    QString address;
    QString name;
};

// What the form's mail sender holds. Nothing here sends anything; a form that
// mails sets recipients, subject and body and hands this to a sender.
struct MailSettings {
    // Server and account.
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("25");
    QString username;
    QString password;
    bool tls = false;
    bool ssl = false;
    int attempts = 3;
    QString messageCharset = QStringLiteral("UTF-8");
    QString sourceCharset = QStringLiteral("CP1252");

    // Message.
    QString from;
    QString fromName;
    QStringList recipients;
    QList<MailAddress> replyTo;
    QString subject;
    QStringList body;
    QStringList attachments;
    MailPriority priority = MailPriority::Normal;
    bool readingConfirmation = false;
    bool isHtml = false;

    // Resets the message; server and account stay.
    void clear();
    void addReplyTo(const QString &address, const QString &name = QString())
    {
        replyTo.append({address, name});
    }
};

// Settings of the form's FTP client; the transfer code reads them.
struct FtpSettings {
    bool ipv4 = true;
    bool passive = true;
    int connectTimeout = 0; // 0: no limit
    int readTimeout = 0;
    bool useProxy = false;
    bool natKeepAlive = false;
    QString host;
    int port = 21;
    QString username;
    QString password;
};

// The fixed sender account of the deployment: a fresh message from the
// no-reply mailbox over port 587, no TLS or SSL, high priority, reading
// confirmation asked, plain text, replies to the support mailbox.
void ConfiguraEmail(MailSettings &mail, const AppSettings &settings);

} // namespace ravelo
