#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVector>
#include <QtGlobal>

#include <algorithm>

// The one rule for what is short, shared by every screen that cuts or counts
// against the stock: the lines that ask for a product take the stock they
// share in turn (orders by priority, an order's lines in the grid's order)
// until it runs out; a stock of zero or below gives nothing. Quantities are
// counted in ten-thousandths, as the database keeps them, so fractions add up
// exactly.
namespace ravelo {
class Connection;
}

namespace ravelo::estoque {

// A quantity in ten-thousandths, and back.
qint64 unidades(double qt);
double quantidade(qint64 unidades);
// What a line asks, in ten-thousandths: a line of 0 or less asks nothing.
qint64 pedidaUnidades(double qt);

// What a stock can give: nothing when it is zero or below.
double disponivel(double estoque);
// What the stock cannot give of what is asked: never below 0 nor above what is asked.
double falta(double pedida, double estoque);

// How the business system keeps cadprod.qtestoque.
enum class Leitura {
    // Each order's quantities were taken out when it was entered: qtestoque is
    // what is left after every pending order, the shelf is qtestoque plus what
    // the pending orders ask.
    PedidosReservam,
    // qtestoque is the shelf; the pending orders still have to take from it.
    EstoqueLivre,
};
// The reading the shop chose in ravelo.ini ([estoque] pedidos_reservam).
Leitura leituraDe(const Connection &conn);
// One line for the status bar.
QString descricao(Leitura leitura);
// The stock a product's pending lines share, before any of them takes from
// it: qtestoque plus what those lines ask (`pedidasPendentes`, lines of 0 or
// less asking nothing) when the orders already hold their quantities,
// qtestoque itself otherwise. It may be below zero; then it gives nothing.
double acervo(Leitura leitura, double qtestoque, double pedidasPendentes);
// What the pending orders together cannot get of a product.
double faltaDoProduto(Leitura leitura, double qtestoque, double pedidasPendentes);

// Which pending order takes the stock first: the oldest (order date, then
// time, then number); an order without date or time counts as older.
struct Prioridade {
    QDate data;
    QTime hora;
    qint64 numped = 0;
};
bool antes(const Prioridade &a, const Prioridade &b);

// Hands out the stock of each product to the lines that ask for it, in the
// order they are asked.
class Repartidor {
public:
    Repartidor() = default;
    // Stock of a product, before anything is handed out of it; a product never
    // given has none. Zero or below gives nothing.
    void setEstoque(qint32 codprod, double estoque);
    bool conhece(qint32 codprod) const { return m_resta.contains(codprod); }

    // What a line asking `pedida` gets: all of it while the stock lasts, what
    // is left when it runs out, nothing for a line that asks for 0 or less.
    double atender(qint32 codprod, double pedida);
    // What the stock still gives.
    double resta(qint32 codprod) const { return quantidade(std::max<qint64>(0, m_resta.value(codprod, 0))); }
    // The stock less what was handed out, below zero when it started there.
    double saldo(qint32 codprod) const { return quantidade(m_resta.value(codprod, 0)); }

private:
    QHash<qint32, qint64> m_resta;
};

struct Linha {
    qint32 codprod = 0;
    double pedida = 0;
    double estoque = 0; // the stock these lines share; the same on every line of a product
};

// What each line gets, lines in the order given.
QVector<double> repartir(const QVector<Linha> &linhas);
// Lines that do not get all they ask for.
int linhasEmFalta(const QVector<Linha> &linhas);

// A pending order with its lines in the grid's order; `estoque` on a line is
// the product's qtestoque.
struct PedidoPendente {
    Prioridade prioridade;
    QVector<Linha> linhas;
};
// Per pending order, its lines that the stock cannot cover in full once the
// orders ahead of it are served; orders without any are absent.
QHash<qint64, int> linhasEmFaltaPorPedido(Leitura leitura, QVector<PedidoPendente> pedidos);

} // namespace ravelo::estoque
