#pragma once

// The JSON forms of the rows and their reading defaults. Internal to the
// link module: the message codec reads and writes rows through these.

#include "link/wire_fields.h"
#include "link/wire_rows.h"

#include <variant>

namespace norvelle::link::detail {

Json rowJson(const TableRow& row);
Json rowJson(const SessionRow& row);
Json rowJson(const ProductRow& row);
Json rowJson(const CategoryRow& row);
Json rowJson(const ShiftRow& row);
Json rowJson(const OrderLineRow& row);

// One row read from its object; throws Refused. Date-times that are missing
// or unreadable take now, "the reader's current time".
template <class Row>
Row readRow(const FieldReader& fields, const QDateTime& now);
template <> TableRow readRow<TableRow>(const FieldReader&, const QDateTime&);
template <> SessionRow readRow<SessionRow>(const FieldReader&, const QDateTime&);
template <> ProductRow readRow<ProductRow>(const FieldReader&, const QDateTime&);
template <> CategoryRow readRow<CategoryRow>(const FieldReader&, const QDateTime&);
template <> ShiftRow readRow<ShiftRow>(const FieldReader&, const QDateTime&);
// sessionId is left for the message to fill in.
template <> OrderLineRow readRow<OrderLineRow>(const FieldReader&, const QDateTime&);

template <class Row>
Json rowsJson(const std::vector<Row>& rows)
{
    Json list = Json::array();
    for (const Row& row : rows)
        list.push_back(rowJson(row));
    return list;
}

// One row from a value named name in errors: the row, or why it was refused.
template <class Row>
std::variant<Row, WireError> readRowValue(const Json& value, const QString& name, const QDateTime& now)
{
    if (!value.is_object())
        return WireError{name, WireProblem::WrongType};
    try {
        return readRow<Row>(FieldReader(value, name), now);
    } catch (const Refused& refused) {
        return refused.error;
    }
}

// The list under key; missing or null reads as empty. Reading stops at the
// first row that is not an object or is refused; a value that is not a list
// gives no rows and an error at index -1.
template <class Row>
RowList<Row> readRowList(const Json& message, const char* key, const QDateTime& now)
{
    RowList<Row> list;
    const auto it = message.find(key);
    if (it == message.end() || it->is_null())
        return list;
    const QString name = QString::fromUtf8(key);
    if (!it->is_array()) {
        list.error = RowError{-1, WireError{name, WireProblem::WrongType}};
        return list;
    }
    int index = 0;
    for (const Json& element : *it) {
        auto row = readRowValue<Row>(element, QStringLiteral("%1[%2]").arg(name).arg(index), now);
        if (auto* error = std::get_if<WireError>(&row)) {
            list.error = RowError{index, std::move(*error)};
            return list;
        }
        list.rows.push_back(std::get<Row>(std::move(row)));
        ++index;
    }
    return list;
}

// A row that may be null: missing or null reads as none; an object that is
// refused, or any other value, gives the error.
template <class Row>
OptionalRow<Row> readOptionalRow(const Json& message, const char* key, const QDateTime& now)
{
    OptionalRow<Row> result;
    const auto it = message.find(key);
    if (it == message.end() || it->is_null())
        return result;
    auto row = readRowValue<Row>(*it, QString::fromUtf8(key), now);
    if (auto* error = std::get_if<WireError>(&row))
        result.error = std::move(*error);
    else
        result.row = std::get<Row>(std::move(row));
    return result;
}

template <class Row>
Json optionalRowJson(const OptionalRow<Row>& row)
{
    return row.row ? rowJson(*row.row) : Json(nullptr);
}

} // namespace norvelle::link::detail
