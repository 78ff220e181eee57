#pragma once

#include "estoque/regra.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace ravelo {

class Connection;
class Query;
struct ItemRow;

// The same products in the other pending orders, for one order being cut, and
// so what the stock still gives this order once the orders ahead of it (by
// priority, estoque::antes) are served.
class OutrosPedidos {
public:
    struct Produto {
        double outros = 0;     // what the other pending orders ask (lines of 0 or less ask nothing)
        double anteriores = 0; // of it, what the orders ahead of this one ask
        double proprias = 0;   // what this order asks, as the database has it
    };

    OutrosPedidos() = default;
    // Reads the figures for the products of order `numped`.
    void carregar(Connection &conn, qint64 numped);
    // The same in two steps, for a caller that sends the read with others:
    // the statement put on q, then the figures taken from q's rows.
    static void pedir(Query &q, qint64 numped);
    void ler(Query &q, qint64 numped, estoque::Leitura leitura);

    Produto produto(qint32 codprod) const { return m_produtos.value(codprod); }
    // What the stock, `qtestoque` as loaded, still gives this order of a product
    // once the orders ahead of it are served; never below 0.
    double disponivel(qint32 codprod, double qtestoque) const;
    // "7 (resta 3)": the other orders' quantity and what the stock still gives
    // this order.
    QString texto(const ItemRow &row) const;

private:
    QHash<qint32, Produto> m_produtos;
    estoque::Leitura m_leitura = estoque::Leitura::EstoqueLivre;
};

// Per row, in the grid's order, the quantity the stock covers for an item it
// cannot cover now; empty where nothing changes. The order gets what the stock
// gives once the orders ahead of it are served; its rows of the same product
// share that, earlier rows first; a quantity is never raised, nor left above
// what was sold.
QVector<std::optional<double>> cortePeloEstoque(const QVector<ItemRow> &rows, const OutrosPedidos &outros);
// Rows whose quantity the stock, shared the same way, does not cover in full.
int itensEmFalta(const QVector<ItemRow> &rows, const OutrosPedidos &outros);
// The shortfall of each row by that rule.
QVector<double> faltasPelaRegra(const QVector<ItemRow> &rows, const OutrosPedidos &outros);

} // namespace ravelo
