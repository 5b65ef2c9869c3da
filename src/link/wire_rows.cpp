/*
 * Moves table, session, product, category, shift and order-line rows onto and off the wire.
 * wireRow copies just the shared columns of each database row into its wire struct. rowJson writes
 * each wire struct as an object with a fixed key order. The readRow specialisations read those
 * objects back through a FieldReader. A failed strict read throws Refused, which readRowValue
 * turns into a WireError. The read defaults for seats, unit, deviceId, openingBalance and
 * order-line status equal the struct defaults.
 */
#include "link/row_codec.h"

namespace norvelle::link {

using detail::dateTimeJson;
using detail::FieldReader;
using detail::Json;
using detail::optionalTextJson;
using detail::toJsonString;

TableRow wireRow(const LocalTable& row)
{
    // Positional brace initialisation: the values must follow the wire struct's member order, or
    // fields of the same type would silently swap.
    return {row.id, row.number, row.seats, row.status, row.updatedAt};
}

SessionRow wireRow(const LocalTableSession& row)
{
    return {row.id, row.tableId, row.waiterId, row.shiftId, row.status, row.openedAt, row.closedAt};
}

ProductRow wireRow(const LocalProduct& row)
{
    return {row.id, row.categoryId, row.name, row.barcode, row.price, row.unit, row.updatedAt};
}

CategoryRow wireRow(const LocalCategory& row)
{
    return {row.id, row.name, row.updatedAt};
}

ShiftRow wireRow(const LocalShift& row)
{
    return {row.id, row.employeeId, row.deviceId, row.openedAt, row.openingBalance};
}

OrderLineRow wireRow(const LocalTableOrderItem& row)
{
    // sessionId is copied and written here, but readRow leaves it empty for the message to fill.
    return {row.id, row.productId, row.addedByEmployeeId, row.sessionId,
            row.quantity, row.unitPrice, row.status, row.addedAt};
}

namespace detail {

Json rowJson(const TableRow& row)
{
    return {{"id", toJsonString(row.id)},
            {"number", toJsonString(row.number)},
            {"seats", row.seats},
            {"status", toJsonString(row.status)},
            {"updatedAt", dateTimeJson(row.updatedAt)}};
}

Json rowJson(const SessionRow& row)
{
    return {{"id", toJsonString(row.id)},
            {"tableId", toJsonString(row.tableId)},
            {"waiterId", toJsonString(row.waiterId)},
            {"shiftId", toJsonString(row.shiftId)},
            {"status", toJsonString(row.status)},
            {"openedAt", dateTimeJson(row.openedAt)},
            {"closedAt", row.closedAt ? dateTimeJson(*row.closedAt) : Json(nullptr)}};
}

Json rowJson(const ProductRow& row)
{
    return {{"id", toJsonString(row.id)},
            {"categoryId", optionalTextJson(row.categoryId)},
            {"name", toJsonString(row.name)},
            {"barcode", optionalTextJson(row.barcode)},
            {"price", row.price},
            {"unit", toJsonString(row.unit)},
            {"updatedAt", dateTimeJson(row.updatedAt)}};
}

Json rowJson(const CategoryRow& row)
{
    return {{"id", toJsonString(row.id)}, {"name", toJsonString(row.name)}, {"updatedAt", dateTimeJson(row.updatedAt)}};
}

Json rowJson(const ShiftRow& row)
{
    return {{"id", toJsonString(row.id)},
            {"employeeId", toJsonString(row.employeeId)},
            {"deviceId", toJsonString(row.deviceId)},
            {"openedAt", dateTimeJson(row.openedAt)},
            {"openingBalance", row.openingBalance},
            {"status", "open"}};
}

Json rowJson(const OrderLineRow& row)
{
    return {{"id", toJsonString(row.id)},
            {"productId", toJsonString(row.productId)},
            {"addedByEmployeeId", toJsonString(row.addedByEmployeeId)},
            {"sessionId", toJsonString(row.sessionId)},
            {"quantity", row.quantity},
            {"unitPrice", row.unitPrice},
            {"status", toJsonString(row.status)},
            {"addedAt", dateTimeJson(row.addedAt)}};
}

template <>
TableRow readRow<TableRow>(const FieldReader& f, const QDateTime& now)
{
    TableRow row;
    // Fields are read in order and the first refused one ends the row, so the error names only
    // that field.
    row.id = f.id("id");
    row.number = f.text("number");
    // A missing seats value reads as 4, and a real such as 5.8 is cut to 5.
    row.seats = f.integerOr("seats", 4);
    // No fallback: a missing status is refused as Missing, and any other text as NotAllowed.
    row.status = f.oneOf("status", {"available", "occupied", "reserved"});
    // A missing or unreadable updatedAt takes now, so reading the same object at two moments can
    // give rows that differ.
    row.updatedAt = f.dateTimeOr("updatedAt", now);
    return row;
}

template <>
SessionRow readRow<SessionRow>(const FieldReader& f, const QDateTime& now)
{
    SessionRow row;
    row.id = f.id("id");
    row.tableId = f.id("tableId");
    row.waiterId = f.id("waiterId");
    row.shiftId = f.id("shiftId");
    row.status = f.oneOf("status", {"open", "closed"});
    row.openedAt = f.dateTimeOr("openedAt", now);
    // Never refused: an unreadable closedAt reads as none, as if the session were still open.
    row.closedAt = f.optionalDateTime("closedAt");
    return row;
}

template <>
ProductRow readRow<ProductRow>(const FieldReader& f, const QDateTime& now)
{
    ProductRow row;
    row.id = f.id("id");
    row.categoryId = f.optionalId("categoryId");
    row.name = f.text("name");
    row.barcode = f.optionalText("barcode");
    // Required: unlike unit, a missing price is refused rather than defaulting to zero.
    row.price = f.real("price");
    row.unit = f.textOr("unit", QStringLiteral("piece"));
    row.updatedAt = f.dateTimeOr("updatedAt", now);
    return row;
}

template <>
CategoryRow readRow<CategoryRow>(const FieldReader& f, const QDateTime& now)
{
    CategoryRow row;
    row.id = f.id("id");
    row.name = f.text("name");
    row.updatedAt = f.dateTimeOr("updatedAt", now);
    return row;
}

template <>
ShiftRow readRow<ShiftRow>(const FieldReader& f, const QDateTime& now)
{
    ShiftRow row;
    row.id = f.id("id");
    row.employeeId = f.id("employeeId");
    // Read as plain text, not as an id, so checkLinkId does not apply.
    row.deviceId = f.textOr("deviceId", QStringLiteral("host"));
    row.openedAt = f.dateTimeOr("openedAt", now);
    row.openingBalance = f.realOr("openingBalance", 0);
    return row;
}

// sessionId is left for the message to fill in.
template <>
OrderLineRow readRow<OrderLineRow>(const FieldReader& f, const QDateTime& now)
{
    OrderLineRow row;
    row.id = f.id("id");
    row.productId = f.id("productId");
    row.addedByEmployeeId = f.id("addedByEmployeeId");
    row.quantity = f.real("quantity");
    row.unitPrice = f.real("unitPrice");
    // A missing status reads as "active"; a present one must be "active" or "cancelled".
    row.status = f.oneOf("status", {"active", "cancelled"}, QStringLiteral("active"));
    row.addedAt = f.dateTimeOr("addedAt", now);
    return row;
}

} // namespace detail

} // namespace norvelle::link
