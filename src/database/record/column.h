#pragma once

#include "database/query/expression.h"
#include "database/record/column_info.h"
#include "database/record/storage.h"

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

    Expr isNull() const { return {qualifiedSql() + QLatin1String(" IS NULL"), {}}; }
    Expr isNotNull() const { return {qualifiedSql() + QLatin1String(" IS NOT NULL"), {}}; }
    OrderingTerm asc() const { return {qualifiedSql() + QLatin1String(" ASC")}; }
    OrderingTerm desc() const { return {qualifiedSql() + QLatin1String(" DESC")}; }
    Expr sum() const { return {QLatin1String("SUM(") + qualifiedSql() + QLatin1Char(')'), {}}; }
    Expr total() const { return {QLatin1String("TOTAL(") + qualifiedSql() + QLatin1Char(')'), {}}; }
    Expr count() const { return {QLatin1String("COUNT(") + qualifiedSql() + QLatin1Char(')'), {}}; }
    Expr max() const { return {QLatin1String("MAX(") + qualifiedSql() + QLatin1Char(')'), {}}; }
    Expr min() const { return {QLatin1String("MIN(") + qualifiedSql() + QLatin1Char(')'), {}}; }
    Expr expr() const { return {qualifiedSql(), {}}; }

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

    Expr equals(const T& value) const { return compare("=", value); }
    Expr notEquals(const T& value) const { return compare("<>", value); }
    Expr isBiggerThan(const T& value) const { return compare(">", value); }
    Expr isBiggerOrEqual(const T& value) const { return compare(">=", value); }
    Expr isSmallerThan(const T& value) const { return compare("<", value); }
    Expr isSmallerOrEqual(const T& value) const { return compare("<=", value); }
    // Both bounds included.
    Expr isBetween(const T& low, const T& high) const
    {
        return {qualifiedSql() + QLatin1String(" BETWEEN ? AND ?"), {toSql(low), toSql(high)}};
    }
    Expr isIn(const std::vector<T>& values) const { return inList(values, false); }
    Expr isNotIn(const std::vector<T>& values) const { return inList(values, true); }
    Expr equalsColumn(const ColumnBase& other) const { return {qualifiedSql() + QLatin1String(" = ") + other.qualifiedSql(), {}}; }

private:
    Expr compare(const char* op, const T& value) const
    {
        return {qualifiedSql() + QLatin1Char(' ') + QLatin1String(op) + QLatin1String(" ?"), {toSql(value)}};
    }
    Expr inList(const std::vector<T>& values, bool negate) const
    {
        // An empty list matches nothing (or everything when negated) without
        // producing the invalid "IN ()".
        if (values.empty())
            return Expr::constant(negate);
        Expr out{qualifiedSql() + (negate ? QLatin1String(" NOT IN (") : QLatin1String(" IN (")), {}};
        for (size_t i = 0; i < values.size(); ++i) {
            out.sql += i ? QLatin1String(", ?") : QLatin1String("?");
            out.params.push_back(toSql(values[i]));
        }
        out.sql += QLatin1Char(')');
        return out;
    }
};

QString quoteIdentifier(QStringView name);

} // namespace norvelle::db
