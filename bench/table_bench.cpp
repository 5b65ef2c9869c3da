// Adding a line to an open table session and seeing it in the session's live
// list of active lines, from the call to the list's update, on a file that
// holds 100 000 closed sessions with three lines each. The file lives in
// memory, where the cost of the reads shows.
//
// Exits non-zero when the goal is not met.

#include "database/app_database.h"
#include "services/pos/sale_service.h"
#include "services/tables/table_service.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace norvelle;

namespace {

constexpr int kClosedSessions = 100'000;
const QString kOpenSession = QStringLiteral("open-session");

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::abort();
    }
}

// The schema as the database makes it, then 50 tables, the closed sessions
// spread over them with three lines each, and one open session on table 1
// with three lines, written by the engine in one transaction.
QString seededFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("tables.db"));
    {
        AppDatabase schema(path);
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "BEGIN");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
             "INSERT INTO local_tables (id, number, updated_at) SELECT 'table-' || i, i, 1740000000 FROM n");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
             "INSERT INTO local_table_sessions (id, table_id, waiter_id, shift_id, status, opened_at, closed_at, "
             "sale_event_id, payment_method) SELECT 'session-' || i, 'table-' || (i % 50 + 1), 'waiter', 'shift', "
             "'closed', 1740000000 + i * 60, 1740000000 + i * 60 + 30, 'event-' || i, 'cash' FROM n");
    exec(db, "INSERT INTO local_table_sessions (id, table_id, waiter_id, shift_id, opened_at) "
             "VALUES ('open-session', 'table-1', 'waiter', 'shift', 1750000000)");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
             "INSERT INTO local_table_order_items (id, session_id, product_id, quantity, unit_price, "
             "added_by_employee_id, added_at) SELECT 'line-' || i, 'session-' || ((i - 1) / 3 + 1), "
             "'product-' || (i % 40), 1.0, 10.0, 'waiter', 1740000000 + i * 20 FROM n");
    exec(db, "INSERT INTO local_table_order_items (id, session_id, product_id, quantity, unit_price, "
             "added_by_employee_id, added_at) VALUES ('open-1', 'open-session', 'product-1', 1.0, 10.0, 'waiter', "
             "1750000000), ('open-2', 'open-session', 'product-2', 1.0, 10.0, 'waiter', 1750000001), "
             "('open-3', 'open-session', 'product-3', 2.0, 10.0, 'waiter', 1750000002)");
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

QString g_file;

// Waits until the list holds `size` lines.
QCoro::Task<void> listReaches(SessionItemsList list, size_t size)
{
    while (!list->value() || list->value()->size() != size)
        co_await qCoro(list.get(), &db::LiveQueryBase::updated);
}

void addLineAndSeeIt(benchmark::State& state)
{
    auto db = std::make_shared<AppDatabase>(g_file);
    auto sales = std::make_shared<SaleService>(db, std::nullopt);
    auto tables = std::make_shared<TableService>(db, sales, std::nullopt, nullptr);
    const LocalProduct product{.id = QStringLiteral("product-9"), .name = QStringLiteral("صنف"), .price = 7.5,
                               .unit = QStringLiteral("piece")};
    const SessionItemsList list = tables->watchSessionItems(kOpenSession);
    QCoro::waitFor(listReaches(list, 3));

    int n = 0;
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const QString lineId = QStringLiteral("bench-line-%1").arg(++n);
        // The wait starts before the write, so its update cannot slip past.
        auto seen = listReaches(list, 4);
        auto adding = tables->addOrderItem(kOpenSession, product, 1.0, QStringLiteral("waiter"), lineId);
        co_await std::move(adding);
        co_await std::move(seen);
        // Back to three active lines, outside the measured time.
        state.PauseTiming();
        auto gone = listReaches(list, 3);
        auto cancelling = tables->cancelOrderItem(lineId);
        co_await std::move(cancelling);
        co_await std::move(gone);
        state.ResumeTiming();
    });
    db->close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-table-bench-XXXXXX")};
    g_file = seededFile(dir);

    benchmark::RegisterBenchmark("add_line_seen_in_list/100000_closed_sessions", addLineAndSeeIt)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    const bool met = reporter.printTime("adding a line until the live list shows it (100 000 closed sessions)",
                                        "add_line_seen_in_list/100000_closed_sessions", 0.020);
    if (!met)
        std::printf("FAIL: adding a line took 20 ms or more to reach the live list\n");
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
