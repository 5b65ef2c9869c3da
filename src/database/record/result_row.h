#pragma once

#include "database/record/sql_value.h"

#include <QHash>
#include <QString>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace norvelle::db {

struct TableInfo;

// The column names of one result, shared by its rows. Where a table's columns
// sit in the result is looked up once per result and table, not once per cell.
class ResultColumns {
public:
    explicit ResultColumns(QHash<QString, int> names) : m_names(std::move(names)) {}

    // The position of the column of that name, or -1.
    int indexOf(const QString& name) const
    {
        const auto it = m_names.constFind(name);
        return it == m_names.cend() ? -1 : *it;
    }
    // The position of each column of the table, in declaration order, under
    // "prefix.sql_name" or, without a prefix, under the bare SQL name; -1
    // where the result lacks the column.
    const std::vector<int>& positionsOf(const TableInfo& table, const QString& prefix) const;

private:
    struct Positions {
        const TableInfo* table;
        QString prefix;
        std::vector<int> at;
    };
    QHash<QString, int> m_names;
    // Rows of one result may be read on several threads.
    mutable std::mutex m_mutex;
    mutable std::deque<Positions> m_positions; // stable addresses; one per table read
};

[[noreturn]] void throwMissingValue(const QString& name);

class ResultRow {
public:
    using Names = std::shared_ptr<const ResultColumns>;

    ResultRow() = default;
    ResultRow(Names names, std::vector<SqlValue> values) : m_names(std::move(names)), m_values(std::move(values)) {}

    // The value under that name, or nullptr when the result has no such column.
    const SqlValue* find(const QString& name) const
    {
        const int i = m_names ? m_names->indexOf(name) : -1;
        return i < 0 ? nullptr : &m_values[size_t(i)];
    }
    // Where each column of the table sits in this result (see
    // ResultColumns::positionsOf); nullptr for a row built without names.
    const std::vector<int>* positionsOf(const TableInfo& table, const QString& prefix) const
    {
        return m_names ? &m_names->positionsOf(table, prefix) : nullptr;
    }
    const SqlValue& at(size_t index) const { return m_values.at(index); }
    size_t size() const { return m_values.size(); }
    const std::vector<SqlValue>& values() const { return m_values; }

    // Typed reads by column name for raw and aggregate results: NULL (or a
    // missing column) gives nullopt; a value of another kind is a ReadError.
    std::optional<qint64> integer(const QString& name) const;
    std::optional<double> real(const QString& name) const;
    std::optional<QString> text(const QString& name) const;

    // Builds a row from (name, value) pairs; handy for tests and raw reads.
    static ResultRow of(std::initializer_list<std::pair<QString, SqlValue>> cells);

private:
    Names m_names;
    std::vector<SqlValue> m_values;
};

// The value of a column read by name that always holds one (a NOT NULL
// column, a COUNT): NULL or a missing column is a ReadError, as a value of
// another kind is.
template <typename T>
T requiredValue(std::optional<T> value, const QString& name)
{
    if (!value)
        throwMissingValue(name);
    return std::move(*value);
}

} // namespace norvelle::db
