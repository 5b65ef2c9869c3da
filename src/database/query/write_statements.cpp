#include "database/query/write_statements.h"

#include "database/record/column.h"

#include <QHash>
#include <mutex>
#include <tuple>

namespace norvelle::db {

namespace {

struct ShapeKey {
    const TableInfo* table;
    quint64 columns; // bit i set: column i present; bit 63: rowid
    InsertMode mode;
    bool operator==(const ShapeKey&) const = default;
};

size_t qHash(const ShapeKey& k, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(k.table), k.columns, int(k.mode));
}

quint64 shapeOf(const TableInfo& table, const ColumnValues& values)
{
    quint64 mask = 0;
    for (const ColumnValue& v : values) {
        if (v.column == &kRowidColumn) {
            mask |= quint64(1) << 63;
            continue;
        }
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
        if (v.column != &table.key()) {
            if (!updates.isEmpty())
                updates += QLatin1String(", ");
            updates += name + QLatin1String(" = excluded.") + name;
        }
    }
    QString sql = QLatin1String("INSERT INTO ") + quoteIdentifier(table.name());
    sql += values.empty() ? QStringLiteral(" DEFAULT VALUES")
                          : QLatin1String(" (") + columns + QLatin1String(") VALUES (") + placeholders + QLatin1Char(')');
    if (mode == InsertMode::Upsert) {
        sql += QLatin1String(" ON CONFLICT(") + quoteIdentifier(table.key().name()) + QLatin1String(") ");
        sql += updates.isEmpty() ? QStringLiteral("DO NOTHING") : QLatin1String("DO UPDATE SET ") + updates;
    }
    return sql;
}

} // namespace

QString insertSql(const TableInfo& table, const ColumnValues& values, InsertMode mode)
{
    static std::mutex mutex;
    static QHash<ShapeKey, QString> cache;
    const ShapeKey key{&table, shapeOf(table, values), mode};
    std::lock_guard lock(mutex);
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    return *cache.insert(key, buildInsert(table, values, mode));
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
