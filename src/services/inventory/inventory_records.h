#pragma once

#include <QString>

#include <vector>

namespace norvelle {

// One entry of the ledger's item list: a raw item, or a point-of-sale
// product whose sales the ledger counts by itself.
struct InventoryItemView {
    QString id;
    QString name;
    double price = 0.0; // the product's price or the raw item's default selling price
    bool isPosProduct = false;

    bool operator==(const InventoryItemView&) const = default;
};

// One point-of-sale line of a product, as the sale recorded it, and what it
// brought in: its share of the sale's base amount, in the base currency and
// after the sale's discount. The ledger counts the share; the invoice shows
// the line total.
struct InventoryPosSaleLine {
    QString invoiceNumber;
    double quantity = 0.0;
    double unitPrice = 0.0;
    double lineTotal = 0.0; // in the sale's currency, before its discount
    double baseAmount = 0.0;

    bool operator==(const InventoryPosSaleLine&) const = default;
};

// An item's money in a shift or a period. The profit is sales minus
// expenses; it is left to whoever reads the figures.
struct InventoryProfitSummary {
    double sales = 0.0;
    double expenses = 0.0;

    bool operator==(const InventoryProfitSummary&) const = default;
};

struct InventoryProfitEntry {
    QString itemId;
    InventoryProfitSummary summary;

    bool operator==(const InventoryProfitEntry&) const = default;
};

// The items with money in a shift or a period: first those with sales, in
// the order they were first met, then those with expenses only.
using InventoryProfitReport = std::vector<InventoryProfitEntry>;

} // namespace norvelle
