#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace norvelle {

// The figures of one shift. Amounts are in the base currency, except the
// per-currency totals, which are each in their own currency. The expected
// cash in the drawer is openingBalance + cashSales, worked out where shown.
struct ShiftReport {
    double openingBalance = 0.0;
    double cashSales = 0.0;
    double bankSales = 0.0;
    double totalDiscounts = 0.0;
    qint64 invoiceCount = 0;
    // Currency code → total of the shift's sales in that currency, in the
    // order the codes first appeared.
    std::vector<std::pair<QString, double>> salesByCurrency;

    bool operator==(const ShiftReport&) const = default;
};

} // namespace norvelle
