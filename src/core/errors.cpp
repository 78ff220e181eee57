#include "core/errors.h"

namespace ravelo {

RaveloError::RaveloError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

bool DatabaseError::isConnectionLost(int code)
{
    switch (code) {
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection at a given stage
    case 1927: // connection was killed
    case 4031: // disconnected by the server for inactivity
    case 1047: // a cluster node outside the primary group: its sessions can do nothing
        return true;
    default:
        return false;
    }
}

bool DatabaseError::connectionLost() const
{
    return isConnectionLost(m_code);
}

} // namespace ravelo
