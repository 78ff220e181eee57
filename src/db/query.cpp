/*
 * Runs SQL through the MySQL client library directly, taking its handle from Qt's driver. A Query
 * holds statement lines and named parameters; open and execSQL both go through run, which
 * substitutes the ":name" placeholders with escaped literals and sends the text via
 * Connection::realQuery. readResult streams every row into one byte buffer with per-cell end
 * offsets and null flags. Cells are decoded on demand into QVariants typed as Qt's driver types
 * them, and Field wraps one cell with its name, type and display format for conversion to text or
 * numbers. Errors become DatabaseError, and lost connections mark the Connection so its next use
 * reopens it.
 */
#include "db/query.h"

#include "core/datetime.h"
#include "core/errors.h"
#include "core/formatfloat.h"
#include "db/connection.h"
#include "db/statementlog.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

#include <mysql.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ravelo {

namespace {

bool isFloatType(QMetaType::Type t)
{
    return t == QMetaType::Double || t == QMetaType::Float;
}

// Covers every integer type columnType can produce; Long and ULong, which bound values may carry,
// are added in isNumberVariant.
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

// Text of a number as the server sent it ("12.5000"): always with a point,
// whatever the C locale says.
template <typename T>
bool parseServerNumber(const QString &text, T &out)
{
    // from_chars ignores the C locale, so "12.5000" parses anywhere; Latin-1 suffices because
    // number text is ASCII.
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    // from_chars refuses a leading '+', so it is skipped: "+5" gives 5.
    const char *first = bytes.constData() + (bytes.front() == '+');
    T v = 0;
    const auto [end, ec] = std::from_chars(first, bytes.constData() + bytes.size(), v);
    // Text left over ("12abc") or a value out of range for T leaves out untouched and returns
    // false.
    if (ec != std::errc() || end != bytes.constData() + bytes.size())
        return false;
    out = v;
    return true;
}

// TIME columns arrive as text, since columnType keeps them as QString; a value past 24 hours such
// as "25:00:00" fits neither format and gives an invalid QTime.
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
    // A zero date such as "0000-00-00" fails ISO parsing in cell(), so it reads as null here.
    if (m_type == QMetaType::QDate)
        return !m_value.toDate().isValid();
    return false;
}

bool Field::isFloat() const
{
    return isFloatType(m_type);
}

bool Field::isNumeric() const
{
    return isFloatType(m_type) || isIntegerType(m_type);
}

QString Field::asString() const
{
    if (isNull())
        return QString();
    // Float columns hold the server's text; it is parsed and passed through floatToStr, and the
    // raw text is returned only when parsing fails.
    if (isFloatType(m_type)) {
        Extended v = 0;
        if (parseServerNumber(m_value.toString(), v))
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
    // Binary columns are decoded as UTF-8 for their text form.
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

// Unlike asInteger, a null field raises here; numeric columns are parsed from the server's text,
// and other types go through asString and strToFloat.
Extended Field::asFloat() const
{
    if (isNull())
        throw ConversionError(
            QStringLiteral("Campo '%1' nulo não pode ser convertido em número").arg(m_name));
    Extended v = 0;
    if (isFloatType(m_type) || isIntegerType(m_type)) {
        if (parseServerNumber(m_value.toString(), v))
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
        double v = 0;
        if (parseServerNumber(m_value.toString(), v))
            return v;
    }
    return static_cast<double>(strToFloat(asString()));
}

// A null field gives 0 rather than an error; non-integer columns go through their text, so a
// Double column with a fraction fails toLongLong and raises ConversionError.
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

// The display format applies only to non-null numeric fields; everything else shows asString.
QString Field::displayText() const
{
    if (!m_displayFormat.isEmpty() && isNumeric() && !isNull())
        return formatFloat(asFloat(), m_displayFormat);
    return asString();
}

Query::Query(Connection &conn) : m_conn(conn) {}

Query::~Query() = default;

// Newlines between lines matter: "#" and "-- " comments in compose end at a newline, so a comment
// does not swallow the following lines.
QString Query::text() const
{
    return m_sql.join(QLatin1Char('\n'));
}

// A repeated name replaces the value in place, keeping the parameter's first position.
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

// Setting new text drops the current result and every bound parameter.
void Query::setSQL(const QStringList &lines)
{
    close();
    clear();
    m_sql = lines;
}

// Text, parameters, display formats and m_rowsAffected survive; shrink_to_fit gives back the
// offset and null vectors of a large result.
void Query::close()
{
    m_active = false;
    m_names.clear();
    m_types.clear();
    m_bitColumns.clear();
    m_columnFormats.clear();
    m_data.clear();
    m_ends.clear();
    m_ends.shrink_to_fit();
    m_nulls.clear();
    m_nulls.shrink_to_fit();
    m_rowCount = 0;
    m_row = 0;
}

// Moves the other query's text, parameters and result here; column formats come from this query's
// own display formats, and the other is left closed and empty.
void Query::takeResult(Query &other)
{
    close();
    m_sql = std::exchange(other.m_sql, {});
    m_params = std::exchange(other.m_params, {});
    m_names = std::exchange(other.m_names, {});
    m_types = std::exchange(other.m_types, {});
    m_bitColumns = std::exchange(other.m_bitColumns, {});
    m_data = std::exchange(other.m_data, {});
    m_ends = std::exchange(other.m_ends, {});
    m_nulls = std::exchange(other.m_nulls, {});
    m_rowCount = other.m_rowCount;
    m_row = other.m_row;
    m_rowsAffected = other.m_rowsAffected;
    m_active = other.m_active;
    for (const QString &name : std::as_const(m_names))
        m_columnFormats.append(m_displayFormats.value(name.toLower()));
    other.close();
}

void Query::open()
{
    run(true);
}

void Query::execSQL()
{
    run(false);
}

namespace {

// The client library's own handle under Qt's driver.
MYSQL *handleOf(QSqlDatabase &db)
{
    QSqlDriver *driver = db.driver();
    const QVariant v = driver ? driver->handle() : QVariant();
    // The driver names the type after the library's struct or its typedef.
    if (!v.isValid() || (qstrcmp(v.typeName(), "MYSQL*") != 0 && qstrcmp(v.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(v.constData());
}

// How Qt's driver types a column, so fields read as they always did.
QMetaType::Type columnType(const MYSQL_FIELD &f)
{
    // BIT is typed as a 64-bit integer but decoded from raw bytes in cell(); DECIMAL is typed
    // Double yet kept as exact text; BINARY_FLAG turns strings and blobs into QByteArray.
    const bool unsignedFlag = f.flags & UNSIGNED_FLAG;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        return unsignedFlag ? QMetaType::UChar : QMetaType::Char;
    case MYSQL_TYPE_SHORT:
        return unsignedFlag ? QMetaType::UShort : QMetaType::Short;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return unsignedFlag ? QMetaType::UInt : QMetaType::Int;
    case MYSQL_TYPE_YEAR:
        return QMetaType::Int;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_LONGLONG:
        return unsignedFlag ? QMetaType::ULongLong : QMetaType::LongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType::Double;
    case MYSQL_TYPE_DATE:
        return QMetaType::QDate;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::QDateTime;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        return (f.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default: // TIME runs past 24 hours: it stays text, like ENUM and SET
        return QMetaType::QString;
    }
}

[[noreturn]] void raise(Connection &conn, int code, QString text)
{
    if (code == 1047) { // the cluster node's own text is English and says little
        // Marking the connection lost makes the next use reopen it, as the replacement message
        // tells the operator.
        conn.markLost();
        text =
            QStringLiteral("O servidor do banco de dados %1 deixou de aceitar comandos: é um nó do cluster "
                           "fora do grupo principal ou ainda sincronizando os dados.\rTente de novo: a "
                           "conexão passa para outro servidor.")
                .arg(conn.server());
    } else if (DatabaseError::isConnectionLost(code)) {
        conn.markLost();
        text = QStringLiteral("A conexão com o banco de dados caiu ou o servidor não respondeu a tempo.\r"
                              "Tente de novo: a conexão é refeita automaticamente.\r(%1)")
                   .arg(text);
    }
    // Other errors pass through with the server's own text and code.
    throw DatabaseError(text, code);
}

[[noreturn]] void raise(Connection &conn, MYSQL *my)
{
    raise(conn, int(mysql_errno(my)), QString::fromUtf8(mysql_error(my)));
}

// Writes a bound number as an SQL literal: booleans as 1 or 0, unsigned types through toULongLong
// so values above the signed range keep their digits.
void appendNumber(QByteArray &out, const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        out += v.toBool() ? "1" : "0";
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Infinity and NaN have no SQL literal, so they are sent as NULL.
        if (!std::isfinite(d)) {
            out += "NULL";
            return;
        }
        // An exponent keeps the literal a double, as the bound value was.
        QByteArray t = QByteArray::number(d, 'g', 17);
        if (!t.contains('e'))
            t += "e0";
        out += t;
        return;
    }
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        out += QByteArray::number(v.toULongLong());
        return;
    default:
        out += QByteArray::number(v.toLongLong());
        return;
    }
}

bool isNumberVariant(const QVariant &v)
{
    const auto t = static_cast<QMetaType::Type>(v.metaType().id());
    // Long and ULong are added because isIntegerType, built for column types, lacks them.
    return t == QMetaType::Bool || t == QMetaType::Long || t == QMetaType::ULong || isIntegerType(t) || isFloatType(t);
}

// A placeholder name must start with a letter or underscore, so ":1" stays literal text.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QByteArray Query::compose(const QString &statement, const QVector<QPair<QString, QVariant>> &params,
                          const std::function<QByteArray(const QByteArray &)> &escape)
{
    // Without parameters the text is sent unchanged, placeholders included.
    if (params.isEmpty())
        return statement.toUtf8();
    QByteArray out;
    out.reserve(statement.size() + 64);
    const qsizetype n = statement.size();
    qsizetype copied = 0; // statement[copied, i) still to be copied
    // flush copies the pending span of the statement as UTF-8 in one piece, so text between
    // placeholders is never converted character by character.
    auto flush = [&](qsizetype upTo) {
        out += QStringView(statement).mid(copied, upTo - copied).toUtf8();
        copied = upTo;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = statement.at(i);
        // A backslash skips the next character in quoted text but not in backtick names; a doubled
        // quote, as in 'it''s :x', closes and reopens the quote, so :x stays text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted text or name: placeholders inside it are plain text.
            ++i;
            while (i < n && statement.at(i) != c) {
                if (statement.at(i) == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++i;
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('#') ||
                   (c == QLatin1Char('-') && statement.mid(i, 3) == QLatin1String("-- "))) {
            while (i < n && statement.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && statement.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = statement.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment runs to the end of the statement.
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(statement.at(i + 1)) &&
                   (i == 0 || statement.at(i - 1) != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(statement.at(j)))
                ++j;
            const QStringView name = QStringView(statement).mid(i + 1, j - i - 1);
            flush(i);
            QVariant value;
            // Names match case-sensitively and a name never bound finds nothing, so its
            // placeholder is sent as NULL.
            for (const auto &p : params)
                if (p.first == name) {
                    value = p.second;
                    break;
                }
            if (!value.isValid() || value.isNull()) {
                out += "NULL";
            } else if (isNumberVariant(value)) {
                appendNumber(out, value);
            } else if (value.metaType().id() == QMetaType::QByteArray) {
                // Byte arrays go out as _binary literals, so the server takes them as bytes, not
                // text in the connection's character set.
                out += "_binary'" + escape(value.toByteArray()) + '\'';
            } else {
                QString text;
                switch (value.metaType().id()) {
                // Dates go out as ISO text and times with milliseconds, inside quotes like any
                // other text.
                case QMetaType::QDate:
                    text = value.toDate().toString(Qt::ISODate);
                    break;
                case QMetaType::QTime:
                    text = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
                    break;
                case QMetaType::QDateTime:
                    text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                    break;
                default:
                    text = value.toString();
                }
                out += '\'' + escape(text.toUtf8()) + '\'';
            }
            // Scanning resumes right after the name; nothing of the placeholder itself is copied.
            copied = i = j;
        } else {
            ++i;
        }
    }
    flush(n);
    return out;
}

st_mysql *Query::session(Connection &conn)
{
    // database() opens the connection or reopens a lost one, and may raise DatabaseError itself.
    QSqlDatabase &db = conn.database();
    MYSQL *my = handleOf(db);
    if (!my || !db.isOpen())
        throw DatabaseError(QStringLiteral("Driver do banco de dados MySQL não disponível."));
    return my;
}

QByteArray Query::compose(st_mysql *my, const QString &statement, const Params &params)
{
    return compose(statement, params, [my](const QByteArray &raw) {
        // mysql_real_escape_string needs room for every byte doubled plus a terminator; the result
        // is cut to the length it returns.
        QByteArray escaped(raw.size() * 2 + 1, Qt::Uninitialized);
        const unsigned long len = mysql_real_escape_string(my, escaped.data(), raw.constData(), raw.size());
        escaped.truncate(qsizetype(len));
        return escaped;
    });
}

void Query::fail(Connection &conn, st_mysql *my)
{
    raise(conn, my);
}

// Order matters: the result is dropped and the statement logged before sending, so failed
// statements are logged too, and the text is composed with the very handle it is sent on, since
// escaping depends on that session.
void Query::run(bool wantRows)
{
    close();
    const QString statement = text();
    StatementLog::record(statement);
    MYSQL *my = session(m_conn);
    const QByteArray sent = compose(my, statement, m_params);
    if (m_conn.realQuery(my, sent) != 0)
        raise(m_conn, my);
    readResult(my, wantRows);
    // Leave no further result pending on the session.
    while (mysql_more_results(my) && mysql_next_result(my) == 0)
        if (MYSQL_RES *more = mysql_store_result(my))
            mysql_free_result(more);
}

void Query::readResult(st_mysql *my, bool wantRows)
{
    close();
    // Rows stream straight into the buffer: no stored copy in the client library.
    MYSQL_RES *res = mysql_use_result(my);
    if (!res && mysql_field_count(my) > 0)
        raise(m_conn, my);
    if (res) {
        const unsigned int columns = mysql_num_fields(res);
        const MYSQL_FIELD *fields = mysql_fetch_fields(res);
        for (unsigned int i = 0; i < columns; ++i) {
            m_names.append(QString::fromUtf8(fields[i].name));
            m_types.append(columnType(fields[i]));
            m_bitColumns.append(fields[i].type == MYSQL_TYPE_BIT);
            m_columnFormats.append(m_displayFormats.value(m_names.last().toLower()));
        }
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long *lengths = mysql_fetch_lengths(res);
            for (unsigned int i = 0; i < columns; ++i) {
                // Cells are stored row by row: a row ("ab", NULL, "c") adds "abc" to m_data, 2, 2,
                // 3 to m_ends and false, true, false to m_nulls; a null adds no bytes, so its end
                // equals the previous one.
                if (row[i])
                    m_data.append(row[i], qsizetype(lengths[i]));
                m_ends.push_back(quint32(m_data.size()));
                m_nulls.push_back(row[i] == nullptr);
            }
            // Offsets are 32 bits: a result past 4 GB would wrap them.
            if (quint64(m_data.size()) > std::numeric_limits<quint32>::max()) {
                mysql_free_result(res);
                close();
                throw DatabaseError(
                    QStringLiteral("O resultado da consulta é grande demais para a memória."));
            }
            ++m_rowCount;
        }
        // A row that never came (a dropped connection) ends the loop too.
        const int code = int(mysql_errno(my));
        const QString error = code ? QString::fromUtf8(mysql_error(my)) : QString();
        mysql_free_result(res);
        if (code) {
            close();
            raise(m_conn, code, error);
        }
        // For a result set the affected count is the number of rows read.
        m_rowsAffected = m_rowCount;
        m_active = true;
    } else {
        // With no result set, open() still leaves an active query with no columns and no rows,
        // while execSQL() leaves it inactive.
        m_rowsAffected = int(mysql_affected_rows(my));
        if (wantRows)
            m_active = true;
    }
    m_row = 0;
}

QVariant Query::cell(int row, int column) const
{
    const QMetaType::Type type = m_types.at(column);
    // The cell's index is row times column count plus column, and its bytes run from the previous
    // cell's end to its own.
    const std::size_t i = std::size_t(row) * std::size_t(m_names.size()) + std::size_t(column);
    // A null cell returns a null QVariant of the column's type.
    if (m_nulls[i])
        return QVariant(QMetaType(type));
    const quint32 begin = i ? m_ends[i - 1] : 0;
    const char *bytes = m_data.constData() + begin;
    const qsizetype len = qsizetype(m_ends[i] - begin);
    if (m_bitColumns.at(column)) {
        quint64 v = 0;
        // BIT bytes are big-endian: 0x01 0x02 gives 258; at most 8 bytes are read.
        for (qsizetype k = 0; k < len && k < 8; ++k)
            v = (v << 8) | quint8(bytes[k]);
        return QVariant::fromValue(v);
    }
    switch (type) {
    case QMetaType::LongLong:
        return QVariant(QByteArrayView(bytes, len).toLongLong());
    case QMetaType::ULongLong:
        return QVariant(QByteArrayView(bytes, len).toULongLong());
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        return QVariant(QByteArrayView(bytes, len).toInt());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return QVariant(QByteArrayView(bytes, len).toUInt());
    // Kept as the server's text so Field can parse the exact digits rather than a rounded double.
    case QMetaType::Double: // exact text, as the server sent it
        return QVariant(QString::fromLatin1(bytes, len));
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(bytes, len), Qt::ISODate));
    case QMetaType::QDateTime: {
        QString val = QString::fromLatin1(bytes, len);
        if (val.isEmpty())
            return QVariant(QDateTime());
        // A 14-digit compact value gets '-', '-', 'T', ':' and ':' inserted at positions 4, 7, 10,
        // 13 and 16, which makes it ISO.
        if (val.size() == 14) // yyyyMMddhhmmss
            val.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        return QVariant(QDateTime::fromString(val, Qt::ISODate));
    }
    case QMetaType::QByteArray:
        return QVariant(QByteArray(bytes, len));
    default:
        return QVariant(QString::fromUtf8(bytes, len));
    }
}

bool Query::nullAt(int row, int column) const
{
    // Reads the same row-major layout as cell(), with no decoding.
    return m_nulls[std::size_t(row) * std::size_t(m_names.size()) + std::size_t(column)];
}

QByteArrayView Query::rawAt(int row, int column) const
{
    const std::size_t i = std::size_t(row) * std::size_t(m_names.size()) + std::size_t(column);
    const quint32 begin = i ? m_ends[i - 1] : 0;
    // A null cell gives an empty view, since it stored no bytes.
    return QByteArrayView(m_data.constData() + begin, qsizetype(m_ends[i] - begin));
}

QString Query::formatOfColumn(int column) const
{
    return m_columnFormats.value(column);
}

void Query::next()
{
    // m_row equal to m_rowCount marks the position past the last row, where next() stops.
    if (m_row < m_rowCount)
        ++m_row;
}

void Query::moveTo(int row)
{
    // The row is clamped: moveTo(-1) gives 0, and moveTo(100) on 5 rows gives 5, past the end.
    m_row = qBound(0, row, m_rowCount);
}

int Query::indexOf(const QString &name) const
{
    // Names compare without case and the first match wins when a result repeats a column name.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Query::hasField(const QString &name) const
{
    return indexOf(name) >= 0;
}

Field Query::field(int index) const
{
    QVariant value;
    // Past the last row the value stays invalid, which Field::isNull reports as null.
    if (m_row < m_rowCount)
        value = cell(m_row, index);
    return Field(m_names.at(index), m_types.at(index), value, formatOfColumn(index));
}

Field Query::fieldAt(int row, int column) const
{
    const QVariant value = row >= 0 && row < m_rowCount ? cell(row, column) : QVariant();
    return Field(m_names.at(column), m_types.at(column), value, formatOfColumn(column));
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
    // Matching compares asString text with value.toString, so a Double column must match
    // floatToStr's form; null cells never match, and without a match the cursor stays where it
    // was.
    const QString wanted = value.toString();
    for (int r = 0; r < m_rowCount; ++r) {
        const Field f(m_names.at(i), m_types.at(i), cell(r, i));
        if (!f.isNull() && f.asString() == wanted) {
            m_row = r;
            return true;
        }
    }
    return false;
}

void Query::setDisplayFormat(const QString &fieldName, const QString &format)
{
    // The format is stored under the lower-case name, so readResult applies it to the columns of
    // later results too.
    m_displayFormats.insert(fieldName.toLower(), format);
    const int i = indexOf(fieldName);
    // The current result picks the format up at once when it has that column.
    if (i >= 0)
        m_columnFormats[i] = format;
}

QString Query::displayFormatOf(const QString &fieldName) const
{
    return m_displayFormats.value(fieldName.toLower());
}

} // namespace ravelo
