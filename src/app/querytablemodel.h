#pragma once

#include <QAbstractTableModel>
#include <QVector>

namespace ravelo {

class Query;

// Read-only grid model over the rows of an open query; the columns are fields
// chosen by name, shown through their display formats.
class QueryTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString title;
        QString field;
        int width;
    };

    QueryTableModel(Query &query, QVector<Column> columns, QObject *parent = nullptr);

    // Call after the query was re-run.
    void refresh();
    const QVector<Column> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Query &m_query;
    QVector<Column> m_columns;
    QVector<int> m_fieldIndex;
};

} // namespace ravelo
