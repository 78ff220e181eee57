#pragma once

#include "modelo/componentes.h"

namespace ravelo::report {

// Sends mail's message (body and attachment files) to its recipients over
// SMTP with mail's server and account. STARTTLS is used whenever the server
// offers it, required when mail.tls is set. Raises RaveloError with a
// Portuguese text after mail.attempts failed tries.
void enviarEmail(const MailSettings &mail);
// Raises the same RaveloError enviarEmail would when [mail] lacks the server
// or the sender, so the operator hears it before typing an address.
void exigeConfiguracao(const MailSettings &mail);

} // namespace ravelo::report
