#include "core/errors.h"

namespace ravelo {

RaveloError::RaveloError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace ravelo
