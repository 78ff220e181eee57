#pragma once

#include <QString>

namespace ravelo {

enum class MsgIcon { Warning, Error, Question, Information };

// Every message box and question of the program goes through here, so tests
// can answer and record them. Texts use "\r" for a line break.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString &text, const QString &caption, MsgIcon icon) = 0;
    // True when the user answered Yes.
    virtual bool question(const QString &text, const QString &caption) = 0;
};

// The instance in force; the application installs the window one at start.
Dialogs &dialogs();
void setDialogs(Dialogs *instance);

} // namespace ravelo
