#pragma once

// The behaviour every row record and companion shares, written once over the
// table description and the tuple of fields that generated code exposes.
// Only the generated source includes this: instantiating these templates (and
// the JSON library) for 32 tables in every file that reads a table made each
// such file take seconds and most of a gigabyte to compile.

#include "database/record/column_info.h"
#include "database/record/errors.h"
#include "database/record/result_row.h"
#include "database/record/storage.h"
#include "database/record/validation.h"
#include "database/record/value.h"

#include <QDateTime>
#include <QHashFunctions>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <utility>

namespace norvelle::db {

template <typename Tuple, typename F>
void forEachIndexed(Tuple&& tuple, F&& f)
{
    std::apply(
        [&](auto&&... items) {
            size_t i = 0;
            (f(i++, items), ...);
        },
        std::forward<Tuple>(tuple));
}

inline const QString& hiddenText()
{
    static const QString text = QStringLiteral("<hidden>");
    return text;
}

// ---- JSON ------------------------------------------------------------------

inline nlohmann::ordered_json jsonOf(const QString& v) { return v.toStdString(); }
inline nlohmann::ordered_json jsonOf(qint64 v) { return v; }
inline nlohmann::ordered_json jsonOf(double v) { return v; }
inline nlohmann::ordered_json jsonOf(bool v) { return v; }
inline nlohmann::ordered_json jsonOf(const QDateTime& v)
{
    // Milliseconds since the epoch, rounded down.
    return v.toMSecsSinceEpoch();
}
template <typename T>
nlohmann::ordered_json jsonOf(const std::optional<T>& v)
{
    return v ? jsonOf(*v) : nlohmann::ordered_json(nullptr);
}

template <typename Row>
nlohmann::ordered_json rowToJson(const Row& row)
{
    const TableInfo& table = Row::tableInfo();
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    forEachIndexed(row.fields(), [&](size_t i, const auto& v) { out[table.columns[i].fieldName] = jsonOf(v); });
    return out;
}

// ---- text forms ------------------------------------------------------------

template <typename Row>
QString rowToString(const Row& row)
{
    const TableInfo& table = Row::tableInfo();
    QString out = QString::fromUtf8(table.rowName) + QLatin1Char('(');
    forEachIndexed(row.fields(), [&](size_t i, const auto& v) {
        const ColumnInfo& c = table.columns[i];
        if (i)
            out += QLatin1String(", ");
        out += QString::fromUtf8(c.fieldName) + QLatin1String(": ") + (c.secret ? hiddenText() : valueText(v));
    });
    return out + QLatin1Char(')');
}

template <typename T>
QString companionValueText(const Value<T>& v, bool secret)
{
    if (!v.present())
        return QStringLiteral("Value.absent()");
    return QLatin1String("Value(") + (secret ? hiddenText() : valueText(v.value())) + QLatin1Char(')');
}

template <typename Companion>
QString companionToString(const Companion& companion)
{
    const TableInfo& table = Companion::tableInfo();
    QString out = QString::fromUtf8(table.companionName) + QLatin1Char('(');
    forEachIndexed(companion.values(), [&](size_t i, const auto& v) {
        const ColumnInfo& c = table.columns[i];
        out += QString::fromUtf8(c.fieldName) + QLatin1String(": ") + companionValueText(v, c.secret)
            + QLatin1String(", ");
    });
    return out + QLatin1String("rowid: ") + companionValueText(companion.rowid, false) + QLatin1Char(')');
}

// ---- equality and hash -----------------------------------------------------

using ::qHash;

inline size_t hashOne(const QString& v, size_t seed) { return qHash(v, seed); }
inline size_t hashOne(qint64 v, size_t seed) { return qHash(v, seed); }
inline size_t hashOne(double v, size_t seed) { return qHash(v, seed); }
inline size_t hashOne(bool v, size_t seed) { return qHash(v, seed); }
inline size_t hashOne(const QDateTime& v, size_t seed) { return qHash(v.toMSecsSinceEpoch(), seed); }
template <typename T>
size_t hashOne(const std::optional<T>& v, size_t seed)
{
    return v ? hashOne(*v, seed ^ 0x9e3779b9u) : qHash(0, seed);
}

template <typename Tuple>
size_t hashFields(const Tuple& fields, size_t seed)
{
    size_t h = seed;
    forEachIndexed(fields, [&](size_t, const auto& v) { h ^= hashOne(v, 0) + 0x9e3779b9u + (h << 6) + (h >> 2); });
    return h;
}

// ---- companions to columns -------------------------------------------------

template <typename Companion>
ColumnValues companionColumns(const Companion& companion)
{
    const TableInfo& table = Companion::tableInfo();
    ColumnValues out;
    out.reserve(table.columns.size() + 1);
    forEachIndexed(companion.values(), [&](size_t i, const auto& v) {
        if (v.present())
            out.push_back({&table.columns[i], toStored(v.value(), table.columns[i], table.sqlName)});
    });
    if (companion.rowid.present())
        out.push_back({&kRowidColumn, toSql(companion.rowid.value())});
    return out;
}

// ---- records to companions -------------------------------------------------

template <typename Companion, typename Row, size_t... I>
Companion companionOf(const Row& row, std::index_sequence<I...>)
{
    Companion companion;
    auto target = companion.values();
    const auto source = row.fields();
    ((std::get<I>(target) = std::get<I>(source)), ...);
    return companion;
}

// A companion with every column present and holding the row's value.
template <typename Companion, typename Row>
Companion companionOf(const Row& row)
{
    return companionOf<Companion>(row, std::make_index_sequence<std::tuple_size_v<decltype(row.fields())>>{});
}

// ---- result rows to records ------------------------------------------------

// A row record from a result row or from a row being stepped: both give
// positionsOf(table, prefix) (or nullptr: no column at all) and at(position).
template <typename Row, typename Source>
Row mapRow(const Source& result, const QString& tablePrefix)
{
    const TableInfo& table = Row::tableInfo();
    // Resolved once per result and table; each row then reads by position.
    const std::vector<int>* positions = result.positionsOf(table, tablePrefix);
    Row row;
    static const SqlValue missing;
    forEachIndexed(row.fields(), [&](size_t i, auto& field) {
        const int at = positions ? (*positions)[i] : -1;
        if (at < 0)
            readValue(field, missing, table.columns[i], table.sqlName);
        else
            readValue(field, result.at(at), table.columns[i], table.sqlName);
    });
    return row;
}

} // namespace norvelle::db
