#pragma once

#include "util/money.h"

#include <algorithm>
#include <vector>

namespace norvelle {

// The money of a sale in its own currency, worked out one way wherever it is
// shown or recorded: the cart, a table's final statement, the amount a bank
// transfer is asked for, and the sale itself. Each line is rounded to the
// cent before the lines are summed, and the total is the subtotal less the
// discount, rounded again and never below 0 (a discount above the subtotal
// gives the sale away, never money back). Summing unrounded lines instead
// can show a cent less than the sale then records.
struct SaleAmounts {
    std::vector<double> lineTotals; // in line order
    double subtotal = 0.0;          // the plain sum of the rounded lines
    double total = 0.0;
};

inline double saleLineTotal(double quantity, double unitPrice)
{
    return round2(unitPrice * quantity);
}

// Lines are anything with a quantity and a unit price: cart lines, a table's
// order lines.
template <typename Lines>
SaleAmounts saleAmountsOf(const Lines& lines, double discount)
{
    SaleAmounts amounts;
    for (const auto& line : lines) {
        amounts.lineTotals.push_back(saleLineTotal(line.quantity, line.unitPrice));
        amounts.subtotal += amounts.lineTotals.back();
    }
    amounts.total = std::max(0.0, round2(amounts.subtotal - discount));
    return amounts;
}

} // namespace norvelle
