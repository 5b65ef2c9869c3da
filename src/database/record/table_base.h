#pragma once

#include "database/record/column.h"
#include "database/record/column_info.h"
#include "database/record/validation.h"

#include <QString>
#include <vector>

namespace norvelle::db {

class DatabaseBase;

// What every table object has: the database it belongs to, an optional alias,
// its description and its column objects.
class TableBase {
public:
    TableBase(DatabaseBase* database, const TableInfo& info, QString alias)
        : m_database(database), m_info(&info), m_alias(std::move(alias))
    {
    }
    virtual ~TableBase() = default;

    const TableInfo& tableInfo() const { return *m_info; }
    DatabaseBase* attachedDatabase() const { return m_database; }
    // The alias, empty when the table object has none.
    const QString& alias() const { return m_alias; }

    QString actualTableName() const { return m_info->name(); }
    QString aliasedName() const { return m_alias.isEmpty() ? actualTableName() : m_alias; }

    // The column objects in declaration order.
    virtual std::vector<const ColumnBase*> columns() const = 0;
    // The key columns: one in every table of this system.
    std::vector<const ColumnBase*> primaryKey() const { return {columns().at(size_t(m_info->keyIndex))}; }

    bool operator==(const TableBase& other) const
    {
        return m_info == other.m_info && aliasedName() == other.aliasedName();
    }
    size_t hash() const { return qHash(aliasedName()) ^ (qHash(actualTableName()) << 1); }

private:
    DatabaseBase* m_database;
    const TableInfo* m_info;
    QString m_alias;
};

inline size_t qHash(const TableBase& table, size_t seed = 0) { return table.hash() ^ seed; }

} // namespace norvelle::db
