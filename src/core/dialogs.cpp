#include "core/dialogs.h"

namespace ravelo {

namespace {

// Stands in until the application installs the window implementation: shows
// nothing and declines every question, so nothing destructive runs unasked.
class SilentDialogs final : public Dialogs {
public:
    void message(const QString &, const QString &, MsgIcon) override {}
    bool question(const QString &, const QString &) override { return false; }
};

SilentDialogs g_silent;
Dialogs *g_instance = nullptr;

} // namespace

Dialogs &dialogs()
{
    return g_instance ? *g_instance : g_silent;
}

void setDialogs(Dialogs *instance)
{
    g_instance = instance;
}

} // namespace ravelo
