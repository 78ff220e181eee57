#pragma once

#include <QHash>
#include <QVector>
#include <QtGlobal>

// The one rule for what is short, shared by every screen that cuts or counts
// against the stock: a stock of zero or below gives nothing; the lines that
// ask for a product take its stock in turn (an order's lines in the grid's
// order, orders in the order given) until it runs out. Quantities are counted
// in ten-thousandths, as the database keeps them, so fractions add up exactly.
namespace ravelo::estoque {

// A quantity in ten-thousandths, and back.
qint64 unidades(double qt);
double quantidade(qint64 unidades);

// What a stock can give: nothing when it is zero or below.
double disponivel(double estoque);
// What the stock cannot give of what is asked: never below 0 nor above what is asked.
double falta(double pedida, double estoque);

// Hands out the stock of each product to the lines that ask for it, in the
// order they are asked.
class Repartidor {
public:
    Repartidor() = default;
    // Stock of a product, before anything is handed out of it; a product never
    // given has none.
    void setEstoque(qint32 codprod, double estoque);
    bool conhece(qint32 codprod) const { return m_resta.contains(codprod); }

    // What a line asking `pedida` gets: all of it while the stock lasts, what
    // is left when it runs out, nothing for a line that asks for 0 or less.
    double atender(qint32 codprod, double pedida);
    // What the stock still gives.
    double resta(qint32 codprod) const { return quantidade(m_resta.value(codprod, 0)); }

private:
    QHash<qint32, qint64> m_resta;
};

struct Linha {
    qint32 codprod = 0;
    double pedida = 0;
    double estoque = 0; // the product's stock; the same on every line of a product
};

// What each line gets, lines in the order given.
QVector<double> repartir(const QVector<Linha> &linhas);
// Lines that do not get all they ask for.
int linhasEmFalta(const QVector<Linha> &linhas);

} // namespace ravelo::estoque
