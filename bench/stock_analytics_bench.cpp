// The restaurant service's analytics on two years of a busy restaurant:
// 1 000 000 sale lines with their booked consumption, 2 000 materials, some
// 1 200 000 movements (sales, purchases, waste, transfers, returns and a
// count of every material each month), expenses and the audit trail. A
// second file holds only the last 22 days of the same history (10 000
// sales), so the reads of one day can be compared between the two: a read
// of a period must not grow with the history before it. Timed as the
// service answers, median of several runs, on files in memory.
//
// Goals (the program exits non-zero on a miss):
// - the stock report of 2 000 materials: 300 ms by weighted average, by
//   FIFO at most 3 times that;
// - the variance of 30 days with 2 000 counted materials: 1 s;
// - the newest 100 movements and the newest 200 audit entries: 20 ms each;
// - the dashboard and the product profitability of 30 days: 1 s each (the
//   dashboard under FIFO too);
// - the product profitability of one day: at most 2 times that day on the
//   short history; the dashboard of one day likewise, less the two reads
//   that stock on hand needs whatever the period (see below);
// - the data of each report for 30 days: 1 s.
//
// The dashboard's low-stock count needs every material's stock on hand,
// which is the sum of the whole ledger (stock is never stored); it is timed
// on its own (the whole stock map) and its time is allowed on top of twice
// the short history's day.

#include "database/app_database.h"
#include "services/stock/restaurant_service.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"
#include "support/restaurant_history.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

using namespace norvelle;
using norvelle::bench::RestaurantHistory;

namespace {

constexpr int kLongDays = 730;
constexpr int kShortDays = 22;

struct AnalyticsHistory {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-analytics-bench-XXXXXX")};
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<RestaurantService> average;
    std::shared_ptr<RestaurantService> fifo;

    explicit AnalyticsHistory(int days)
    {
        const RestaurantHistory written = bench::writeRestaurantHistory(dir.filePath(QStringLiteral("stock.db")), days);
        std::printf("history of %d days: %lld sale lines, %lld movements\n", days, written.saleLines,
                    written.movements);
        db = std::make_shared<AppDatabase>(written.path);
        const QString tenant = QString::fromLatin1(RestaurantHistory::kTenant);
        average = std::make_shared<RestaurantService>(db, PreferencesStore::inMemory(), tenant);
        auto fifoPrefs = PreferencesStore::inMemory();
        fifoPrefs->setString(QStringLiteral("rs_costing_method"), RestaurantService::costingFifo);
        fifo = std::make_shared<RestaurantService>(db, fifoPrefs, tenant);
    }
};

AnalyticsHistory* g_long = nullptr;
AnalyticsHistory* g_short = nullptr;

QDateTime periodStart(int days)
{
    return RestaurantHistory::kLastDay.addDays(-(days - 1)).startOfDay();
}

QDateTime periodEnd()
{
    return RestaurantHistory::kLastDay.startOfDay().addDays(1).addMSecs(-1);
}

void expectOrSkip(benchmark::State& state, bool holds, const char* what)
{
    if (!holds)
        state.SkipWithError(what);
}

void stockReport(benchmark::State& state, bool fifo)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto rows = co_await (fifo ? g_long->fifo : g_long->average)->stockReport();
        expectOrSkip(state, rows.size() == size_t(RestaurantHistory::kMaterials) && rows.front().value,
                     "materials or values are missing");
    });
}

void wholeStockMap(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const RsStockMap onHand = co_await g_long->average->stockMap();
        expectOrSkip(state, onHand.size() == size_t(RestaurantHistory::kMaterials), "materials are missing");
    });
}

void varianceOfMonth(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto rows = co_await g_long->average->variance(periodStart(30), periodEnd());
        expectOrSkip(state, rows.size() == size_t(RestaurantHistory::kMaterials) && rows.front().actualQty,
                     "counted materials are missing");
    });
}

void newestMovements(benchmark::State& state, int limit, bool month)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        RsMovementQuery query;
        query.limit = limit;
        if (month) {
            query.start = periodStart(30);
            query.end = periodEnd();
            query.warehouseId = RestaurantHistory::defaultWarehouse();
        }
        const auto list = co_await g_long->average->movements(query);
        expectOrSkip(state, list.rows.size() == size_t(limit) && list.capped, "movements are missing");
    });
}

void auditLog(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto log = co_await g_long->average->auditLog();
        expectOrSkip(state, log.rows.size() == size_t(kRsAuditLogLimit) && log.capped, "audit entries are missing");
    });
}

void dashboard(benchmark::State& state, AnalyticsHistory** history, bool fifo, int days)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto service = fifo ? (*history)->fifo : (*history)->average;
        const RsDashboard board = co_await service->dashboard(periodStart(days), periodEnd());
        expectOrSkip(state, board.sales > 0 && board.topSellers.size() == 5 && board.topCostly.size() == 5,
                     "the dashboard is empty");
    });
}

void profitability(benchmark::State& state, AnalyticsHistory** history, int days)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto rows = co_await (*history)->average->productProfitability(periodStart(days), periodEnd());
        expectOrSkip(state, rows.size() == size_t(RestaurantHistory::kProducts) && rows.front().revenue > 0,
                     "products are missing");
    });
}

void theoreticalUsage(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto rows = co_await g_long->average->theoreticalUsage(periodStart(30), periodEnd());
        expectOrSkip(state, rows.size() == size_t(RestaurantHistory::kProducts), "materials are missing");
    });
}

void purchases(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto rows = co_await g_long->average->purchasesInRange(periodStart(30), periodEnd());
        expectOrSkip(state, rows.size() > 100, "purchases are missing");
    });
}

void waste(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto rows = co_await g_long->average->wasteRows(periodStart(30), periodEnd());
        expectOrSkip(state, rows.size() > 1000, "waste is missing");
    });
}

// What the expenses report reads: the expenses, the sales and the
// consumption's cost of the period.
void expensesReport(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto service = g_long->average;
        const auto expenses = co_await service->expensesInRange(periodStart(30), periodEnd());
        const double sales = co_await service->salesTotal(periodStart(30), periodEnd());
        const auto usage = co_await service->theoreticalUsage(periodStart(30), periodEnd());
        expectOrSkip(state, expenses.size() == 270 && sales > 0 && !usage.empty(), "the report's data is missing");
    });
}

struct AnalyticsGoal {
    const char* label;
    const char* name;
    double limitSeconds;
};

const AnalyticsGoal kAnalyticsGoals[] = {
    {"stock report by weighted average", "stock_report_average", 0.300},
    {"variance of 30 days, 2 000 counted materials", "variance_30_days", 1.0},
    {"newest 100 movements", "movements_newest_100", 0.020},
    {"newest 200 audit entries", "audit_log", 0.020},
    {"dashboard of 30 days", "dashboard_30_days", 1.0},
    {"dashboard of 30 days by FIFO", "dashboard_30_days_fifo", 1.0},
    {"product profitability of 30 days", "profitability_30_days", 1.0},
    {"report: theoretical usage of 30 days", "theoretical_usage_30_days", 1.0},
    {"report: stock movements of 30 days (300)", "movements_30_days_300", 1.0},
    {"report: purchases of 30 days", "purchases_30_days", 1.0},
    {"report: waste of 30 days", "waste_30_days", 1.0},
    {"report: expenses, sales and consumption of 30 days", "expenses_report_30_days", 1.0},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AnalyticsHistory longHistory(kLongDays);
    AnalyticsHistory shortHistory(kShortDays);
    g_long = &longHistory;
    g_short = &shortHistory;

    const auto repeated = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    };
    repeated(benchmark::RegisterBenchmark("stock_report_average", stockReport, false));
    repeated(benchmark::RegisterBenchmark("stock_report_fifo", stockReport, true));
    repeated(benchmark::RegisterBenchmark("whole_stock_map", wholeStockMap));
    repeated(benchmark::RegisterBenchmark("variance_30_days", varianceOfMonth));
    repeated(benchmark::RegisterBenchmark("movements_newest_100", newestMovements, 100, false));
    repeated(benchmark::RegisterBenchmark("movements_30_days_300", newestMovements, 300, true));
    repeated(benchmark::RegisterBenchmark("audit_log", auditLog));
    repeated(benchmark::RegisterBenchmark("dashboard_30_days", dashboard, &g_long, false, 30));
    repeated(benchmark::RegisterBenchmark("dashboard_30_days_fifo", dashboard, &g_long, true, 30));
    repeated(benchmark::RegisterBenchmark("dashboard_one_day_long", dashboard, &g_long, false, 1));
    repeated(benchmark::RegisterBenchmark("dashboard_one_day_short", dashboard, &g_short, false, 1));
    repeated(benchmark::RegisterBenchmark("profitability_30_days", profitability, &g_long, 30));
    repeated(benchmark::RegisterBenchmark("profitability_one_day_long", profitability, &g_long, 1));
    repeated(benchmark::RegisterBenchmark("profitability_one_day_short", profitability, &g_short, 1));
    repeated(benchmark::RegisterBenchmark("theoretical_usage_30_days", theoreticalUsage));
    repeated(benchmark::RegisterBenchmark("purchases_30_days", purchases));
    repeated(benchmark::RegisterBenchmark("waste_30_days", waste));
    repeated(benchmark::RegisterBenchmark("expenses_report_30_days", expensesReport));

    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bool met = true;
    for (const AnalyticsGoal& goal : kAnalyticsGoals)
        met = reporter.printTime(goal.label, goal.name, goal.limitSeconds) && met;
    met = reporter.printSlowdown("stock report by FIFO against weighted average", "stock_report_fifo",
                                 "stock_report_average", 3.0)
          && met;
    met = reporter.printSlowdown("product profitability of one day, long against short history",
                                 "profitability_one_day_long", "profitability_one_day_short", 2.0)
          && met;
    // The day's own reads against the short history's day, the stock map
    // (which every low-stock count needs whatever the period) set aside.
    const double stockMapSeconds = reporter.secondsPerIteration("whole_stock_map");
    const double dayLong = reporter.secondsPerIteration("dashboard_one_day_long");
    const double dayShort = reporter.secondsPerIteration("dashboard_one_day_short");
    if (dayLong > 0 && dayShort > 0) {
        const double limit = 2.0 * dayShort + stockMapSeconds;
        const bool dayMet = dayLong <= limit;
        std::printf("%-60s %8.2f ms (limit 2 x %.2f ms + stock map %.2f ms) %s\n",
                    "dashboard of one day on the long history", dayLong * 1e3, dayShort * 1e3, stockMapSeconds * 1e3,
                    dayMet ? "ok" : "MISSED");
        met = dayMet && met;
    }
    if (!met)
        std::printf("FAIL: an analytics read missed its goal\n");
    return met ? 0 : 1;
}
