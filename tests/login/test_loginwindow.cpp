#include "app/ui/mainwindow.h"
#include "login/session.h"
#include "login/ui/loginwindow.h"
#include "support/dbfixture.h"
#include "support/recordingdialogs.h"
#include "ui/janelaprincipal.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;

namespace {

const QString kKey = QStringLiteral("4321"); // test-only key

class LoginWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadperfil (codperfil) VALUES (1)");
        // BIA's NULL status is still admitted, while BLOQ's 'N' is refused.
        exec(QStringLiteral("INSERT INTO cadusuario (codusur, login, senha, perfil, status) VALUES "
                            "(1, 'ANA', AES_ENCRYPT('ana', '%1'), 1, 'S'), (2, 'BIA', AES_ENCRYPT('bia', '%1'), 1, NULL),"
                            "(3, 'BLOQ', AES_ENCRYPT('bloq', '%1'), 1, 'N')")
                 .arg(kKey));
        AppSettings settings;
        settings.loginKey = kKey;
        main = std::make_unique<TvuzOduver>(settings, newConnection());
    }

    // Types into a shown login window as an operator would and returns its result.
    int typeLogin(TLogin &login, const QString &nome, const QString &senha)
    {
        // Return in the name field moves on to the password, and Return there submits. The short
        // wait lets the dialog finish before its result is read.
        login.show();
        login.activateWindow();
        (void)QTest::qWaitForWindowActive(&login, 2000);
        login.ValorNome()->setFocus();
        QTest::keyClicks(login.ValorNome(), nome);
        QTest::keyClick(login.ValorNome(), Qt::Key_Return);
        QTest::keyClicks(login.ValorSenha(), senha);
        QTest::keyClick(login.ValorSenha(), Qt::Key_Return);
        QTest::qWait(50);
        return login.result();
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TvuzOduver> main;
};

TEST_F(LoginWindowTest, KeyboardLoginNamesTheUserOnTheLogoffButton)
{
    TLogin login(*main);
    // Typed as "ana"/"ANA", the name is upper-cased and the password lower-cased, so it still
    // matches the stored 'ana'.
    EXPECT_EQ(typeLogin(login, "ana", "ANA"), QDialog::Accepted);
    // Name turned to upper case, password to lower case.
    EXPECT_EQ(login.ValorNome()->text(), "ANA");
    EXPECT_EQ(main->btnLogoff()->text(), "Logoff de: ANA");
    EXPECT_EQ(USUARIO, "ANA");
    // A successful login shows no message box.
    EXPECT_TRUE(dialogs.entries.isEmpty());

    // Logoff: a new login as another user renames the button.
    TLogin again(*main);
    EXPECT_EQ(typeLogin(again, "BIA", "bia"), QDialog::Accepted);
    EXPECT_EQ(main->btnLogoff()->text(), "Logoff de: BIA");
    EXPECT_EQ(main->btnLogoff()->toolTip(), "Logoff de: BIA");
}

TEST_F(LoginWindowTest, LogoffHidesTheListAndTheUserWhoLeftUntilTheNextLogin)
{
    TLogin login(*main);
    ASSERT_EQ(typeLogin(login, "ANA", "ana"), QDialog::Accepted);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ASSERT_TRUE(main->DBGrid1()->isVisible());
    bool listaVisivel = true;
    QString botao;
    // Clicking logoff blocks inside a modal login. This timer waits for that dialog, records the
    // list and button state while it is open, then logs in as BIA to end it.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto *outro = qobject_cast<TLogin *>(QApplication::activeModalWidget());
        // The isActive check and the stop() below make the handler act only once, even if typing
        // re-enters the event loop.
        if (!outro || !vigia.isActive())
            return;
        vigia.stop();
        listaVisivel = main->DBGrid1()->isVisible();
        botao = main->btnLogoff()->text();
        outro->ValorNome()->setFocus();
        QTest::keyClicks(outro->ValorNome(), "BIA");
        QTest::keyClick(outro->ValorNome(), Qt::Key_Return);
        QTest::keyClicks(outro->ValorSenha(), "bia");
        QTest::keyClick(outro->ValorSenha(), Qt::Key_Return);
    });
    vigia.start(20);
    main->btnLogoff()->click();
    EXPECT_FALSE(listaVisivel);
    // While the new login is open, the button carries no user's name.
    EXPECT_EQ(botao, "Logoff");
    EXPECT_TRUE(main->DBGrid1()->isVisible());
    EXPECT_EQ(main->btnLogoff()->text(), "Logoff de: BIA");
}

TEST_F(LoginWindowTest, WrongPasswordKeepsTheWindowOpen)
{
    TLogin login(*main);
    typeLogin(login, "ANA", "errada");
    EXPECT_TRUE(login.isVisible());
    // Exactly one warning is shown, and the password is cleared while the name stays.
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].text, "Usuário ou senha inválidos.");
    EXPECT_EQ(dialogs.entries[0].caption, "Informação");
    EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(login.ValorSenha()->text(), "");
    EXPECT_EQ(login.ValorNome()->text(), "ANA");
    // The name is selected: typing the right one replaces it.
    EXPECT_EQ(login.ValorNome()->selectedText(), "ANA");
    EXPECT_EQ(typeLogin(login, "BIA", "bia"), QDialog::Accepted);
    EXPECT_EQ(USUARIO, "BIA");
}

TEST_F(LoginWindowTest, RefusedUserIsToldAndRefused)
{
    TLogin login(*main);
    login.ValorNome()->setText("BLOQ");
    login.ValorSenha()->setText("bloq");
    // The fields are filled and the button clicked directly, skipping the keyboard path.
    login.BitBtn1()->click();
    // A blocked user ends the dialog as Rejected with refused() set, unlike Escape, which leaves
    // refused() false.
    EXPECT_TRUE(login.refused());
    EXPECT_EQ(login.result(), QDialog::Rejected);
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].text, "Usuário bloqueado. Procure o administrador do sistema.");
    EXPECT_EQ(dialogs.entries[0].caption, "Login não autorizado");
    EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Error);
}

TEST_F(LoginWindowTest, DatabaseDownShowsTheErrorAndAdmitsNobody)
{
    ConnectionSettings s = test::serverSettings();
    s.port = 1;
    AppSettings settings;
    settings.loginKey = kKey;
    // Port 1 makes both the pending-order search and the later login fail.
    TvuzOduver down(settings, std::make_unique<Connection>(s)); // its first search fails too
    // The failed search must say it could not read the orders, not claim that there are none.
    EXPECT_TRUE(down.avisoDaLista().startsWith("Não foi possível ler os pedidos pendentes")); // not "nenhum"
    EXPECT_EQ(main->avisoDaLista(), "Nenhum pedido pendente");
    // Any message from building the failing window is cleared, so exactly the login's one is
    // counted.
    dialogs.entries.clear();
    TLogin login(down);
    login.show();
    login.ValorNome()->setText("ANA");
    login.ValorSenha()->setText("ana");
    login.BitBtn1()->click();
    // The dialog stays open with no result and no refusal, and shows one error.
    EXPECT_TRUE(login.isVisible());
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_FALSE(login.refused());
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Error);
    // The logoff button keeps its default text because no one was admitted.
    EXPECT_TRUE(down.btnLogoff()->text().startsWith("btnLogoff"));
}

TEST_F(LoginWindowTest, EscapeCancels)
{
    TLogin login(*main);
    login.show();
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.refused());
}

// The login window needs only what the main window offers it, not the main
// window itself: a stand-in is enough to admit a user.
TEST_F(LoginWindowTest, WorksWithAStandInForTheMainWindow)
{
    // Only the JanelaPrincipal interface is implemented. Each call that matters is logged into
    // calls in order.
    struct StandIn final : JanelaPrincipal {
        std::unique_ptr<Connection> connection = newConnection();
        AppSettings appSettings;
        QStringList calls;
        Connection &UniConnection1() override { return *connection; }
        const AppSettings &settings() const override { return appSettings; }
        QString qryListanumped() const override { return {}; }
        QString qryListaCampo(const QString &) const override { return {}; }
        bool locateNumped(const QString &) override { return false; }
        void pesquisarNovamente() override { calls << "pesquisar"; }
        void RelatorioSemEstoque(const QString &) override { calls << "relatorio"; }
        void logadoComo(const QString &login) override { calls << "logado " + login; }
        void trazerParaFrente() override { calls << "frente"; }
    } standIn;
    standIn.appSettings.loginKey = kKey;

    TLogin login(standIn);
    EXPECT_EQ(typeLogin(login, "ana", "ANA"), QDialog::Accepted);
    // On admission the login first brings the window to the front, then reports who logged in.
    EXPECT_EQ(standIn.calls, (QStringList{"frente", "logado ANA"}));
    EXPECT_EQ(USUARIO, "ANA");
}

} // namespace
