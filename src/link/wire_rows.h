#pragma once

// The rows that travel between the main cashier and its devices: only the
// columns both sides share (never the tenant key, a product's cost price,
// the deleted flags, nor what a sale or a cancellation adds to a session or
// a line).

#include "database/tables.h"
#include "link/wire_values.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle::link {

struct TableRow {
    QString id;
    QString number;
    qint64 seats = 4;
    QString status; // "available", "occupied" or "reserved"
    QDateTime updatedAt;

    bool operator==(const TableRow&) const = default;
};

struct SessionRow {
    QString id;
    QString tableId;
    QString waiterId;
    QString shiftId;
    QString status; // "open" or "closed"
    QDateTime openedAt;
    std::optional<QDateTime> closedAt;

    bool operator==(const SessionRow&) const = default;
};

struct ProductRow {
    QString id;
    std::optional<QString> categoryId;
    QString name;
    std::optional<QString> barcode;
    double price = 0;
    QString unit = QStringLiteral("piece");
    QDateTime updatedAt;

    bool operator==(const ProductRow&) const = default;
};

struct CategoryRow {
    QString id;
    QString name;
    QDateTime updatedAt;

    bool operator==(const CategoryRow&) const = default;
};

// The open shift; its status is always "open" on the wire.
struct ShiftRow {
    QString id;
    QString employeeId;
    QString deviceId = QStringLiteral("host");
    QDateTime openedAt;
    double openingBalance = 0;

    bool operator==(const ShiftRow&) const = default;
};

// An order line. Its session is the one its message names: a reader takes
// sessionId from the message, never from the row.
struct OrderLineRow {
    QString id;
    QString productId;
    QString addedByEmployeeId;
    QString sessionId;
    double quantity = 0;
    double unitPrice = 0;
    QString status = QStringLiteral("active"); // or "cancelled"
    QDateTime addedAt;

    bool operator==(const OrderLineRow&) const = default;
};

// Where reading a list of rows stopped.
struct RowError {
    int index = 0;
    WireError error;

    bool operator==(const RowError&) const = default;
};

// The rows of one list as read: a receiver that meets a row it cannot read
// stops there, so the list holds the rows before it and the error says
// which row failed and why. A writer leaves error empty.
template <class Row>
struct RowList {
    std::vector<Row> rows;
    std::optional<RowError> error;

    bool complete() const { return !error; }
    bool operator==(const RowList&) const = default;
};

// A single row that may be absent (the open shift, the host's settings),
// with the error when it was there but could not be read.
template <class Row>
struct OptionalRow {
    std::optional<Row> row;
    std::optional<WireError> error;

    bool operator==(const OptionalRow&) const = default;
};

// The travelling columns of the database rows.
TableRow wireRow(const LocalTable& row);
SessionRow wireRow(const LocalTableSession& row);
ProductRow wireRow(const LocalProduct& row);
CategoryRow wireRow(const LocalCategory& row);
ShiftRow wireRow(const LocalShift& row);
OrderLineRow wireRow(const LocalTableOrderItem& row);

} // namespace norvelle::link
