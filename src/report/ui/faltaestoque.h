#pragma once

#include "modelo/componentes.h"
#include "report/relatoriosemestoque.h"

class QWidget;

namespace ravelo {
class Query;
}

namespace ravelo::report {

// Produces the shortage report of order NumPed on qryVer, with a progress
// window while it is made, then shows its preview modally. mail is the
// account the preview's e-mail button sends with.
void mostrarFaltaDeEstoque(Query &qryVer, const QString &NumPed, const PedidoAtual &atual,
                           const MailSettings &mail, QWidget *parent);

} // namespace ravelo::report
