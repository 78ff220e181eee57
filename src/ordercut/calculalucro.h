#pragma once

#include "core/money.h"

#include "db/query.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ravelo {

class Connection;
class StatementBatch;

// Commission, full unit cost and profit figures of one order item.
struct ResultadoLucro {
    Currency percomis;      // commission percentage applied
    Currency vlcomis;       // commission on one unit
    Currency vlcusto;       // full unit cost: product cost, taxes, operating cost, commission
    Currency vlcustoreal;   // plain product cost
    Currency vllucro;       // (price - vlcusto) * quantity
    Currency perclucro;     // (price - vlcusto) * 100 / price
    Currency vllucroreal;   // (price - vlcustoreal) * quantity
    Currency perclucroreal; // (price - vlcustoreal) * 100 / price
};

// Reads the product from cadprod and the seller's type from cadfunc on conn and
// computes the item's figures for the unit price Punitario and the quantity Qt
// (both texts under the process formats). Raises ConversionError when Qt is not
// a number or a cost value it needs is null (no product row included),
// FloatError when the unit price is 0, DatabaseError when a lookup fails or a
// tax or cost column is missing.
ResultadoLucro CalculaLucro(Connection &conn, const QString &CodigoProduto, const QString &Punitario,
                            const QString &Qt, const QString &CodFunc);

// The same figures for many items, with the product and seller rows read once:
// one statement for all the products and one for all the sellers named at
// construction, sent together. calcula() gives exactly what CalculaLucro gives, errors
// included; a code that cannot be read in bulk is looked up on its own.
class CadastrosLucro final {
public:
    CadastrosLucro(Connection &conn, const QStringList &produtos, const QStringList &vendedores);
    // The two reads queued on leituras instead; call indexa() once it has run.
    CadastrosLucro(Connection &conn, StatementBatch &leituras, const QStringList &produtos,
                   const QStringList &vendedores);
    void indexa();
    CadastrosLucro(const CadastrosLucro &) = delete;
    CadastrosLucro &operator=(const CadastrosLucro &) = delete;

    ResultadoLucro calcula(const QString &CodigoProduto, const QString &Punitario, const QString &Qt,
                           const QString &CodFunc) const;

private:
    void pede(StatementBatch &leituras, const QStringList &produtos, const QStringList &vendedores);

    Connection &m_conn;
    Query m_produtos;
    Query m_vendedores;
    QHash<qint64, int> m_linhaProduto;  // code -> row of m_produtos
    QHash<qint64, int> m_linhaVendedor; // code -> row of m_vendedores
};

} // namespace ravelo
