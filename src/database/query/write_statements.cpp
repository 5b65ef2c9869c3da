/*
 * Caches INSERT and upsert text by shape. shapeOf turns the present columns into a bitmask, which
 * together with the table pointer and the mode keys a thread-local map. On a miss, buildInsert
 * produces the text once. boundValues then moves the values out in the same order, matching ?1…?N.
 */
#include "database/query/write_statements.h"

#include "database/record/column.h"

#include <QHashFunctions>
#include <unordered_map>

namespace norvelle::db {

namespace {

struct ShapeKey {
    const TableInfo* table;
    quint64 columns; // bit i set: column i present; bit 63: rowid
    InsertMode mode;
    bool operator==(const ShapeKey&) const = default;
};

struct ShapeHash {
    size_t operator()(const ShapeKey& k) const noexcept
    {
        return qHashMulti(0, quintptr(k.table), k.columns, int(k.mode));
    }
};

quint64 shapeOf(const TableInfo& table, const ColumnValues& values)
{
    quint64 mask = 0;
    for (const ColumnValue& v : values) {
        if (v.column == &kRowidColumn) {
            mask |= quint64(1) << 63;
            continue;
        }
        // The bit is the column's offset inside table.columns, so each ColumnValue must point into
        // that array or at kRowidColumn. For example, columns 0 and 2 present give mask 0b101 = 5.
        mask |= quint64(1) << (v.column - table.columns.data());
    }
    return mask;
}

QString buildInsert(const TableInfo& table, const ColumnValues& values, InsertMode mode)
{
    QString columns;
    QString placeholders;
    QString updates;
    int n = 0;
    for (const ColumnValue& v : values) {
        const QString name = quoteIdentifier(QString::fromUtf8(v.column->sqlName));
        if (n) {
            columns += QLatin1String(", ");
            placeholders += QLatin1String(", ");
        }
        columns += name;
        placeholders += QLatin1Char('?') + QString::number(++n);
        // Every present column except the key goes into the DO UPDATE list. Present key, a and b
        // give "a" = excluded."a", "b" = excluded."b".
        if (v.column != &table.key()) {
            if (!updates.isEmpty())
                updates += QLatin1String(", ");
            updates += name + QLatin1String(" = excluded.") + name;
        }
    }
    QString sql = QLatin1String("INSERT INTO ") + quoteIdentifier(table.name());
    // With no present column the insert uses DEFAULT VALUES, since an empty column list is not
    // valid SQL.
    sql += values.empty() ? QStringLiteral(" DEFAULT VALUES")
                          : QLatin1String(" (") + columns + QLatin1String(") VALUES (") + placeholders + QLatin1Char(')');
    if (mode == InsertMode::Upsert) {
        sql += QLatin1String(" ON CONFLICT(") + quoteIdentifier(table.key().name()) + QLatin1String(") ");
        // When only the key is present there is nothing to update, so a conflict leaves the stored
        // row untouched.
        sql += updates.isEmpty() ? QStringLiteral("DO NOTHING") : QLatin1String("DO UPDATE SET ") + updates;
    }
    return sql;
}

} // namespace

const QString& insertSql(const TableInfo& table, const ColumnValues& values, InsertMode mode)
{
    // One cache per thread that writes (a database's worker, the thread of a
    // snapshot), so no lock. A shape's text stays where it is for the thread's
    // life (a few hundred shapes at most), so the reference stays good.
    thread_local std::unordered_map<ShapeKey, QString, ShapeHash> cache;
    const ShapeKey key{&table, shapeOf(table, values), mode};
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, buildInsert(table, values, mode)).first;
    return it->second;
}

std::vector<SqlValue> boundValues(ColumnValues&& values)
{
    std::vector<SqlValue> out;
    out.reserve(values.size());
    for (ColumnValue& v : values)
        out.push_back(std::move(v.value));
    return out;
}

} // namespace norvelle::db
