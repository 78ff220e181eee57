#pragma once

#include "core/dialogs.h"

namespace ravelo {

// Message boxes on screen.
class QtDialogs final : public Dialogs {
public:
    void message(const QString &text, const QString &caption, MsgIcon icon) override;
    bool question(const QString &text, const QString &caption) override;
};

// Shows an error that no handler took care of, and lets the program go on.
void reportError(const std::exception &e);

} // namespace ravelo
