#pragma once

#include "report/rdprint.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ravelo {
class Query;
}

namespace ravelo::report {

// The list's current order, shown in every page header.
struct PedidoAtual {
    QString numped;
    QString cliente;
};

// The page line of the next report row; each report starts it at 6.
extern int linha;

// The items of the order whose quantity exceeds the stock. NumPed must be the
// order number in digits; anything else raises RaveloError and runs nothing.
QStringList sqlSemEstoque(const QString &NumPed);

// Lays the report component out as the shortage report wants it.
void configuraRDprint4(TRDprint &RDprint4);

// Page header for page Pagina.
void RDprint4NewPage(TRDprint &RDprint4, int Pagina, const PedidoAtual &atual);

// Runs the statement on qryVer and produces the report; Fechar() runs the
// component's OnFechar (the preview). progresso, when set, hears each row.
void RelatorioSemEstoque(Query &qryVer, TRDprint &RDprint4, const QString &NumPed, const PedidoAtual &atual,
                         const std::function<void(int feitas, int total)> &progresso = {});

} // namespace ravelo::report
