#pragma once

class QTableView;

namespace ravelo {

// A right click on the grid offers "Copiar célula" and "Copiar linha" (the
// row's shown columns, in screen order, separated by tabs).
void copiarPeloMenu(QTableView *grid);

} // namespace ravelo
