#pragma once

#include "db/connectionsettings.h"

#include <optional>

namespace ravelo {

// The settings file read at start-up; when it holds a value the program
// refuses, the operator is shown why and nothing is returned.
std::optional<AppSettings> lerConfiguracao(const QString &iniPath);

} // namespace ravelo
