/*
 * Exposes an open query as a read-only table. refresh maps each configured column to the query's
 * field position once, and data reads the cell from the query row at that position, formatting it
 * only when asked for display. The row count follows the query, so refresh, which resets attached
 * views, has to follow a re-run of the query.
 */
#include "app/querytablemodel.h"

#include "db/query.h"

namespace ravelo {

QueryTableModel::QueryTableModel(Query &query, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns))
{
    refresh();
}

void QueryTableModel::refresh()
{
    beginResetModel();
    // A field name the query lacks maps to -1, and that column then shows empty cells instead of
    // failing.
    m_fieldIndex.clear();
    for (const Column &c : m_columns)
        m_fieldIndex.append(m_query.indexOf(c.field));
    endResetModel();
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    // A closed query shows as an empty grid, not as an error.
    return parent.isValid() || !m_query.active() ? 0 : m_query.recordCount();
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int fi = m_fieldIndex.value(index.column(), -1);
    if (fi < 0)
        return {};
    // Cells are formatted here, when shown, from the query's raw rows.
    switch (role) {
    case Qt::DisplayRole:
        return m_query.fieldAt(index.row(), fi).displayText();
    case Qt::TextAlignmentRole: {
        // A throwaway Field of the column's type answers whether it is numeric: numbers align
        // right, everything else aligns left.
        const Field tipo(QString(), m_query.fieldType(fi), QVariant());
        return tipo.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return {};
}

} // namespace ravelo
