/*
 * Reads the start-up settings; a RaveloError is shown to the operator in a dialog and gives an
 * empty result.
 */
#include "app/inicio.h"

#include "core/dialogs.h"
#include "core/errors.h"

namespace ravelo {

std::optional<AppSettings> lerConfiguracao(const QString &iniPath)
{
    try {
        return loadAppSettings(iniPath);
    } catch (const RaveloError &e) {
        dialogs().message(e.message(), QStringLiteral("Atenção"), MsgIcon::Error);
        return std::nullopt;
    }
}

} // namespace ravelo
