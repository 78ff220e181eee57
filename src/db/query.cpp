#include "db/query.h"

#include "core/datetime.h"
#include "core/errors.h"
#include "core/formatfloat.h"
#include "db/connection.h"
#include "db/statementlog.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <cerrno>
#include <cstdlib>

namespace ravelo {

namespace {

bool isFloatType(QMetaType::Type t) { return t == QMetaType::Double || t == QMetaType::Float; }

bool isIntegerType(QMetaType::Type t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Exact text of a number as the server sent it ("12.5000"), parsed without
// going through double.
bool parseCNumber(const QString &text, Extended &out)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    errno = 0;
    char *end = nullptr;
    const Extended v = std::strtold(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size() || errno == ERANGE)
        return false;
    out = v;
    return true;
}

QTime timeFromVariant(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    QString s = v.toString();
    QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
    return t;
}

} // namespace

bool Field::isNull() const
{
    if (!m_value.isValid() || m_value.isNull())
        return true;
    if (m_type == QMetaType::QDate)
        return !m_value.toDate().isValid();
    return false;
}

bool Field::isFloat() const { return isFloatType(m_type); }

bool Field::isNumeric() const { return isFloatType(m_type) || isIntegerType(m_type); }

QString Field::asString() const
{
    if (isNull())
        return QString();
    if (isFloatType(m_type)) {
        Extended v = 0;
        if (parseCNumber(m_value.toString(), v))
            return floatToStr(v);
        return m_value.toString();
    }
    if (isIntegerType(m_type))
        return m_value.toString();
    switch (m_type) {
    case QMetaType::QDate:
        return dateToStr(m_value.toDate());
    case QMetaType::QTime:
        return timeToStr(timeFromVariant(m_value));
    case QMetaType::QDateTime: {
        const QDateTime dt = m_value.toDateTime();
        return dateToStr(dt.date()) + QLatin1Char(' ') + timeToStr(dt.time());
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

Extended Field::asFloat() const
{
    if (isNull())
        throw ConversionError(QStringLiteral("Campo '%1' nulo não pode ser convertido em número").arg(m_name));
    Extended v = 0;
    if (isFloatType(m_type) || isIntegerType(m_type)) {
        if (parseCNumber(m_value.toString(), v))
            return v;
    }
    return strToFloat(asString());
}

double Field::asDouble() const
{
    if (isNull())
        throw ConversionError(
            QStringLiteral("Campo '%1' nulo não pode ser convertido em número").arg(m_name));
    if (isFloatType(m_type) || isIntegerType(m_type)) {
        // Straight from the text: going through the 80-bit value first could
        // round twice and land on the neighbouring double.
        const QByteArray bytes = m_value.toString().trimmed().toLatin1();
        if (!bytes.isEmpty()) {
            errno = 0;
            char *end = nullptr;
            const double v = std::strtod(bytes.constData(), &end);
            if (end == bytes.constData() + bytes.size() && errno != ERANGE)
                return v;
        }
    }
    return static_cast<double>(strToFloat(asString()));
}

qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    if (isIntegerType(m_type))
        return m_value.toLongLong();
    bool ok = false;
    const qint64 v = asString().toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(asString()));
    return v;
}

QString Field::displayText() const
{
    if (!m_displayFormat.isEmpty() && isNumeric() && !isNull())
        return formatFloat(asFloat(), m_displayFormat);
    return asString();
}

Query::Query(Connection &conn) : m_conn(conn) {}

Query::~Query() = default;

QString Query::text() const { return m_sql.join(QLatin1Char('\n')); }

void Query::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : m_params) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    m_params.append({name, value});
}

void Query::clear()
{
    m_sql.clear();
    m_params.clear();
}

void Query::setSQL(const QStringList &lines)
{
    close();
    clear();
    m_sql = lines;
}

void Query::close()
{
    m_active = false;
    m_names.clear();
    m_types.clear();
    m_rows.clear();
    m_row = 0;
}

void Query::open() { run(true); }

void Query::execSQL() { run(false); }

void Query::run(bool wantRows)
{
    close();
    const QString statement = text();
    StatementLog::record(statement);
    QSqlDatabase &db = m_conn.database();
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.setForwardOnly(true);
    bool ok;
    if (m_params.isEmpty()) {
        ok = q.exec(statement);
    } else {
        ok = q.prepare(statement);
        if (ok) {
            for (const auto &p : m_params)
                q.bindValue(QLatin1Char(':') + p.first, p.second);
            ok = q.exec();
        }
    }
    if (!ok) {
        const QSqlError err = q.lastError();
        QString text = err.databaseText();
        if (text.isEmpty())
            text = err.text();
        const int code = err.nativeErrorCode().toInt();
        if (DatabaseError::isConnectionLost(code)) {
            m_conn.markLost();
            text = QStringLiteral("A conexão com o banco de dados caiu ou o servidor não respondeu a tempo.\r"
                                  "Tente de novo: a conexão é refeita automaticamente.\r(%1)")
                       .arg(text);
        }
        throw DatabaseError(text, code);
    }
    m_rowsAffected = q.numRowsAffected();
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            m_names.append(rec.fieldName(i));
            m_types.append(static_cast<QMetaType::Type>(rec.field(i).metaType().id()));
        }
        while (q.next()) {
            QVector<QVariant> row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row.append(q.value(i));
            m_rows.append(std::move(row));
        }
        m_active = true;
    } else if (wantRows) {
        m_active = true;
    }
    m_row = 0;
}

void Query::next()
{
    if (m_row < m_rows.size())
        ++m_row;
}

void Query::moveTo(int row) { m_row = qBound(0, row, int(m_rows.size())); }

int Query::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Query::hasField(const QString &name) const { return indexOf(name) >= 0; }

Field Query::field(int index) const
{
    const QString &name = m_names.at(index);
    QVariant value;
    if (m_row < m_rows.size())
        value = m_rows.at(m_row).at(index);
    return Field(name, m_types.at(index), value, m_displayFormats.value(name.toLower()));
}

Field Query::fieldAt(int row, int column) const
{
    const QString &name = m_names.at(column);
    return Field(name, m_types.at(column), m_rows.at(row).at(column), m_displayFormats.value(name.toLower()));
}

Field Query::fieldByName(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return field(i);
}

bool Query::locate(const QString &fieldName, const QVariant &value)
{
    const int i = indexOf(fieldName);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(fieldName));
    const QString wanted = value.toString();
    for (int r = 0; r < m_rows.size(); ++r) {
        const Field f(m_names.at(i), m_types.at(i), m_rows.at(r).at(i));
        if (!f.isNull() && f.asString() == wanted) {
            m_row = r;
            return true;
        }
    }
    return false;
}

void Query::setDisplayFormat(const QString &fieldName, const QString &format)
{
    m_displayFormats.insert(fieldName.toLower(), format);
}

QString Query::displayFormatOf(const QString &fieldName) const { return m_displayFormats.value(fieldName.toLower()); }

} // namespace ravelo
