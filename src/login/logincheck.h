#pragma once

#include <QString>

namespace ravelo {

class Connection;
class Query;

// Checks a typed user name (or user code) and password against the business
// system's users. The typed texts reach the server as bound values only.
class LoginCheck final {
public:
    enum class Result { Admitted, NotFound, Refused };

    struct Outcome {
        Result result = Result::NotFound;
        QString login; // the row's login when a user was found
    };

    // key: the AES key of the stored passwords (from configuration).
    LoginCheck(Connection &conn, QString key);

    // Runs the check and, when a user is found, sets the session values from
    // the first row. Raises DatabaseError when a statement fails.
    Outcome check(const QString &nome, const QString &senha);

    // The statement text for a typed name (the password and key are parameters).
    static QString statement(const QString &nome);

    static inline const QString msgInvalido = QStringLiteral("Usuário ou senha inválidos.");
    static inline const QString msgBloqueado =
        QStringLiteral("Usuário bloqueado. Procure o administrador do sistema.");

private:
    bool runCheck(Query &query, const QString &nome, const QString &senha);

    Connection &m_conn;
    QString m_key;
};

} // namespace ravelo
