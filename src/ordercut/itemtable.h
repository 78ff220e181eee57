#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace ravelo {

class Query;

// One item of the order being cut, as loaded into the editor.
struct ItemRow {
    std::optional<qint32> codItem;
    std::optional<qint32> codprod;
    QString descricao;
    std::optional<double> qt;        // product stock at load time
    std::optional<double> qtVendida; // the quantity to deliver; the operator edits it
    std::optional<double> QtOrig;    // sold quantity at load time, never edited
    std::optional<double> punit;
    std::optional<double> pcusto; // the product's current cost
    std::optional<qint32> codcli;
    std::optional<qint32> numped;
    QString codfunc;

    // Shortfall of stock against the quantity; 0 when the stock covers it or is exactly 0.
    double falta() const;
    bool changed() const { return qtVendida != QtOrig; }
};

// The statement that loads an order's items with their products, one piece per line.
QStringList itensDoPedido(const QString &numped);
// The same for several orders at once.
QStringList itensDosPedidos(const QVector<qint64> &numpeds);

// A quantity as the operator reads it: thousands grouped, up to four decimals.
QString qtTexto(double qt);

// Text form of a field: general number format under the process formats, "" for null.
QString fieldText(const std::optional<double> &value);
QString fieldText(const std::optional<qint32> &value);

// The editor's in-memory table: the twelve fields and the calculated shortfall,
// shown in five columns of which only the sold quantity is editable.
class MemTable final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColCodigo, ColDescricao, ColQtVendida, ColQtEstoque, ColFalta, ColumnCount };

    explicit MemTable(QObject *parent = nullptr);

    // Empties the table and fills it from the items query, row by row.
    void load(Query &items);
    void EmptyDataSet();
    void append(const ItemRow &row);

    const QVector<ItemRow> &rows() const { return m_rows; }
    const ItemRow &row(int i) const { return m_rows.at(i); }

    // Why the operator's text cannot become the row's sold quantity: empty,
    // not a number, negative, or too large for the order's columns. "" when it can.
    QString qtVendidaProblem(int row, const QString &text) const;
    // Largest quantity whose item and order figures the database columns hold.
    static double maxQtVendida(const ItemRow &row);

    // Sets the sold quantity from what the operator typed. Raises
    // ConversionError with qtVendidaProblem's text, leaving the row as it was,
    // when the text is refused.
    void setQtVendidaText(int row, const QString &text);

    // A read-only column after the designed ones (column ColumnCount), its text per row.
    void setExtraColumn(const QString &title, std::function<QString(const ItemRow &)> text);
    // The shortfall of each row by the rule, for FALTA's tooltip; by default
    // the order's rows alone share the stock.
    void setRegra(std::function<QVector<double>(const QVector<ItemRow> &)> regra)
    {
        m_regra = std::move(regra);
    }

    // Why a row's FALTA differs from the shortfall rule of the other screens; "" where it does not.
    QString faltaTooltip(int row) const;

    static QColor negativeStockColor();
    static QColor changedColor();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<ItemRow> m_rows;
    QString m_extraTitle;
    std::function<QString(const ItemRow &)> m_extraText;
    std::function<QVector<double>(const QVector<ItemRow> &)> m_regra;
};

} // namespace ravelo
