#pragma once

#include "core/numbertext.h"

#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

struct st_mysql;

namespace ravelo {

class Connection;
class StatementBatch;

// One column of the current row.
class Field {
public:
    Field(QString name, QMetaType::Type type, QVariant value, QString displayFormat = {})
        : m_name(std::move(name)), m_type(type), m_value(std::move(value)),
          m_displayFormat(std::move(displayFormat))
    {
    }

    QString name() const { return m_name; }
    QMetaType::Type type() const { return m_type; }
    bool isNull() const;
    bool isNumeric() const; // floating-point, decimal or integer column
    bool isFloat() const;   // floating-point or decimal column
    QVariant value() const { return m_value; }
    // Text form: numbers in general format with the process decimal separator,
    // dates in the short date format, times in the long time format; null is "".
    QString asString() const;
    // Raises ConversionError for null or non-numeric values.
    Extended asFloat() const;
    // The value as a binary double (53-bit mantissa), the nearest one to the
    // server's number; raises ConversionError like asFloat().
    double asDouble() const;
    qint64 asInteger() const;
    // Text through the display format when one is set, else asString().
    QString displayText() const;
    QString displayFormat() const { return m_displayFormat; }

private:
    QString m_name;
    QMetaType::Type m_type;
    QVariant m_value;
    QString m_displayFormat;
};

// A statement built line by line, run with open() (rows) or execSQL() (no rows).
// One round trip per statement (a StatementBatch sends many in one): bound
// values are escaped by the client library into the text, never prepared on
// the server. The result is read completely
// into memory as the server's bytes, one buffer for all cells, and becomes
// typed values only when a field is read; so first()/locate() work.
class Query {
public:
    explicit Query(Connection &conn);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection &connection() const { return m_conn; }

    // Statement text. Clearing it drops its parameters too.
    QStringList &sql() { return m_sql; }
    void clear();
    void add(const QString &line) { m_sql.append(line); }
    // Closes the query and puts these lines in place of its statement.
    void setSQL(const QStringList &lines);
    QString text() const;

    // Named parameters ":name"; text values go in here, never into the text.
    void setParam(const QString &name, const QVariant &value);

    void open();    // raises DatabaseError
    void execSQL(); // raises DatabaseError
    void close();
    // Takes other's statement, parameters and result, as if this query had
    // run it; keeps this query's display formats. other is left closed.
    void takeResult(Query &other);
    bool active() const { return m_active; }
    int rowsAffected() const { return m_rowsAffected; }
    bool prepared() const { return m_prepared; }
    void setPrepared(bool on) { m_prepared = on; }

    // Navigation over the rows of the last open().
    int recordCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    bool eof() const { return m_row >= m_rowCount; }
    int recNo() const { return m_row; }
    void first() { m_row = 0; }
    void next();
    void moveTo(int row);
    bool locate(const QString &fieldName, const QVariant &value);

    // Columns of the current row. fieldByName raises DatabaseError
    // "Campo '<name>' não encontrado" when the column is missing; on an empty
    // result every field reads as null.
    int fieldCount() const { return int(m_names.size()); }
    QStringList fieldNames() const { return m_names; }
    bool hasField(const QString &name) const;
    // Position of a column, -1 when there is none; names compare without case.
    int indexOf(const QString &name) const;
    Field fieldByName(const QString &name) const;
    Field field(int index) const;
    QMetaType::Type fieldType(int column) const { return m_types.at(column); }
    // A cell as the server sent it, for readers that parse many rows; the view
    // lives until the query is re-run or closed.
    bool nullAt(int row, int column) const;
    QByteArrayView rawAt(int row, int column) const;
    // Any row without moving the cursor (grids); outside the rows, a null field.
    Field fieldAt(int row, int column) const;

    // Display format of a floating-point column, kept across re-opens.
    void setDisplayFormat(const QString &fieldName, const QString &format);
    QString displayFormatOf(const QString &fieldName) const;

    // The statement as sent: bound values replaced by escaped literals.
    // escape quotes a text for the session (the driver's own escaping).
    static QByteArray compose(const QString &statement, const QVector<QPair<QString, QVariant>> &params,
                              const std::function<QByteArray(const QByteArray &)> &escape);

private:
    friend class StatementBatch;
    using Params = QVector<QPair<QString, QVariant>>;
    // The client library's handle of an open connection; raises DatabaseError.
    static st_mysql *session(Connection &conn);
    static QByteArray compose(st_mysql *my, const QString &statement, const Params &params);
    [[noreturn]] static void fail(Connection &conn, st_mysql *my);
    void run(bool wantRows);
    // Takes the session's current result: its rows, or its count of rows affected.
    void readResult(st_mysql *my, bool wantRows);
    QVariant cell(int row, int column) const;
    QString formatOfColumn(int column) const;

    Connection &m_conn;
    QStringList m_sql;
    Params m_params;
    QStringList m_names;
    QVector<QMetaType::Type> m_types;
    QVector<bool> m_bitColumns;
    QVector<QString> m_columnFormats;
    // Cells row after row: bytes in m_data, cell i ends at m_ends[i] (it starts
    // where cell i-1 ends); m_nulls[i] marks a NULL.
    QByteArray m_data;
    std::vector<quint32> m_ends;
    std::vector<bool> m_nulls;
    int m_rowCount = 0;
    QHash<QString, QString> m_displayFormats;
    int m_row = 0;
    int m_rowsAffected = 0;
    bool m_active = false;
    bool m_prepared = false;
};

} // namespace ravelo
