#pragma once

#include "database/record/column_info.h"

#include <QString>

namespace norvelle::db {

// A column object of one table object: the declaration plus the name the
// column is qualified with (the table's alias when it has one).
class ColumnBase {
public:
    ColumnBase(const ColumnInfo* info, QString qualifier) : m_info(info), m_qualifier(std::move(qualifier)) {}

    const ColumnInfo& info() const { return *m_info; }
    QString name() const { return m_info->name(); }
    const QString& tableName() const { return m_qualifier; }
    bool isNullable() const { return m_info->nullable; }
    ValueType type() const { return m_info->type; }
    bool hasDefault() const { return m_info->hasDefault(); }
    QString defaultSql() const { return m_info->hasDefault() ? QString::fromUtf8(m_info->defaultSql) : QString(); }
    // The boolean check, or an empty text for other columns.
    QString checkSql() const;
    // "table"."column", for statements that join or alias.
    QString qualifiedSql() const;

private:
    const ColumnInfo* m_info;
    QString m_qualifier;
};

// T is the value type without null-ness: QString, qint64, double, bool or
// QDateTime. Filters and orderings are built from these objects.
template <typename T>
class Column : public ColumnBase {
public:
    using Type = T;
    using ColumnBase::ColumnBase;
};

QString quoteIdentifier(QStringView name);

} // namespace norvelle::db
