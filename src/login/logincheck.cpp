/*
 * Looks up a user by typed name and password. The statement joins cadusuario to its cadperfil row,
 * with cadperfil2 left-joined, and compares the stored password with AES_ENCRYPT of the typed one
 * under the configured key. check runs it once as typed and once in capitals. On a match it copies
 * eleven columns of the first row into the session values of login/session.h, then reads the
 * status column.
 */
#include "login/logincheck.h"

#include "core/errors.h"
#include "db/query.h"
#include "login/session.h"
#include "modelo/textohelpers.h"

namespace ravelo {

LoginCheck::LoginCheck(Connection &conn, QString key) : m_conn(conn), m_key(std::move(key)) {}

QString LoginCheck::statement(const QString &nome)
{
    // A user matches by login (bound) or by codusur compared with modelo::SoNumeros of the typed
    // name, which is placed into the text; the password and key are bound.
    return QStringLiteral("select * from cadusuario,cadperfil left join cadperfil2 on  cadperfil.codperfil = "
                          "cadperfil2.codperfil2 ") +
           QStringLiteral(" where cadusuario.perfil=cadperfil.codperfil") + QStringLiteral(" and (login = :login") +
           QStringLiteral(" or codusur = ") + modelo::SoNumeros(nome) + QStringLiteral(")") +
           QStringLiteral(" and cadusuario.senha =  AES_ENCRYPT(:senha") + QStringLiteral(",:chave) ");
}

bool LoginCheck::runCheck(Query &query, const QString &nome, const QString &senha)
{
    // setSQL replaces the whole text, so the same Query can run a second time.
    query.setSQL({statement(nome)});
    query.setParam(QStringLiteral("login"), nome);
    query.setParam(QStringLiteral("senha"), senha);
    query.setParam(QStringLiteral("chave"), m_key);
    query.open();
    return !query.isEmpty();
}

LoginCheck::Outcome LoginCheck::check(const QString &nome, const QString &senha)
{
    // With an empty key the statement is never run.
    if (m_key.isEmpty())
        throw RaveloError(QStringLiteral("A chave de login não está configurada (chave \"key\" da seção [login] "
                                         "do arquivo ravelo.ini)."));
    Query query(m_conn);
    // A password the business system stored in capitals still admits its user.
    if (!runCheck(query, nome, senha) && !runCheck(query, nome, senha.toUpper()))
        return {Result::NotFound, {}};

    // The session values are set even when the status then refuses the user.
    CODPERFIL = query.fieldByName(QStringLiteral("perfil")).asString();
    USUARIO = query.fieldByName(QStringLiteral("login")).asString();
    CODUSUARIO = query.fieldByName(QStringLiteral("codusur")).asString();
    CODCAIXA = query.fieldByName(QStringLiteral("codcaixa")).asString();
    CODFUNC = query.fieldByName(QStringLiteral("codfunc")).asString();
    MOSTRAFINANC = query.fieldByName(QStringLiteral("mensagensfinanc")).asString();
    ALTERA = query.fieldByName(QStringLiteral("AlteraCompra")).asString();
    ALTERAJUROS = query.fieldByName(QStringLiteral("AlteraJuros")).asString();
    ESTORNAPEDIDO = query.fieldByName(QStringLiteral("EstornaPedido")).asString();
    ALTERACONTRATO = query.fieldByName(QStringLiteral("AlteraContrato")).asString();
    LIBERASEPARACAO = query.fieldByName(QStringLiteral("liberaseparacao")).asString();

    const QString login = query.fieldByName(QStringLiteral("login")).asString();
    // Only a status of exactly "N" refuses; any other value, including empty, admits.
    if (query.fieldByName(QStringLiteral("status")).asString() == QLatin1String("N"))
        return {Result::Refused, login};
    return {Result::Admitted, login};
}

} // namespace ravelo
