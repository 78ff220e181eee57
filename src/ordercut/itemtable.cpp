/*
 * Table model of an order's items for the cut editor. It loads rows from the items query into
 * ItemRow values and shows code, description, sold quantity, stock, shortfall and an optional
 * extra column. Only the sold quantity is editable, and every edit is checked against a size limit
 * built from price and cost. Helpers read numbers and codes straight from the query's raw server
 * text and fall back to Field when the text is unusual. itensDoPedido builds the items SQL for one
 * order; itensDosPedidos reuses it for several by swapping its WHERE line. QtOrig keeps the loaded
 * quantity while edits change qtVendida.
 */
#include "ordercut/itemtable.h"

#include "estoque/regra.h"
#include "ordercut/outrospedidos.h"

#include "core/errors.h"
#include "core/formatfloat.h"
#include "core/numbertext.h"
#include "db/query.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ravelo {

namespace {
// Numbers straight from the server's text, the way Field reads them (through
// the 80-bit value for decimals); anything unusual goes through Field itself.
// A plain decimal "-123.4500" with at most 19 digits: its digits and scale are
// exact in extended precision, so one division rounds it exactly as strtold
// would. False for anything else.
bool decimalSimples(QByteArrayView raw, Extended &out)
{
    // Example: "-123.4500" gives digitos 1234500, contados 7 and escala 4, so it divides by 10000
    // to -123.45. Rejected inputs are empty or lone "-", "12." with no decimals, a second point,
    // exponents and any other character. ".5" is accepted and gives 0.5.
    qsizetype i = 0;
    const bool negativo = !raw.isEmpty() && raw[0] == '-';
    if (negativo)
        ++i;
    quint64 digitos = 0;
    int contados = 0, escala = 0;
    bool ponto = false;
    for (; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '.' && !ponto) {
            ponto = true;
            continue;
        }
        // Capping at 19 digits keeps digitos below 2^64, since 19 nines still fit.
        if (c < '0' || c > '9' || ++contados > 19)
            return false;
        digitos = digitos * 10 + quint64(c - '0');
        if (ponto)
            ++escala;
    }
    if (contados == 0 || (ponto && escala == 0))
        return false;
    Extended divisor = 1;
    for (int k = 0; k < escala; ++k)
        divisor *= 10;
    const Extended v = static_cast<Extended>(digitos) / divisor;
    out = negativo ? -v : v;
    return true;
}

std::optional<double> floatOf(const Query &q, int row, int column)
{
    if (q.nullAt(row, column))
        return std::nullopt;
    Extended v = 0;
    // Only Double-typed columns take the fast path; every other type, and any text the fast path
    // rejects, goes through Field.
    if (q.fieldType(column) == QMetaType::Double && decimalSimples(q.rawAt(row, column), v))
        return static_cast<double>(v);
    return static_cast<double>(q.fieldAt(row, column).asFloat());
}

// Text of a character or integer column, as Field::asString gives it.
QString textOf(const Query &q, int row, int column)
{
    if (q.nullAt(row, column))
        return QString();
    const QByteArrayView raw = q.rawAt(row, column);
    switch (q.fieldType(column)) {
    case QMetaType::QString:
        return QString::fromUtf8(raw);
    // Integer text is re-rendered from the parsed number, so "007" would come back as "7". Text
    // that does not parse falls through to Field.
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        const qint64 v = raw.toLongLong(&ok);
        if (ok)
            return QString::number(v);
        break;
    }
    default:
        break;
    }
    return q.fieldAt(row, column).asString();
}

std::optional<qint32> intOf(const Query &q, int row, int column)
{
    if (q.nullAt(row, column))
        return std::nullopt;
    switch (q.fieldType(column)) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        const qint64 v = q.rawAt(row, column).toLongLong(&ok);
        if (ok)
            return static_cast<qint32>(v);
        break;
    }
    default:
        break;
    }
    return static_cast<qint32>(q.fieldAt(row, column).asInteger());
}

// Position of a column the items must have; raises like fieldByName.
int coluna(const Query &q, const char *name)
{
    const int i = q.indexOf(QLatin1String(name));
    if (i < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(QLatin1String(name)));
    return i;
}
} // namespace

// Examples: stock 2 and sold 5 give 3; stock -1 and sold 5 give 6; stock 0 gives 0. A null stock
// counts as 0 but does not trigger the zero rule, so sold 5 gives 5.
double ItemRow::falta() const
{
    const double estoque = qt.value_or(0.0);
    const double vendida = qtVendida.value_or(0.0);
    // A stock of exactly zero shows no shortfall.
    if (estoque >= vendida || (qt && *qt == 0.0))
        return 0.0;
    return vendida - estoque;
}

QStringList itensDoPedido(const QString &numped)
{
    return {
        QStringLiteral(
            "select pedidoitens.coditem,pedidoitens.codfunc,pedidoitens.codcli,pedidoitens.codprod,"
            "pedidoitens.qt,"),
        QStringLiteral(
            "cadprod.descricao,cadprod.qtestoque,cadprod.pcusto,pedidoitens.punit,pedidoitens.numped"),
        QStringLiteral(" from pedidoitens,cadprod"),
        QStringLiteral(" where pedidoitens.numped=") + numped,
        QStringLiteral(" and pedidoitens.codprod=cadprod.codprod"),
    };
}

QStringList itensDosPedidos(const QVector<qint64> &numpeds)
{
    QStringList numeros;
    numeros.reserve(numpeds.size());
    for (qint64 n : numpeds)
        numeros << QString::number(n);
    QStringList sql = itensDoPedido(QString());
    // Element 3 is the WHERE line of itensDoPedido. An empty list becomes "in (0)" so the SQL
    // still parses.
    sql[3] = QStringLiteral(" where pedidoitens.numped in (") +
             (numeros.isEmpty() ? QStringLiteral("0") : numeros.join(QLatin1Char(','))) + QStringLiteral(")");
    return sql;
}

QString fieldText(const std::optional<double> &value)
{
    return value ? floatToStr(static_cast<Extended>(*value)) : QString();
}

QString fieldText(const std::optional<qint32> &value)
{
    return value ? QString::number(*value) : QString();
}

MemTable::MemTable(QObject *parent) : QAbstractTableModel(parent) {}

void MemTable::EmptyDataSet()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void MemTable::append(const ItemRow &row)
{
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void MemTable::load(Query &items)
{
    // Emptied first, so if a column lookup throws below, the model stays empty instead of showing
    // the old rows.
    EmptyDataSet();
    QVector<ItemRow> rows;
    if (!items.isEmpty()) {
        // Columns found once, not per row.
        const int cCodItem = coluna(items, "coditem"), cCodProd = coluna(items, "codprod"),
                  cDescricao = coluna(items, "descricao"), cQt = coluna(items, "qt"),
                  cEstoque = coluna(items, "qtestoque"), cCusto = coluna(items, "pcusto"),
                  cPunit = coluna(items, "punit"), cCodCli = coluna(items, "codcli"),
                  cNumPed = coluna(items, "numped"), cCodFunc = coluna(items, "codfunc");
        rows.reserve(items.recordCount());
        for (int k = 0; k < items.recordCount(); ++k) {
            ItemRow r;
            r.codItem = intOf(items, k, cCodItem);
            r.codprod = intOf(items, k, cCodProd);
            r.descricao = textOf(items, k, cDescricao);
            r.qtVendida = floatOf(items, k, cQt);
            r.QtOrig = r.qtVendida;
            r.qt = floatOf(items, k, cEstoque);
            r.pcusto = floatOf(items, k, cCusto);
            r.punit = floatOf(items, k, cPunit);
            r.codcli = intOf(items, k, cCodCli);
            r.numped = intOf(items, k, cNumPed);
            // Codes are cut to 20 characters and descriptions to 100.
            r.codfunc = textOf(items, k, cCodFunc).left(20);
            r.descricao.truncate(100);
            rows.append(std::move(r));
        }
        items.moveTo(items.recordCount());
    }
    // The items query has no order; show the items as they were entered.
    const auto porItem = [](const ItemRow &a, const ItemRow &b) {
        return a.codItem.value_or(0) < b.codItem.value_or(0);
    };
    // The sort runs only when needed. It is stable, so rows with equal codes keep the server's
    // order, and a null item code sorts as 0.
    if (!std::is_sorted(rows.begin(), rows.end(), porItem))
        std::stable_sort(rows.begin(), rows.end(), porItem);
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

double MemTable::maxQtVendida(const ItemRow &row)
{
    // The columns are DECIMAL(18,4): below 1e14. The order's cost of sale sums
    // quantity x (price - profit), and the profit grows with the quantity, so
    // the square of the quantity times the larger of price and cost must fit.
    constexpr double limit = 1e14;
    const double m = std::max({std::abs(row.punit.value_or(0.0)), std::abs(row.pcusto.value_or(0.0)), 1.0});
    // m is at least 1, so there is never a division by zero. Example: m=100 gives
    // (sqrt(1+4e12)-1)/2 ≈ 999999.5, floored to 999999, and 999999*1000000*100 ≤ 1e14.
    return std::floor((std::sqrt(1.0 + 4.0 * limit / m) - 1.0) / 2.0); // q * (q + 1) * m <= limit
}

// Checks run in order: empty, not a number, negative, then infinite or above maxQtVendida. An
// empty result means the text is accepted.
QString MemTable::qtVendidaProblem(int row, const QString &text) const
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Informe a quantidade a entregar.\rPara cortar o item inteiro, informe 0.");
    Extended value = 0;
    if (!tryStrToFloat(text, value))
        return QStringLiteral("'%1' não é uma quantidade.\rDigite só o número, como 3 ou 2,5.")
            .arg(text.trimmed());
    if (value < 0)
        return QStringLiteral(
            "A quantidade não pode ser negativa: devolveria ao estoque mais do que o pedido "
            "tem.\rPara cortar o item inteiro, informe 0.");
    const double max = maxQtVendida(m_rows.at(row));
    if (!std::isfinite(static_cast<double>(value)) || value > max)
        return QStringLiteral("A quantidade '%1' é grande demais para o pedido.\rInforme no máximo %2.")
            .arg(text.trimmed(), qtTexto(max));
    return QString();
}

QString qtTexto(double qt)
{
    return formatFloat(static_cast<Extended>(qt), QStringLiteral("#,##0.####"));
}

void MemTable::setQtVendidaText(int row, const QString &text)
{
    const QString problem = qtVendidaProblem(row, text);
    if (!problem.isEmpty())
        throw ConversionError(problem);
    // An unchanged value returns without a signal, so views are not repainted for nothing.
    const std::optional<double> value = static_cast<double>(strToFloat(text));
    ItemRow &r = m_rows[row];
    if (r.qtVendida == value)
        return;
    r.qtVendida = value;
    // Every cell of the row, the extra column too: the row's colour changes with it.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MemTable::setExtraColumn(const QString &title, std::function<QString(const ItemRow &)> text)
{
    // Reset because the column count and header change along with the function.
    beginResetModel();
    m_extraTitle = title;
    m_extraText = std::move(text);
    endResetModel();
}

QColor MemTable::negativeStockColor()
{
    return QColor(255, 255, 0);
}
QColor MemTable::changedColor()
{
    return QColor(255, 230, 230);
}

int MemTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MemTable::columnCount(const QModelIndex &parent) const
{
    // The extra column sits at index ColumnCount and exists only while a text function is set.
    return parent.isValid() ? 0 : ColumnCount + (m_extraText ? 1 : 0);
}

QVariant MemTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ItemRow &r = m_rows.at(index.row());
    const bool negative = r.qt && *r.qt < 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColCodigo:
            return fieldText(r.codprod);
        case ColDescricao:
            return r.descricao;
        case ColQtVendida:
            return fieldText(r.qtVendida);
        case ColQtEstoque:
            return fieldText(r.qt);
        case ColFalta:
            return floatToStr(r.falta());
        }
        if (index.column() == ColumnCount && m_extraText)
            return m_extraText(r);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == ColDescricao ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // A changed row is rose even when its stock is negative.
        if (r.changed())
            return QBrush(changedColor());
        if (negative)
            return QBrush(negativeStockColor());
        return {};
    case Qt::FontRole:
        if (r.changed() || negative) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return (r.changed() || negative) ? QVariant(QBrush(Qt::black)) : QVariant();
    case Qt::ToolTipRole:
        if (index.column() == ColFalta)
            return faltaTooltip(index.row());
        return {};
    default:
        return {};
    }
}

QString MemTable::faltaTooltip(int row) const
{
    const ItemRow &r = m_rows.at(row);
    // The rule's shortfall for the whole grid is computed on every call, then indexed by row. The
    // tooltip is empty when it matches the column in units; otherwise it explains which case makes
    // them differ.
    const double regra = (m_regra ? m_regra(m_rows) : faltasPelaRegra(m_rows, OutrosPedidos())).at(row);
    if (estoque::unidades(regra) == estoque::unidades(r.falta()))
        return QString();
    QString porque;
    if (r.qt && *r.qt == 0.0)
        porque = QStringLiteral("Com estoque zerado esta coluna mostra 0.");
    else if (r.qt.value_or(0.0) < 0)
        porque = QStringLiteral("Com estoque negativo esta coluna mostra vendida menos estoque.");
    else
        porque = QStringLiteral("Esta coluna olha a linha sozinha; os pedidos mais antigos e as linhas "
                                "anteriores do mesmo produto já levam parte do estoque.");
    return QStringLiteral("Faltam %1 pela regra das faltas (os pedidos mais antigos são atendidos primeiro; "
                          "linhas do mesmo produto repartem o que resta na ordem da grade).\n%2")
        .arg(floatToStr(regra), porque);
}

// Only the EditRole on the sold-quantity column is accepted. Rejected text returns false and
// leaves the stored value as it was.
bool MemTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != ColQtVendida || role != Qt::EditRole)
        return false;
    try {
        setQtVendidaText(index.row(), value.toString());
    } catch (const ConversionError &) {
        return false;
    }
    return true;
}

Qt::ItemFlags MemTable::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColQtVendida)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColCodigo:
        return QStringLiteral("CÓDIGO");
    case ColDescricao:
        return QStringLiteral("DESCRIÇÃO");
    case ColQtVendida:
        return QStringLiteral("QT.VENDIDA");
    case ColQtEstoque:
        return QStringLiteral("QT.ESTOQUE");
    case ColFalta:
        return QStringLiteral("FALTA");
    }
    if (section == ColumnCount && m_extraText)
        return m_extraTitle;
    return {};
}

} // namespace ravelo
