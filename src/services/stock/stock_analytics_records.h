#pragma once

#include "database/app_database.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// The figures of the stock analytics. Money is in the base currency: a sale
// in another currency counts at its exchange rate. Quantities are in each
// material's base unit. A period's two bounds are both included, to the
// whole second the database keeps (an end at 23:59:59.999 stops at 23:59:59).

// A product with one figure of it, for the dashboard's short lists.
struct RsProductFigure {
    QString name;
    double value = 0.0;

    bool operator==(const RsProductFigure&) const = default;
};

// The dashboard of a period.
struct RsDashboard {
    double sales = 0.0;         // completed sales, in the base currency
    double materialCost = 0.0;  // theoretical cost of what those sales consumed
    double wasteCost = 0.0;     // recorded waste
    double countVariance = 0.0; // value of the count adjustments: a shortfall is negative
    int lowStockCount = 0;      // active materials at or below a stock level (all warehouses)
    std::vector<RsProductFigure> topSellers; // at most 5, by revenue: name and quantity sold
    std::vector<RsProductFigure> topCostly;  // at most 5, by cost per portion: name and that cost
};

// One product of the profitability list.
struct RsProfitRow {
    QString productId;
    QString name;
    double price = 0.0;
    // Cost per portion of the recipe valid now; none without one, or when
    // one of its materials has no cost.
    std::optional<double> recipeCost;
    bool costIncomplete = false; // a recipe valid now with a material without cost
    double qtySold = 0.0;
    double revenue = 0.0;         // line totals at their sales' exchange rates
    double theoreticalCost = 0.0; // cost of what the period's sales consumed

    bool operator==(const RsProfitRow&) const = default;
};

// One material of the theoretical usage.
struct RsUsageRow {
    QString materialId;
    QString name;     // "؟" for a material that no longer exists
    QString baseUnit; // "g" for a material that no longer exists
    double quantity = 0.0;
    // The known costs summed; none only when no consumption of the material
    // carried a cost.
    std::optional<double> cost;
    bool costMissing = false; // some consumption of the material had no cost

    bool operator==(const RsUsageRow&) const = default;
};

// One material of actual against theoretical usage.
struct RsVarianceRow {
    QString materialId;
    QString name;
    QString baseUnit;
    double theoreticalQty = 0.0;
    double theoreticalCost = 0.0;
    // What counts show was used; none when the material was not counted in
    // the period, and always none with a product filter.
    std::optional<double> actualQty;
    std::optional<double> actualCost; // actualQty at the current unit cost
    double wasteQty = 0.0;

    bool operator==(const RsVarianceRow&) const = default;
};

// One active material of the stock report.
struct RsStockRow {
    LocalRsMaterial material;
    double quantity = 0.0;            // on hand, in the warehouse asked for or in all
    std::optional<double> unitCost;   // current cost of one base unit; none when unknown
    // What the quantity is worth; none without any cost. By weighted average
    // it is quantity × unit cost. By FIFO it is what remains of each open lot
    // at that lot's cost, and stock no lot accounts for (negative stock,
    // counted surplus) at the unit cost; a single warehouse's share is its
    // quantity at the value per unit of all warehouses together.
    std::optional<double> value;
};

// Which rows the usage queries read; each part narrows when set.
struct RsUsageFilter {
    std::optional<QString> warehouseId;
    std::optional<QString> materialId;
    std::optional<QString> productId;
};

// Which movements the ledger list shows. The period applies only when both
// of its ends are given.
struct RsMovementQuery {
    std::optional<QString> warehouseId;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    std::optional<QString> materialId;
    int limit = 100;
};

// The newest rows of a list that stops at a cap, and whether older ones
// were left out.
template <typename Row>
struct RsCappedList {
    std::vector<Row> rows;
    bool capped = false; // more rows matched than the cap let through
};

// What counts show each material was used, by material id.
using RsUsageMap = QHash<QString, double>;

// How many entries the audit log shows.
inline constexpr int kRsAuditLogLimit = 200;

} // namespace norvelle
