#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// Sharing the stock over many pending orders in one pass: each order, in the
// order given, gets what the stock still gives after the orders above it, by
// the rule of estoque/regra.h.
namespace ravelo::estoque {

struct ItemADistribuir {
    qint32 coditem = 0;
    qint32 codprod = 0;
    QString descricao;
    double qt = 0; // sold
    double punit = 0;
    double estoque = 0; // the product's qtestoque when read
};

struct PedidoADistribuir {
    qint64 numped = 0;
    QString cliente;
    QVector<ItemADistribuir> itens; // in the grid's order
};

struct PropostaPedido {
    qint64 numped = 0;
    bool incluido = true;
    QVector<double> qt;      // proposed per item; the sold quantity for an order left out
    int itensCortados = 0;   // items that get less than sold
    double valorCortado = 0; // what is cut, at the items' unit prices
    // Per product, what the shared stock held when this order's turn came
    // (below zero when it started there); only for an order that is in.
    QHash<qint32, double> saldoAntes;
    bool atendeTudo() const { return itensCortados == 0; }
};

struct PropostaProduto {
    qint32 codprod = 0;
    QString descricao;
    double estoque = 0;  // qtestoque as read
    double acervo = 0;   // the stock the orders share (estoque::acervo)
    double pedida = 0;   // what the orders in ask for
    double atendida = 0; // what they get
    double resta() const { return acervo - atendida; }
    double falta() const { return pedida - atendida; }
};

struct Proposta {
    QVector<PropostaPedido> pedidos;   // as given
    QVector<PropostaProduto> produtos; // those short first, then by code
    int incluidos = 0;
    int atendidosPorInteiro = 0;
    double valorCortado = 0;
};

// Orders in `fora` are left out: they take nothing and are not cut. `acervos`
// holds per product the stock the orders share; a product without one shares
// its qtestoque.
Proposta propor(const QVector<PedidoADistribuir> &pedidos, const QSet<qint64> &fora = {},
                const QHash<qint32, double> &acervos = {});

} // namespace ravelo::estoque
