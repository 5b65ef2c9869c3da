#pragma once

#include "models/sale_result.h"

#include <QString>

#include <optional>

namespace norvelle {

// What adding an order line gives back. It carries nothing: a refused line
// (no quantity, a session that is not open) is simply not written.
struct TableOrderResult {
    bool operator==(const TableOrderResult&) const = default;
};

// The answer to closing a table session, made here on a main cashier and
// rebuilt from the main cashier's answer on a client device.
struct TableCloseResult {
    bool success = false;
    // The Arabic reason of a failure; absent on success.
    std::optional<QString> error;
    // Always present on success, where it carries the invoice number; on a
    // failure only when this device's sale service refused or failed the sale.
    std::optional<SaleResult> saleResult;

    static TableCloseResult closed(SaleResult sale) { return {true, std::nullopt, std::move(sale)}; }
    static TableCloseResult failed(QString error, std::optional<SaleResult> sale = std::nullopt)
    {
        return {false, std::move(error), std::move(sale)};
    }
    // A session this main cashier does not have, or one closed without a
    // sale of its own.
    static TableCloseResult noSuchSession()
    {
        return failed(QStringLiteral("الجلسة غير موجودة أو مغلقة بالفعل"));
    }

    bool operator==(const TableCloseResult&) const = default;
};

} // namespace norvelle
