#pragma once

#include <QString>
#include <stdexcept>

namespace ravelo {

// Every error the program raises for the operator carries a Portuguese text.
class RaveloError : public std::runtime_error {
public:
    explicit RaveloError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Text that does not read as a number or date under the format settings.
class ConversionError final : public RaveloError {
public:
    using RaveloError::RaveloError;
};

// Division by zero, invalid operation, or a value outside the fixed-point range.
class FloatError final : public RaveloError {
public:
    enum class Kind { DivideByZero, InvalidOperation, Overflow };
    FloatError(Kind kind, const QString &message) : RaveloError(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A failing statement or connection; the text holds the server's message and
// code() the server's error number (0 when there is none).
class DatabaseError final : public RaveloError {
public:
    explicit DatabaseError(const QString &message, int code = 0) : RaveloError(message), m_code(code) {}
    int code() const { return m_code; }
    // The server gave up on a lock wait to break a deadlock: the transaction was
    // rolled back and may simply run again.
    bool deadlock() const { return m_code == 1213; }
    // Another session held a row longer than the session's lock wait; only the
    // statement was undone, so the caller rolls back before trying again.
    bool lockWaitTimeout() const { return m_code == 1205; }
    // The connection is gone (server restarted, idle time-out, killed, network)
    // or its server can no longer serve it (a cluster node outside the primary
    // group): nothing of an open transaction survives it.
    bool connectionLost() const;

    static bool isConnectionLost(int code);

private:
    int m_code;
};

} // namespace ravelo
