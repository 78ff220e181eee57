#pragma once

#include <QDate>
#include <QString>
#include <QVector>

namespace ravelo {

class Connection;

// What the cuts cost: the quantities recorded in ruptura over a period,
// grouped, with their value at the items' unit prices. Reads only.
class Rupturas {
public:
    enum class Agrupamento { Produto, Cliente, Operador, Dia };
    struct Linha {
        QString chave;     // product or customer code, operator's code, or the day
        QString descricao; // product, customer or operator name
        double quantidade = 0;
        double valor = 0; // quantity x unit value
        int cortes = 0;   // ruptura rows
    };

    explicit Rupturas(Connection &conn) : m_conn(conn) {}

    // Rows from `de` to `ate`, both included, largest value first.
    QVector<Linha> agrupar(const QDate &de, const QDate &ate, Agrupamento por);

    static QString titulo(Agrupamento por);

private:
    Connection &m_conn;
};

} // namespace ravelo
