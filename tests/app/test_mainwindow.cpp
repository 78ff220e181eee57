#include "app/ui/mainwindow.h"
#include "core/formatsettings.h"
#include "support/dbfixture.h"
#include "support/recordingdialogs.h"

#include <QPushButton>
#include <QTableView>

using namespace ravelo;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;

namespace {

class MainWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO cadcliente (codcli, cliente, fantasia) VALUES (1, 'CLIENTE', 'FANT')");
        exec("INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, numpedtab, tipopedido, vltotal, "
             "vldesconto) VALUES (10, 'N', '2026-03-05', '08:30:00', 1, 1, 'V', 1234.5, 0), "
             "(11, 'N', '2026-03-06', '09:00:00', 1, 1, 'V', 7, NULL)");
    }
    void TearDown() override { resetFormatSettings(); }

    QString cell(TvuzOduver &w, int row, int col)
    {
        return w.DBGrid1()->model()->index(row, col).data().toString();
    }

    RecordingDialogs dialogs;
};

TEST_F(MainWindowTest, ForbiddingParametersWarnAndLeaveTheGridEmpty)
{
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('S', 'S')");
    TvuzOduver w(AppSettings{}, newConnection());
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].text,
              "Antes de Continuar verifique no cadastro de parâmetros os campos: \r\r * Receber Pedidos como "
              "Orçamento: DESMARCADO\r * Cortar Produtos sem Estoque: MARCADO");
    EXPECT_EQ(dialogs.entries[0].caption, "Atenção");
    EXPECT_EQ(w.DBGrid1()->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, GridShowsNewestFirstWithShopFormats)
{
    applyShopFormats();
    exec("INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S')");
    TvuzOduver w(AppSettings{}, newConnection());
    EXPECT_TRUE(dialogs.entries.isEmpty());
    auto *m = w.DBGrid1()->model();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 13);
    EXPECT_EQ(m->headerData(12, Qt::Horizontal).toString(), "LÍQUIDO");
    EXPECT_EQ(w.DBGrid1()->columnWidth(5), 245);
    EXPECT_EQ(cell(w, 0, 1), "11");
    EXPECT_EQ(cell(w, 0, 2), "06/03/2026");
    EXPECT_EQ(cell(w, 0, 3), "09:00:00");
    EXPECT_EQ(cell(w, 1, 10), "1.234,50");
    EXPECT_EQ(cell(w, 1, 11), "0,00");
    EXPECT_EQ(cell(w, 0, 11), ""); // null discount
    EXPECT_EQ(w.qryListanumped(), "11");
    EXPECT_EQ(w.DBGrid1()->currentIndex().row(), 0);
    EXPECT_EQ(w.DBGrid1()->editTriggers(), QAbstractItemView::NoEditTriggers);

    w.DBGrid1()->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(w.qryListanumped(), "10");
}

TEST_F(MainWindowTest, ServerDownIsReportedAndTheWindowStillOpens)
{
    ConnectionSettings s = test::serverSettings();
    s.port = 1;
    TvuzOduver w(AppSettings{}, std::make_unique<Connection>(s));
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs.entries[0].text.startsWith("Não foi possível conectar"));
    EXPECT_EQ(w.DBGrid1()->model()->rowCount(), 0);
}

} // namespace
