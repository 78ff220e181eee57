/*
 * Produces the shortage report behind a modal progress window. It then lets the component's
 * OnFechar either report that the order has no shortages or show the preview modally. The window
 * that was active at the start gets the keyboard back once the preview closes.
 */
#include "report/ui/faltaestoque.h"

#include "core/dialogs.h"
#include "db/query.h"
#include "report/ui/visualizador.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

namespace ravelo::report {

void mostrarFaltaDeEstoque(Query &qryVer, const QString &NumPed, const PedidoAtual &atual,
                           const MailSettings &mail, QWidget *parent)
{
    // Taken before any dialog appears. QPointer turns null if that window is destroyed meanwhile.
    const QPointer<QWidget> volta(QApplication::activeWindow() ? QApplication::activeWindow() : parent);
    TRDprint RDprint4;
    configuraRDprint4(RDprint4);
    // An empty cancel text gives a dialog without a cancel button. The range 0..0 shows a busy bar
    // until the first update sets a maximum.
    QProgressDialog progresso(QStringLiteral("Gerando o relatório..."), QString(), 0, 0, parent);
    progresso.setWindowTitle(QStringLiteral("Falta de Estoque"));
    progresso.setWindowModality(Qt::WindowModal);
    // A run shorter than 400 ms never shows the window.
    progresso.setMinimumDuration(400);
    progresso.setAutoClose(false);
    // Captures locals by reference. This is valid only because Fechar runs this callback inside
    // RelatorioSemEstoque, before this function returns.
    RDprint4.OnFechar = [&](TRDprint &rd) {
        progresso.close();
        if (qryVer.isEmpty()) {
            // An empty page to print says less than this.
            dialogs().message(QStringLiteral("O pedido %1 não tem itens em falta de estoque.").arg(NumPed),
                              QStringLiteral("Informação"), MsgIcon::Information);
            return;
        }
        TfrmVisualizador preview(rd.paginas(), rd.config(), mail, parent);
        preview.setPedido(NumPed);
        preview.exec();
        // The keyboard back to the window underneath, also without a window manager.
        if (volta && volta->isVisible())
            volta->activateWindow();
    };
    RelatorioSemEstoque(qryVer, RDprint4, NumPed, atual, [&progresso](int feitas, int total) {
        // Updates only every 250 rows and on the last one, to keep repainting cheap on long
        // orders.
        if (feitas % 250 == 0 || feitas == total) {
            progresso.setMaximum(total);
            progresso.setValue(feitas);
        }
    });
}

} // namespace ravelo::report
