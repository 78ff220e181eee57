#pragma once

#include <QString>
#include <QStringList>

namespace ravelo {

class Connection;
class Query;

// The search of the pending-order list: the parameter check, then the list.
class PedidosPendentes final {
public:
    enum class Result { Listed, ParametersForbid };

    static inline const QString msgParametros = QStringLiteral(
        "Antes de Continuar verifique no cadastro de parâmetros os campos: \r\r * Receber Pedidos como "
        "Orçamento: DESMARCADO\r * Cortar Produtos sem Estoque: MARCADO");

    // The list statement, one piece per line.
    static QStringList listStatement();

    // True when the general parameters allow the cut.
    static bool parametersAllow(Connection &conn);

    // Re-runs qryParamentro, checks the parameters and, when they allow it,
    // re-runs qryLista. A stopped search leaves qryLista untouched.
    static Result pesquisar(Query &qryParamentro, Query &qryLista);
};

} // namespace ravelo
