#pragma once

#include "core/money.h"

#include <QString>

namespace ravelo {

class Connection;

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

} // namespace ravelo
