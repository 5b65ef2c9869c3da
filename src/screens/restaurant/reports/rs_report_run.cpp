/*
 * Turns one report request into a built report. The period is widened to whole days, and filters
 * the chosen report does not take are dropped. The materials are read once for every report, and
 * then exactly one branch reads that report's figures from the service and passes them to its
 * builder. Each read is started and then awaited before the next begins, so reads never overlap. A
 * key that matches none of the eight named reports falls through to the audit log.
 */
#include "screens/restaurant/reports/rs_report_run.h"

#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/reports/rs_report_builders.h"
#include "services/stock/restaurant_service.h"

namespace norvelle {

namespace {

// The ledger list stops at this many movements.
constexpr int kRsMovementsShown = 300;

} // namespace

// Both parameters are taken by value, so the coroutine keeps its own copies across every
// suspension between reads.
QCoro::Task<RsReport> rsRunReport(std::shared_ptr<RestaurantService> service, RsReportRequest request)
{
    // The reads run from the start of the first day to the end of the last: a request from 3 to 5
    // March covers all of 5 March.
    const QDateTime start = rsStartOfDay(request.start);
    const QDateTime end = rsEndOfDay(request.end);
    const QString& key = request.key;
    // Only the reports that take them narrow by warehouse, material or product.
    const std::optional<QString> warehouseId = rsReportUsesWarehouse(key) ? request.warehouseId : std::nullopt;
    const std::optional<QString> materialId = rsReportUsesMaterial(key) ? request.materialId : std::nullopt;
    const std::optional<QString> productId = rsReportUsesProduct(key) ? request.productId : std::nullopt;

    RsReportBasis basis;
    basis.firstDay = start.date();
    basis.lastDay = end.date();
    basis.costingMethod = service->costingMethod();
    // This runs before the key is looked at, so every report waits for this read, even a report
    // that shows no material names.
    auto readingMaterials = service->materials(false);
    std::vector<LocalRsMaterial> materials = co_await std::move(readingMaterials);
    // Each material is moved into the hash under its id; QHash::insert replaces, so a repeated id
    // keeps the last one read.
    for (LocalRsMaterial& material : materials)
        basis.materials.insert(material.id, std::move(material));

    // The filter holds only the values kept above, so a material chosen for another report never
    // narrows this one.
    const RsUsageFilter filter{warehouseId, materialId, productId};
    if (key == RsReportKey::profit) {
        auto reading = service->productProfitability(start, end);
        co_return rsProfitReport(co_await std::move(reading), productId, basis);
    }
    if (key == RsReportKey::theoretical) {
        auto reading = service->theoreticalUsage(start, end, filter);
        co_return rsTheoreticalReport(co_await std::move(reading), basis);
    }
    if (key == RsReportKey::variance) {
        auto reading = service->variance(start, end, filter);
        co_return rsVarianceReport(co_await std::move(reading), basis);
    }
    if (key == RsReportKey::valuation) {
        // Stock is read as it stands, not over the period. Only the warehouse narrows the read;
        // the material and low-only choices are passed to the builder.
        auto reading = service->stockReport(warehouseId);
        co_return rsValuationReport(co_await std::move(reading), request.lowOnly, materialId, basis);
    }
    if (key == RsReportKey::movements) {
        RsMovementQuery query;
        query.warehouseId = warehouseId;
        query.start = start;
        query.end = end;
        query.materialId = materialId;
        query.limit = kRsMovementsShown;
        auto reading = service->movements(query);
        co_return rsMovementsReport((co_await std::move(reading)).rows, basis);
    }
    if (key == RsReportKey::purchases) {
        // Every purchase of the period, however many came after it.
        auto reading = service->purchasesInRange(start, end, warehouseId);
        co_return rsPurchasesReport(co_await std::move(reading));
    }
    if (key == RsReportKey::waste) {
        auto reading = service->wasteRows(start, end, warehouseId, materialId);
        co_return rsWasteReport(co_await std::move(reading), basis);
    }
    // The three reads happen in turn. Theoretical usage here is called without a filter, so the
    // cost covers all of the period's consumption.
    if (key == RsReportKey::expenses) {
        auto readingExpenses = service->expensesInRange(start, end);
        const std::vector<LocalRsExpense> expenses = co_await std::move(readingExpenses);
        auto readingSales = service->salesTotal(start, end);
        const double sales = co_await std::move(readingSales);
        auto readingUsage = service->theoreticalUsage(start, end);
        const std::vector<RsUsageRow> usage = co_await std::move(readingUsage);
        co_return rsExpensesReport(expenses, sales, usage);
    }
    // Any key not matched above lands here. The audit log is read with no period or filter.
    auto reading = service->auditLog();
    co_return rsAuditReport((co_await std::move(reading)).rows);
}

} // namespace norvelle
