#pragma once

// How each value type is stored in SQLite and read back, and the plain text
// form of a value. Reads never guess: a stored value that does not fit the
// column's type is a ReadError, never a silent default.

#include "database/record/column_info.h"
#include "database/record/sql_value.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace norvelle::db {

SqlValue toSql(const QString& v);
SqlValue toSql(qint64 v);
SqlValue toSql(double v);
SqlValue toSql(bool v);
SqlValue toSql(const QDateTime& v);
template <typename T>
SqlValue toSql(const std::optional<T>& v)
{
    return v ? toSql(*v) : SqlValue{};
}

// Whole seconds since the epoch: the milliseconds with the remainder dropped.
qint64 dateTimeToSeconds(const QDateTime& v);

// The stored form of a value about to be written into the column. A value
// that would not read back as itself (an invalid or unreadably distant
// date-time, a real that is not a finite number, which SQLite would store as
// NULL) is refused with an InvalidDataError naming the table and column.
SqlValue toStored(const QString& v, const ColumnInfo& column, const char* table);
SqlValue toStored(qint64 v, const ColumnInfo& column, const char* table);
SqlValue toStored(double v, const ColumnInfo& column, const char* table);
SqlValue toStored(bool v, const ColumnInfo& column, const char* table);
SqlValue toStored(const QDateTime& v, const ColumnInfo& column, const char* table);
template <typename T>
SqlValue toStored(const std::optional<T>& v, const ColumnInfo& column, const char* table)
{
    return v ? toStored(*v, column, table) : SqlValue{};
}

// Reads a stored value into a NOT NULL field; the column names the table and
// column in the error. A real that is not a finite number, or a date-time
// beyond what a date-time holds, fails like a value of the wrong kind.
void readValue(QString& out, const SqlValue& in, const ColumnInfo& column, const char* table);
void readValue(qint64& out, const SqlValue& in, const ColumnInfo& column, const char* table);
void readValue(double& out, const SqlValue& in, const ColumnInfo& column, const char* table);
void readValue(bool& out, const SqlValue& in, const ColumnInfo& column, const char* table);
void readValue(QDateTime& out, const SqlValue& in, const ColumnInfo& column, const char* table);
template <typename T>
void readValue(std::optional<T>& out, const SqlValue& in, const ColumnInfo& column, const char* table)
{
    if (isNull(in)) {
        out.reset();
        return;
    }
    T value{};
    readValue(value, in, column, table);
    out = std::move(value);
}

// Plain text of a value, as the text forms of rows and companions show it.
QString valueText(const QString& v);
QString valueText(qint64 v);
QString valueText(double v);
QString valueText(bool v);
QString valueText(const QDateTime& v);
template <typename T>
QString valueText(const std::optional<T>& v)
{
    return v ? valueText(*v) : QStringLiteral("null");
}

} // namespace norvelle::db
