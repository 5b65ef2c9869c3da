#include "services/stock/stock_valuation.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_materials.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <algorithm>
#include <cmath>

namespace norvelle::stock {

namespace {

// Quantities this close to zero are rounding left-overs of sums, not stock.
constexpr double kValuationEpsilon = 1e-9;

} // namespace

std::vector<RsStockRow> stockReport(db::Session& s, AppDatabase& db, const StockScope& scope,
                                    const QString& costingMethod, const std::optional<QString>& warehouseId)
{
    std::vector<LocalRsMaterial> active = materials(s, db, scope, true);
    const RsStockMap onHand = stockMap(s, db, scope, {warehouseId, std::nullopt, std::nullopt});
    const bool fifo = costingMethod == StockSettings::fifo;
    QHash<QString, RsFifoOpenLots> lots;
    RsStockMap everywhere;
    if (fifo) {
        QSet<QString> ids;
        for (const LocalRsMaterial& material : active)
            ids.insert(material.id);
        lots = fifoOpenLots(s, db, ids);
        everywhere = warehouseId ? stockMap(s, db, scope, {}) : onHand;
    }

    std::vector<RsStockRow> rows;
    rows.reserve(active.size());
    for (LocalRsMaterial& material : active) {
        RsStockRow row;
        row.quantity = onHand.value(material.id, 0.0);
        const auto open = lots.constFind(material.id);
        // Without an open lot the stock costs what the material's own
        // fields give, as the unit cost falls back to them.
        if (open == lots.cend() || !open->unitCost) {
            row.unitCost = ownUnitCost(material);
            if (row.unitCost)
                row.value = row.quantity * *row.unitCost;
        } else {
            // The open lots at their own costs; stock no lot accounts for
            // (a counted surplus, stock below none) at the current cost.
            row.unitCost = open->unitCost;
            const double total = everywhere.value(material.id, 0.0);
            const double totalValue = open->value + (total - open->quantity) * *row.unitCost;
            if (!warehouseId)
                row.value = totalValue;
            else if (std::abs(total) > kValuationEpsilon)
                row.value = row.quantity * (totalValue / total);
            else
                row.value = row.quantity * *row.unitCost;
        }
        row.material = std::move(material);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool isLowStock(const RsStockRow& row)
{
    return row.quantity <= row.material.reorderLevel || row.quantity <= row.material.minimumStock;
}

} // namespace norvelle::stock
