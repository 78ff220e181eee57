#pragma once

#include <QString>

namespace ravelo::modelo {

// Turns the Portuguese number words of a text (an amount written out) into
// Spanish ones through a fixed, ordered list of case-insensitive replacements.
// Words outside the list pass unchanged; lines end in CR LF between rows and
// the result is trimmed of blanks and control characters. Never raises.
QString TraduzirEspanhol(const QString &Texto);

} // namespace ravelo::modelo
