/*
 * Resets and fills MailSettings. ConfiguraEmail calls clear first, which empties only the message
 * fields, then writes the account and message defaults from AppSettings over it.
 */
#include "modelo/componentes.h"

#include "db/connectionsettings.h"

namespace ravelo {

void MailSettings::clear()
{
    from.clear();
    fromName.clear();
    recipients.clear();
    replyTo.clear();
    subject.clear();
    body.clear();
    attachments.clear();
    priority = MailPriority::Normal;
    readingConfirmation = false;
    isHtml = false;
}

void ConfiguraEmail(MailSettings &mail, const AppSettings &settings)
{
    mail.clear(); // also empties the attachments and the body
    mail.from = settings.mailFrom;
    mail.host = settings.mailHost;
    // The login name is the sender address itself.
    mail.username = settings.mailFrom;
    mail.password = settings.mailPassword;
    mail.port = QStringLiteral("587");
    mail.tls = false;
    mail.ssl = false;
    mail.priority = MailPriority::High;
    mail.readingConfirmation = true;
    mail.isHtml = false;
    // Added after clear, so the reply-to list holds exactly this one entry, with no display name.
    mail.addReplyTo(settings.mailReplyTo, QString());
}

} // namespace ravelo
