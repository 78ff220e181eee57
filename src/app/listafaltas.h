#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QVector>

namespace ravelo {

class Query;
class QueryTableModel;

// The pending list's columns followed by "FALTAS": per order, the items its
// products' stock cannot cover now. Orders with none are marked as servable
// in full. Rows are the query's rows, in the same order.
class ListaFaltasModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Raw value of a cell (numbers as numbers, dates as dates), for sorting.
    static constexpr int SortRole = Qt::UserRole + 1;

    ListaFaltasModel(QueryTableModel &lista, Query &query, QObject *parent = nullptr);

    void setFaltas(QHash<qint64, int> faltas);
    int colFaltas() const;
    // -1 while the counts were not read for the current list.
    int faltas(int row) const;
    bool atendeTudo(int row) const { return faltas(row) == 0; }
    // Order number, customer, trade name, seller and city in one lower-case
    // text without accents, for the filter.
    QString textoDeBusca(int row) const;

    static QColor atendeTudoColor();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    qint64 numped(int row) const;

    QueryTableModel &m_lista;
    Query &m_query;
    QHash<qint64, int> m_faltas;
    bool m_lidas = false;
};

// Narrows the list to the rows whose order number, customer, trade name,
// seller or city hold the typed text (case and accents ignored), and sorts by
// any column by its raw values.
class ListaFiltro final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ListaFiltro(QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *model) override;
    void setFiltro(const QString &text);
    QString filtro() const { return m_filtro; }

    // Lower case, accents removed.
    static QString normalizar(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void esquecer();

    QString m_filtro;
    mutable QVector<QString> m_textos;
    mutable QHash<int, QVector<QVariant>> m_chaves;
};

} // namespace ravelo
