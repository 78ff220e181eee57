/*
 * Checks LoginCheck against users whose passwords are stored with AES_ENCRYPT under a test key. It
 * covers lookup by name or by numeric code, the status column, a missing profile, quotes and
 * injection text in the input, and the global session values an admitted user fills. It also
 * covers a database that cannot be reached and an empty key. Cases are table-driven through a
 * parameterised fixture, and each case opens a fresh LoginCheck.
 */
#include "core/errors.h"
#include "db/connection.h"
#include "login/logincheck.h"
#include "login/session.h"
#include "support/dbfixture.h"

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

// user() encrypts passwords with this key and check() passes it to LoginCheck, so the two always
// agree.
const QString kKey = QStringLiteral("4321"); // test-only key

class LoginCheckTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO cadperfil (codperfil, descricao) VALUES (1, 'ADM'), (2, 'VENDAS')");
        // Only profiles 1 and 2 exist, so user 16 with profile 99 has no profile row.
        exec("INSERT INTO cadperfil2 (codperfil2, descricao2) VALUES (1, 'GERAL')");
        user(7, "ANA", "ana", "S", 1);
        // The code-0 user is what a name without digits matches, as the NameWithoutDigits case
        // shows.
        user(0, "VENDAS", "vendas", "S", 2);
        user(12, "BRUNO", "BRUNO1", NULL, 2); // stored in capitals
        user(9, "BLOQ", "bloq", "N", 2);
        user(15, "O'NEIL", "quote", "S", 2);
        user(16, "NOPERFIL", "semp", "S", 99); // profile missing: never matches
    }

    void user(int code, const char *login, const char *senha, const char *status, int perfil)
    {
        // Quotes in the login are doubled for the SQL literal, and a null status becomes SQL NULL.
        // The fixed values 3, 4 and 'S','A','J','E','C','L' are what the session test expects to
        // read back.
        exec(QStringLiteral("INSERT INTO cadusuario (codusur, login, senha, perfil, status, codcaixa, codfunc, "
                            "mensagensfinanc, AlteraCompra, AlteraJuros, EstornaPedido, AlteraContrato, "
                            "liberaseparacao) VALUES (%1, '%2', AES_ENCRYPT('%3', '%4'), %5, %6, 3, 4, 'S', 'A', "
                            "'J', 'E', 'C', 'L')")
                 .arg(code)
                 .arg(QString::fromUtf8(login).replace("'", "''"), QString::fromUtf8(senha), kKey)
                 .arg(perfil)
                 .arg(status ? QStringLiteral("'%1'").arg(QLatin1String(status)) : QStringLiteral("NULL")));
    }

    LoginCheck::Outcome check(const QString &nome, const QString &senha)
    {
        LoginCheck c(conn(), kKey);
        return c.check(nome, senha);
    }
};

struct LoginCase {
    const char *name;
    const char *nome;
    const char *senha;
    LoginCheck::Result result;
    const char *login; // admitted or refused user
};

class LoginCases : public LoginCheckTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginCases, Outcome)
{
    const LoginCase &c = GetParam();
    // A refused user still reports its login, as StatusN expects "BLOQ", while NotFound leaves it
    // empty.
    const LoginCheck::Outcome o = check(QString::fromUtf8(c.nome), QString::fromUtf8(c.senha));
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.login, QString::fromUtf8(c.login));
}

// Each case's name field becomes the test name via the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginCases,
    ::testing::Values(
        LoginCase{"ByName", "ANA", "ana", LoginCheck::Result::Admitted, "ANA"},
        LoginCase{"ByCode", "7", "ana", LoginCheck::Result::Admitted, "ANA"},
        LoginCase{"CodeWithMarks", "0-7", "ana", LoginCheck::Result::Admitted, "ANA"},
        LoginCase{"WrongPassword", "ANA", "x", LoginCheck::Result::NotFound, ""},
        LoginCase{"UnknownUser", "ZECA", "ana", LoginCheck::Result::NotFound, ""},
        // A name without digits also asks for code 00000000000: the code-0 user matches.
        LoginCase{"NameWithoutDigitsMatchesCodeZero", "QUALQUER", "vendas", LoginCheck::Result::Admitted, "VENDAS"},
        LoginCase{"Vendas", "VENDAS", "vendas", LoginCheck::Result::Admitted, "VENDAS"},
        LoginCase{"UpperCaseSecondCheck", "BRUNO", "bruno1", LoginCheck::Result::Admitted, "BRUNO"},
        LoginCase{"StatusN", "BLOQ", "bloq", LoginCheck::Result::Refused, "BLOQ"},
        LoginCase{"QuoteInName", "O'NEIL", "quote", LoginCheck::Result::Admitted, "O'NEIL"},
        LoginCase{"InjectionInName", "X' OR '1'='1", "x", LoginCheck::Result::NotFound, ""},
        LoginCase{"InjectionInPassword", "ANA", "' OR 1=1 -- ", LoginCheck::Result::NotFound, ""},
        LoginCase{"ProfileMissing", "NOPERFIL", "semp", LoginCheck::Result::NotFound, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoginCheckTest, StatementPiecesForNameAndCode)
{
    // The typed name goes in as the bound :login parameter, and only its digits are written into
    // the text. "VENDAS" has none, so the code is written as 00000000000.
    EXPECT_TRUE(LoginCheck::statement("VENDAS").contains(" and (login = :login or codusur = 00000000000)"));
    EXPECT_TRUE(LoginCheck::statement("12").contains(" and (login = :login or codusur = 12)"));
    // Nothing typed ever reaches the statement text.
    EXPECT_FALSE(LoginCheck::statement("X' OR '1'='1").contains("OR '1'"));
}

TEST_F(LoginCheckTest, AdmittedUserFillsTheSessionValues)
{
    // Set beforehand so that a login which wrote CODFILIAL would show up.
    CODFILIAL = "untouched";
    ASSERT_EQ(check("ANA", "ana").result, LoginCheck::Result::Admitted);
    EXPECT_EQ(USUARIO, "ANA");
    EXPECT_EQ(CODUSUARIO, "7");
    EXPECT_EQ(CODPERFIL, "1");
    EXPECT_EQ(CODCAIXA, "3");
    EXPECT_EQ(CODFUNC, "4");
    EXPECT_EQ(MOSTRAFINANC, "S");
    EXPECT_EQ(ALTERA, "A");
    EXPECT_EQ(ALTERAJUROS, "J");
    EXPECT_EQ(ESTORNAPEDIDO, "E");
    EXPECT_EQ(ALTERACONTRATO, "C");
    EXPECT_EQ(LIBERASEPARACAO, "L");
    EXPECT_EQ(CODFILIAL, "untouched"); // never set by the login

    // A failed check leaves the values of the previous user.
    ASSERT_EQ(check("BRUNO", "errada").result, LoginCheck::Result::NotFound);
    EXPECT_EQ(USUARIO, "ANA");
}

TEST_F(LoginCheckTest, NullColumnsGiveEmptyTexts)
{
    ASSERT_EQ(check("BRUNO", "bruno1").result, LoginCheck::Result::Admitted);
    // The same user is checked before and after the change, so only the NULL codcaixa differs.
    exec("UPDATE cadusuario SET codcaixa = NULL WHERE codusur = 12");
    ASSERT_EQ(check("BRUNO", "bruno1").result, LoginCheck::Result::Admitted);
    EXPECT_EQ(CODCAIXA, "");
}

TEST_F(LoginCheckTest, DatabaseDownRaisesAndAdmitsNobody)
{
    ConnectionSettings s = test::serverSettings();
    // Connecting fails, so check() throws DatabaseError before any session value is written.
    s.port = 1; // nothing listens there
    Connection down(s);
    LoginCheck c(down, kKey);
    USUARIO = "ANTES";
    EXPECT_THROW(c.check("ANA", "ana"), DatabaseError);
    EXPECT_EQ(USUARIO, "ANTES");
}

TEST_F(LoginCheckTest, MissingKeyIsAClearError)
{
    // An empty key is refused with RaveloError instead of running the statement.
    LoginCheck c(conn(), QString());
    EXPECT_THROW(c.check("ANA", "ana"), RaveloError);
}

} // namespace
