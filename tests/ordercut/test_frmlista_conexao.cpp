/*
 * Tests the editor's save when the database changes while the editor is open. In one case the
 * order's Pronto flag is changed behind it; in the other the server restarts. The fixture seeds
 * order 500 with a single item of 5, builds the main window and opens the editor through
 * test::withEditor. cutAndSave runs the change inside the open editor and cuts the item to 3
 * through the model. It answers Yes to the confirmation and clicks Salvar, and the editor must
 * close in both cases.
 */
#include "app/ui/mainwindow.h"
#include "core/formatsettings.h"
#include "login/session.h"
#include "ordercut/processacorte.h"
#include "ordercut/ui/frmlista.h"
#include "support/dbfixture.h"
#include "support/editorloop.h"
#include "support/recordingdialogs.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;

namespace {

// The editor of an order when the database changes under it: the order taken
// out of the pending state, or the server restarted while it was open.
class FrmListaConexaoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (9, 'MERCADO NOVE', 'NOVE')");
        exec("INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES (1, 'ANA', 'I')");
        exec("INSERT INTO cadprod (codprod, descricao, qtestoque, pcusto, prconcorrente, percomis) VALUES "
             "(1, 'ARROZ', 50, 6, 12.5, 5)");
        exec("INSERT INTO pedido (numped, Pronto, codcli, codfunc, numpedtab, tipopedido, vldesconto) "
             "VALUES (500, 'N', 9, 1, 1, 'V', 0)");
        exec("INSERT INTO pedidoitens (coditem, numped, codfunc, codcli, codprod, qt, punit, vlliq) VALUES "
             "(1, 500, 1, 9, 1, 5, 12.5, 62.5)");
        USUARIO = "ANA";
        CODUSUARIO = "7";
        main = std::make_unique<TvuzOduver>(AppSettings{}, newConnection());
        ASSERT_EQ(main->qryListanumped(), "500");
    }
    void TearDown() override
    {
        main.reset();
        resetFormatSettings();
    }

    // Opens the editor as a double click does, cuts the item to 3 and saves.
    void cutAndSave(const std::function<void()> &meanwhile)
    {
        // `meanwhile` runs after the editor has loaded the order, so the save works from rows read
        // before the change.
        test::withEditor(*main, [&](TfrmLista &f) {
            meanwhile();
            // Setting the text through the model skips the line editor, so the save gets a value
            // that is already committed.
            f.memTable().setQtVendidaText(0, "3");
            dialogs.answers = {true};
            f.btnSalvar()->click();
            EXPECT_FALSE(f.isVisible());
        });
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TvuzOduver> main;
};

TEST_F(FrmListaConexaoTest, AnOrderNoLongerPendingIsRefusedSayingWhatWasFound)
{
    QString before;
    cutAndSave([&] {
        // A lower-case 'n' is not taken as pending. The snapshot is taken after this update, so
        // the later comparison covers only what the save itself wrote.
        exec("UPDATE pedido SET Pronto = 'n' WHERE numped = 500");
        before = checksums("pedido, pedidoitens, ruptura, cadprod");
    });
    ASSERT_EQ(dialogs.texts(),
              (QStringList{ProcessaCorte::msgConfirma, ProcessaCorte::msgNaoPendente.arg("500", "n")}));
    EXPECT_EQ(dialogs.entries[1].icon, MsgIcon::Warning);
    EXPECT_EQ(checksums("pedido, pedidoitens, ruptura, cadprod"), before);
}

TEST_F(FrmListaConexaoTest, SaveWorksAfterTheServerRestartedWhileTheOrderWasOpen)
{
    // After the restart the save still goes through. The item is cut to 3, ruptura holds 5 - 3 =
    // 2, and product 1's stock rises from 50 to 52.
    cutAndSave([&] { restartServer(); });
    ASSERT_EQ(dialogs.texts(), (QStringList{ProcessaCorte::msgConfirma, ProcessaCorte::msgSucesso}));
    EXPECT_EQ(scalar("SELECT CONCAT(Pronto, '|', (SELECT qt FROM pedidoitens WHERE coditem = 1), '|', "
                     "(SELECT SUM(Qt) FROM ruptura), '|', (SELECT qtestoque FROM cadprod WHERE codprod = 1)) "
                     "FROM pedido WHERE numped = 500")
                  .toString(),
              "S|3.0000|2.0000|52.0000");
}

} // namespace
