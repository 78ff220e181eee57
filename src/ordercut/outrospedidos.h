#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace ravelo {

class Connection;
struct ItemRow;

// The same products in the other pending orders, for one order being cut.
class OutrosPedidos {
public:
    struct Produto {
        double outros = 0;     // quantity in the other pending orders
        double anteriores = 0; // of it, in the orders older than this one
    };

    OutrosPedidos() = default;
    // Reads the figures for the products of order `numped`.
    void carregar(Connection &conn, qint64 numped);

    Produto produto(qint32 codprod) const { return m_produtos.value(codprod); }
    // "7 (resta 3)": the other orders' quantity and what the stock still gives
    // once the older of them are served (a stock of zero or below gives nothing).
    QString texto(const ItemRow &row) const;

private:
    QHash<qint32, Produto> m_produtos;
};

// Per row, in the grid's order, the quantity the stock covers for an item it
// cannot cover now; empty where nothing changes. Rows of the same product share
// its stock, earlier rows first; a quantity is never raised, nor left above
// what was sold.
QVector<std::optional<double>> cortePeloEstoque(const QVector<ItemRow> &rows);
// Rows whose quantity the stock, shared the same way, does not cover in full.
int itensEmFalta(const QVector<ItemRow> &rows);
// The shortfall of each row by that rule.
QVector<double> faltasPelaRegra(const QVector<ItemRow> &rows);

} // namespace ravelo
