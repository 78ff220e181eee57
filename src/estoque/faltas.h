#pragma once

#include <QHash>
#include <QString>
#include <QVector>

namespace ravelo {

class Connection;

// What the pending orders ask of the stock, computed by the server over the
// same orders the pending list shows, by the rule of estoque/regra.h.
class Faltas {
public:
    struct Produto {
        qint32 codprod = 0;
        QString descricao;
        double estoque = 0; // stock now
        double pedida = 0;  // what all pending orders ask for
        double falta = 0;   // what the stock cannot give, never more than asked
        int pedidos = 0;    // pending orders that ask for it
    };
    struct PedidoDoProduto {
        qint64 numped = 0;
        QString cliente;
        double qt = 0;
    };

    explicit Faltas(Connection &conn) : m_conn(conn) {}

    // Order number -> its items that the stock, shared over the order's lines
    // of the same product in the grid's order, cannot cover in full; orders
    // without any are absent.
    QHash<qint64, int> porPedido();
    // Products that the pending orders together ask for more than the stock
    // gives, largest shortfall first.
    QVector<Produto> geral();
    // The pending orders that ask for one product, oldest first.
    QVector<PedidoDoProduto> pedidosDoProduto(qint32 codprod);

    // The pending orders with their items, as the pending list picks the
    // orders: the joins, then the conditions (other joins go in between).
    static QString pedidosComItens();
    static QString condicoesPendentes();

private:
    Connection &m_conn;
};

} // namespace ravelo
