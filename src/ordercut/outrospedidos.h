#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace ravelo {

class Connection;
class Query;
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
    // The same in two steps, for a caller that sends the read with others:
    // the statement put on q, then the figures taken from q's rows.
    static void pedir(Query &q, qint64 numped);
    void ler(Query &q);

    Produto produto(qint32 codprod) const { return m_produtos.value(codprod); }
    // "7 (resta 3)": the other orders' quantity and the stock left once the
    // older of them are served.
    QString texto(const ItemRow &row) const;

private:
    QHash<qint32, Produto> m_produtos;
};

// The quantity the stock can cover for an item it cannot cover now: the stock,
// never below 0 and never above what was sold. Empty when nothing changes.
std::optional<double> qtPeloEstoque(const ItemRow &row);

} // namespace ravelo
