#pragma once

// The JSON forms of the rows and their reading defaults. Internal to the
// link module: the message codec reads and writes rows through these.

#include "link/wire_fields.h"
#include "link/wire_rows.h"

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
        const QString prefix = QStringLiteral("%1[%2]").arg(name).arg(index);
        if (!element.is_object()) {
            list.error = RowError{index, WireError{prefix, WireProblem::WrongType}};
            return list;
        }
        try {
            list.rows.push_back(readRow<Row>(FieldReader(element, prefix), now));
        } catch (const Refused& refused) {
            list.error = RowError{index, refused.error};
            return list;
        }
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
    const QString name = QString::fromUtf8(key);
    if (!it->is_object()) {
        result.error = WireError{name, WireProblem::WrongType};
        return result;
    }
    try {
        result.row = readRow<Row>(FieldReader(*it, name), now);
    } catch (const Refused& refused) {
        result.error = refused.error;
    }
    return result;
}

template <class Row>
Json optionalRowJson(const OptionalRow<Row>& row)
{
    return row.row ? rowJson(*row.row) : Json(nullptr);
}

} // namespace norvelle::link::detail
