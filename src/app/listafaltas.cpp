/*
 * ListaFaltasModel mirrors a QueryTableModel and adds one last column: the short-item count of
 * each order, looked up by the row's numped in the Query. Counts arrive later through setFaltas
 * and are cleared whenever the list resets. ListaFiltro sits on top of it. It filters on
 * accent-free, lowercase text from a few fields and sorts by SortRole, caching both per row or
 * column until the source resets or signals changed data.
 */
#include "app/listafaltas.h"

#include "app/querytablemodel.h"
#include "db/query.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace ravelo {

// The list's reset is mirrored, so views never show the old rows' counts against new rows.
ListaFaltasModel::ListaFaltasModel(QueryTableModel &lista, Query &query, QObject *parent)
    : QAbstractTableModel(parent), m_lista(lista), m_query(query)
{
    // A new list has no counts until they are read for it.
    connect(&m_lista, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_lista, &QAbstractItemModel::modelReset, this, [this] {
        m_faltas.clear();
        m_lidas = false;
        endResetModel();
    });
}

void ListaFaltasModel::setFaltas(QHash<qint64, int> faltas)
{
    m_faltas = std::move(faltas);
    m_lidas = true;
    // Repaints every existing row; the same dataChanged makes ListaFiltro drop its cached keys.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ListaFaltasModel::colFaltas() const
{
    // The counts column sits just past the list's own columns.
    return m_lista.columnCount();
}

qint64 ListaFaltasModel::numped(int row) const
{
    // A row without a numped field gives 0, which faltas then looks up like any other number.
    const int fi = m_query.indexOf(QStringLiteral("numped"));
    return fi < 0 ? 0 : m_query.fieldAt(row, fi).value().toLongLong();
}

int ListaFaltasModel::faltas(int row) const
{
    // -1 means unknown: counts not read yet, or a row out of range. An order missing from the hash
    // counts as 0 short items and is painted green.
    if (!m_lidas || row < 0 || row >= rowCount())
        return -1;
    return m_faltas.value(numped(row), 0);
}

QString ListaFaltasModel::textoDeBusca(int row) const
{
    QString text;
    for (const char *name : {"numped", "cliente", "fantasia", "nome", "cidade"}) {
        const int fi = m_query.indexOf(QLatin1String(name));
        if (fi >= 0)
            text += m_query.fieldAt(row, fi).asString() + QLatin1Char('\n');
    }
    return ListaFiltro::normalizar(text);
}

QColor ListaFaltasModel::atendeTudoColor()
{
    return QColor(223, 245, 223);
}

int ListaFaltasModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lista.rowCount();
}

int ListaFaltasModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lista.columnCount() + 1;
}

QVariant ListaFaltasModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const bool faltasCol = index.column() == colFaltas();
    const int n = faltas(row);
    switch (role) {
    case Qt::BackgroundRole:
        // The green background marks every column of an order that stock covers entirely.
        return n == 0 ? QVariant(QBrush(atendeTudoColor())) : QVariant();
    case Qt::ToolTipRole:
        if (n == 0)
            return QStringLiteral("O estoque atende o pedido inteiro");
        if (n > 0)
            return QStringLiteral("%1 item(ns) sem estoque suficiente").arg(n);
        return {};
    // The counts column sorts by n, so unread counts (-1) come before 0. The list's columns sort
    // by the typed field value, so numbers compare as numbers, not text.
    case SortRole:
        if (faltasCol)
            return n;
        if (const auto &cols = m_lista.columns(); index.column() < cols.size()) {
            const int fi = m_query.indexOf(cols.at(index.column()).field);
            if (fi < 0)
                return {};
            const Field f = m_query.fieldAt(row, fi);
            if (f.isNull())
                return {};
            if (f.isFloat())
                return f.asDouble();
            if (f.isNumeric())
                return f.asInteger();
            return f.value();
        }
        return {};
    default:
        break;
    }
    // The list's own columns take every other role straight from the list.
    if (!faltasCol)
        return m_lista.data(m_lista.index(row, index.column()), role);
    switch (role) {
    case Qt::DisplayRole:
        // The cell stays blank until the counts have been read.
        return n < 0 ? QVariant() : QVariant(QString::number(n));
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (n > 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return n > 0 ? QVariant(QBrush(QColor(176, 0, 0))) : QVariant();
    default:
        return {};
    }
}

QVariant ListaFaltasModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == colFaltas())
        return QStringLiteral("FALTAS");
    return m_lista.headerData(section, orientation, role);
}

// ---- filter and sort ----

ListaFiltro::ListaFiltro(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(ListaFaltasModel::SortRole);
    setSortLocaleAware(true);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void ListaFiltro::setSourceModel(QAbstractItemModel *model)
{
    QSortFilterProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ListaFiltro::esquecer);
    // The counts arrive after the list: sorting by them needs fresh keys.
    connect(model, &QAbstractItemModel::dataChanged, this, &ListaFiltro::esquecer);
}

void ListaFiltro::esquecer()
{
    m_textos.clear();
    m_chaves.clear();
}

QString ListaFiltro::normalizar(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Decomposing and then dropping non-spacing marks strips accents, so "São" becomes "sao" and
    // matches a search typed without them.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    }
    return out;
}

void ListaFiltro::setFiltro(const QString &text)
{
    const QString f = normalizar(text.trimmed());
    if (f == m_filtro)
        return;
    m_filtro = f;
    invalidateRowsFilter();
}

bool ListaFiltro::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_filtro.isEmpty())
        return true;
    const auto *lista = qobject_cast<const ListaFaltasModel *>(sourceModel());
    if (!lista)
        return true;
    // Search texts are built for all rows on the first filter after a reset; only their count is
    // checked against the model.
    if (m_textos.size() != lista->rowCount()) {
        m_textos.resize(lista->rowCount());
        for (int r = 0; r < lista->rowCount(); ++r)
            m_textos[r] = lista->textoDeBusca(r);
    }
    return m_textos.at(sourceRow).contains(m_filtro);
}

namespace {
// The list's DATA and HORA columns.
constexpr int colData = 2, colHora = 3;
} // namespace

bool ListaFiltro::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Keys read once per column: the model's values come from the query row by row.
    const int col = left.column();
    // Sort keys are cached per column until esquecer clears them on a reset or a data change.
    auto it = m_chaves.find(col);
    if (it == m_chaves.end()) {
        QVector<QVariant> keys(sourceModel()->rowCount());
        for (int r = 0; r < keys.size(); ++r)
            keys[r] = sourceModel()->index(r, col).data(sortRole());
        it = m_chaves.insert(col, std::move(keys));
    }
    const QVariant &a = it->at(left.row());
    const QVariant &b = it->at(right.row());
    // Orders of the same day go by their time.
    if (col == colData && a == b)
        return lessThan(left.siblingAtColumn(colHora), right.siblingAtColumn(colHora));
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid(); // empty first
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower()) < 0;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace ravelo
