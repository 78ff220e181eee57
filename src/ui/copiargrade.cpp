/*
 * Adds a right-click copy menu to a table view. The menu copies one cell's display text, or the
 * whole row joined by tabs; linha builds the row text.
 */
#include "ui/copiargrade.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace ravelo {

namespace {
QString linha(const QTableView *grid, int row)
{
    QStringList cells;
    const QHeaderView *header = grid->horizontalHeader();
    // Walks the visual positions and maps each one to its logical column. This keeps the order the
    // user sees after moving sections; hidden columns are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        if (!grid->isColumnHidden(col))
            cells << grid->model()->index(row, col).data(Qt::DisplayRole).toString();
    }
    return cells.join(QLatin1Char('\t'));
}
} // namespace

void copiarPeloMenu(QTableView *grid)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid](const QPoint &pos) {
        const QModelIndex at = grid->indexAt(pos);
        // A click outside any cell, or on a view with no model, shows no menu.
        if (!at.isValid() || !grid->model())
            return;
        QMenu menu(grid);
        QAction *celula = menu.addAction(QStringLiteral("Copiar célula"));
        QAction *inteira = menu.addAction(QStringLiteral("Copiar linha"));
        // exec blocks until the menu closes. It returns null when the menu is dismissed, which
        // matches neither action, so the clipboard is left unchanged.
        const QAction *escolha = menu.exec(grid->viewport()->mapToGlobal(pos));
        if (escolha == celula)
            QApplication::clipboard()->setText(at.data(Qt::DisplayRole).toString());
        else if (escolha == inteira)
            QApplication::clipboard()->setText(linha(grid, at.row()));
    });
}

} // namespace ravelo
