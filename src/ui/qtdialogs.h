#pragma once

#include "core/dialogs.h"

#include <exception>
#include <functional>

namespace ravelo {

// Message boxes on screen.
class QtDialogs final : public Dialogs {
public:
    void message(const QString &text, const QString &caption, MsgIcon icon) override;
    bool question(const QString &text, const QString &caption) override;
};

// Shows an error that no handler took care of, and lets the program go on.
void reportError(const std::exception &e);
// The same, led by a Portuguese sentence that says what was being done
// ("Não foi possível gravar o corte."), the error's own text below it.
void reportError(const QString &doing, const std::exception &e);
void reportUnknownError(const QString &doing);

// The boundary of a handler: runs its body, and an error it raises stops
// there and is reported with `doing`. Nothing crosses the event loop.
// Returns false when the body failed.
bool runHandler(const QString &doing, const std::function<void()> &body);

} // namespace ravelo
