#pragma once

#include <QString>
#include <span>

namespace norvelle::db {

enum class ValueType { Text, Integer, Real, Boolean, DateTime };

// One column as the declarations give it. Plain constant data: the generated
// code holds one array of these per table.
struct ColumnInfo {
    const char* sqlName;
    const char* fieldName;
    ValueType type;
    bool nullable;
    const char* defaultSql; // the default as an SQL literal, or nullptr
    int since;              // schema version in which the column appeared
    bool secret;            // kept out of every text form

    bool hasDefault() const { return defaultSql != nullptr; }
    bool requiredOnInsert() const { return !nullable && !hasDefault(); }
    QString name() const { return QString::fromUtf8(sqlName); }
    QString field() const { return QString::fromUtf8(fieldName); }
};

// An index that a read needs. Indexes change no row and no file format;
// every opening creates the missing ones after the version check.
struct IndexInfo {
    const char* name;
    std::span<const int> columns; // positions in the table's columns, in index order
    bool unique = false;          // no two rows share the indexed values
    const char* condition = nullptr; // SQL: only the rows it holds for are indexed
};

struct TableInfo {
    const char* sqlName;
    const char* declaredName;
    const char* rowName;
    const char* companionName; // nullptr for a table written only by raw SQL
    int since;
    std::span<const ColumnInfo> columns;
    int keyIndex;
    std::span<const IndexInfo> indexes = {};

    QString name() const { return QString::fromUtf8(sqlName); }
    const ColumnInfo& key() const { return columns[keyIndex]; }
    const ColumnInfo* column(QStringView sql) const
    {
        for (const ColumnInfo& c : columns)
            if (sql == QString::fromUtf8(c.sqlName))
                return &c;
        return nullptr;
    }
};

// SQLite's implicit row number; companions carry it, no writer sets it.
inline constexpr ColumnInfo kRowidColumn{"rowid", "rowid", ValueType::Integer, false, nullptr, 1, false};

} // namespace norvelle::db
