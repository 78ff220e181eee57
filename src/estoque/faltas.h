#pragma once

#include "estoque/regra.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace ravelo {

class Connection;
class Query;

// What the pending orders ask of the stock, computed by the server over the
// same orders the pending list shows, by the rule of estoque/regra.h.
class Faltas {
public:
    struct Produto {
        qint32 codprod = 0;
        QString descricao;
        double estoque = 0; // qtestoque now
        double pedida = 0;  // what all pending orders ask for (lines of 0 or less ask nothing)
        double falta = 0;   // what the stock cannot give, never more than asked
        int pedidos = 0;    // pending orders that ask for some of it
    };
    struct PedidoDoProduto {
        qint64 numped = 0;
        QString cliente;
        double qt = 0;
    };

    explicit Faltas(Connection &conn) : m_conn(conn) {}

    // Order number -> its items that the stock, shared over the pending
    // orders by priority (estoque::antes) and over an order's lines in the
    // grid's order, cannot cover in full; orders without any are absent.
    QHash<qint64, int> porPedido();
    // Products that the pending orders together ask for more than the stock
    // gives, largest shortfall first.
    QVector<Produto> geral();
    // The pending orders that ask for some of one product, by priority, with
    // what each asks.
    QVector<PedidoDoProduto> pedidosDoProduto(qint32 codprod);

    // The pending orders with their items, as the pending list picks the
    // orders: the joins, then the conditions (other joins go in between).
    static QString pedidosComItens();
    static QString condicoesPendentes();
    // An order's place in the priority, from a row with its numped, dtpedido
    // and HrPedido columns.
    static estoque::Prioridade prioridade(const Query &q, int row);

private:
    Connection &m_conn;
};

} // namespace ravelo
