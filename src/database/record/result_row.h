#pragma once

#include "database/record/sql_value.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace norvelle::db {

// One result row of a statement, read by column name. The names are shared by
// every row of one result.
class ResultRow {
public:
    using Names = std::shared_ptr<const QHash<QString, int>>;

    ResultRow() = default;
    ResultRow(Names names, std::vector<SqlValue> values) : m_names(std::move(names)), m_values(std::move(values)) {}

    // The value under that name, or nullptr when the result has no such column.
    const SqlValue* find(const QString& name) const
    {
        if (!m_names)
            return nullptr;
        auto it = m_names->constFind(name);
        return it == m_names->cend() ? nullptr : &m_values[size_t(*it)];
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

} // namespace norvelle::db
