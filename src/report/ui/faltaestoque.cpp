#include "report/ui/faltaestoque.h"

#include "report/ui/visualizador.h"

#include <QProgressDialog>

namespace ravelo::report {

void mostrarFaltaDeEstoque(Query &qryVer, const QString &NumPed, const PedidoAtual &atual,
                           const MailSettings &mail, QWidget *parent)
{
    TRDprint RDprint4;
    configuraRDprint4(RDprint4);
    QProgressDialog progresso(QStringLiteral("Gerando o relatório..."), QString(), 0, 0, parent);
    progresso.setWindowTitle(QStringLiteral("Falta de Estoque"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(400);
    progresso.setAutoClose(false);
    RDprint4.OnFechar = [&](TRDprint &rd) {
        progresso.close();
        TfrmVisualizador preview(rd.paginas(), rd.config(), mail, parent);
        preview.exec();
    };
    RelatorioSemEstoque(qryVer, RDprint4, NumPed, atual, [&progresso](int feitas, int total) {
        if (feitas % 250 == 0 || feitas == total) {
            progresso.setMaximum(total);
            progresso.setValue(feitas);
        }
    });
}

} // namespace ravelo::report
