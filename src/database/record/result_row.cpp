/*
 * Reads values out of one query result row, with column names shared by all rows of the result.
 * Typed getters find a column by name and return nullopt for NULL or an absent column. Any other
 * kind throws a ReadError naming the column and the storage class found. ResultColumns caches
 * where each table column sits for each table and prefix, under a mutex, so rows read on several
 * threads share one cache. ResultRow::of builds a row together with its own names from pairs.
 */
#include "database/record/result_row.h"

#include "database/record/column_info.h"
#include "database/record/errors.h"
#include "util/real_text.h"

#include <cmath>

namespace norvelle::db {

namespace {

[[noreturn]] void wrongKind(const QString& name, const SqlValue& v, const char* wanted)
{
    throw ReadError(QStringLiteral("Could not read %1: expected %2, found %3")
                        .arg(name, QLatin1String(wanted), QLatin1String(storageClassName(v))));
}

} // namespace

void throwMissingValue(const QString& name)
{
    throw ReadError(QStringLiteral("Could not read %1: no value").arg(name));
}

const std::vector<int>& ResultColumns::positionsOf(const TableInfo& table, const QString& prefix) const
{
    std::lock_guard lock(m_mutex);
    // The search is linear over the cached entries and is keyed on the table's address, so only
    // the same TableInfo object finds an earlier entry.
    for (const Positions& p : m_positions)
        if (p.table == &table && p.prefix == prefix)
            return p.at;
    std::vector<int> at;
    at.reserve(table.columns.size());
    // With prefix "s" and SQL name "id" the lookup is "s.id"; with an empty prefix it is just
    // "id".
    const QString head = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
    for (const ColumnInfo& c : table.columns)
        at.push_back(indexOf(head + QString::fromUtf8(c.sqlName)));
    // Appending to a deque leaves earlier elements in place, so references already returned by
    // this method stay valid.
    m_positions.push_back({&table, prefix, std::move(at)});
    return m_positions.back().at;
}

std::optional<qint64> ResultRow::integer(const QString& name) const
{
    const SqlValue* v = find(name);
    if (!v || isNull(*v))
        return std::nullopt;
    if (const auto* i = std::get_if<qint64>(v))
        return *i;
    wrongKind(name, *v, "INTEGER");
}

std::optional<double> ResultRow::real(const QString& name) const
{
    const SqlValue* v = find(name);
    if (!v || isNull(*v))
        return std::nullopt;
    if (const auto* d = std::get_if<double>(v)) {
        // SQLite keeps an infinity it is given; a sum over it means nothing.
        if (!std::isfinite(*d))
            throw ReadError(QStringLiteral("Could not read %1: %2 is not a finite number").arg(name, formatReal(*d)));
        return *d;
    }
    // A REAL read accepts an INTEGER and widens it, so a stored 3 reads as 3.0.
    if (const auto* i = std::get_if<qint64>(v))
        return double(*i);
    wrongKind(name, *v, "REAL");
}

std::optional<QString> ResultRow::text(const QString& name) const
{
    const SqlValue* v = find(name);
    if (!v || isNull(*v))
        return std::nullopt;
    if (const auto* s = std::get_if<QString>(v))
        return *s;
    wrongKind(name, *v, "TEXT");
}

ResultRow ResultRow::of(std::initializer_list<std::pair<QString, SqlValue>> cells)
{
    QHash<QString, int> names;
    std::vector<SqlValue> values;
    for (const auto& [name, value] : cells) {
        // QHash::insert replaces a repeated name, so the later position wins and the earlier value
        // stays in the row unreachable by name.
        names.insert(name, int(values.size()));
        values.push_back(value);
    }
    return ResultRow(std::make_shared<const ResultColumns>(std::move(names)), std::move(values));
}

} // namespace norvelle::db
