// Every report of the reports screen on a shop's two years of history:
// 1 000 000 completed sales with 5 000 000 lines, in shifts of 500, credited
// to twelve staff members, paid in three currencies by cash or bank. Each
// report is timed as its tab loads it (the queries and what the tab computes
// from their rows), median of several runs. The file lives in memory, so the
// figures are the reads' own cost.
//
// The month's invoice list is also timed as the period tab shows it: filled
// in, laid out in a window-sized page and painted where it shows.
//
// Exits non-zero when a report takes 100 ms or more.

#include "database/app_database.h"
#include "screens/reports/sales_table.h"
#include "services/pos/currency_book.h"
#include "services/reports/report_service.h"
#include "services/pos/shift_service.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace norvelle;

namespace {

constexpr int kSales = 1'000'000;
constexpr int kLinesPerSale = 5;
constexpr int kSalesPerShift = 500;
constexpr int kStaff = 12;
constexpr int kProducts = 200;
constexpr int kDays = 730;
const QString kTenant = QStringLiteral("tenant-1");
const QDate kFirstDay(2024, 1, 1);
// A day, week and month well inside the history; the shift in its middle.
const QDate kDay(2025, 3, 12);
const QString kShift = QStringLiteral("shift-1000");
const QString kWaiter = QStringLiteral("emp-3");
constexpr double kLimitSeconds = 0.1;

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Binds and steps one prepared statement, then resets it.
struct Insert {
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;

    Insert(sqlite3* connection, const char* sql) : db(connection)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    }
    ~Insert() { sqlite3_finalize(statement); }
    Insert& text(int i, const QByteArray& v)
    {
        sqlite3_bind_text(statement, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(int i, qint64 v)
    {
        sqlite3_bind_int64(statement, i, v);
        return *this;
    }
    Insert& real(int i, double v)
    {
        sqlite3_bind_double(statement, i, v);
        return *this;
    }
    void run()
    {
        check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
};

// The schema as the database creates it (with its indexes), then the history
// in one bare transaction.
QString historyFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("history.db"));
    {
        AppDatabase schema(path);
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db);
    {
        Insert employee(db, "INSERT INTO local_employees (beneficiary_id, id, username, full_name, pin_hash, role, "
                            "updated_at) VALUES (?1, ?2, ?2, ?3, 'x', 'waiter', 1700000000)");
        for (int s = 0; s < kStaff; ++s)
            employee.text(1, kTenant.toUtf8())
                .text(2, QByteArray("emp-") + QByteArray::number(s))
                .text(3, QByteArray("موظف ") + QByteArray::number(s))
                .run();
        Insert shift(db, "INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at, closed_at, "
                         "opening_balance, closing_balance, status) VALUES (?1, ?2, ?3, 'bench-pos', ?4, ?5, 100.0, "
                         "100.0, 'closed')");
        Insert event(db, "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                         "invoice_number, shift_id, employee_id, total_amount, discount_amount, payment_method, "
                         "currency_code, currency_name, exchange_rate, base_amount, created_at) VALUES (?1, ?2, "
                         "'bench-pos', ?3, 'POS-BENC-' || ?3, ?4, ?5, ?6, 0.0, ?7, ?8, ?9, ?10, ?11, ?12)");
        Insert item(db, "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
                        "VALUES (?1 || '-' || ?2, ?1, ?3, ?4, 10.0, ?4 * 10.0)");
        const qint64 start = kFirstDay.startOfDay().toSecsSinceEpoch();
        const double step = double(kDays) * 86400.0 / kSales;
        const QByteArray tenant = kTenant.toUtf8();
        for (int n = 0; n < kSales; ++n) {
            const qint64 at = start + qint64(n * step);
            const QByteArray shiftId = QByteArray("shift-") + QByteArray::number(n / kSalesPerShift);
            if (n % kSalesPerShift == 0)
                shift.text(1, tenant)
                    .text(2, shiftId)
                    .text(3, QByteArray("emp-") + QByteArray::number(n / kSalesPerShift % kStaff))
                    .integer(4, at)
                    .integer(5, start + qint64((n + kSalesPerShift - 1) * step))
                    .run();
            const QByteArray id = QByteArray("sale-") + QByteArray::number(n);
            const bool dollars = n % 5 == 0;
            const bool riyals = !dollars && n % 7 == 0;
            const double rate = dollars ? 600.0 : riyals ? 160.0 : 1.0;
            const double total = dollars ? 2.5 : riyals ? 9.0 : 1500.0;
            event.text(1, tenant)
                .text(2, id)
                .integer(3, n + 1)
                .text(4, shiftId)
                .text(5, QByteArray("emp-") + QByteArray::number(n * 7 % kStaff))
                .real(6, total)
                .text(7, n % 3 == 0 ? "bank_transfer" : "cash")
                .text(8, dollars ? "USD" : riyals ? "SAR" : "SDG")
                .text(9, dollars ? "دولار أمريكي" : riyals ? "ريال سعودي" : "جنيه سوداني")
                .real(10, rate)
                .real(11, total * rate)
                .integer(12, at)
                .run();
            for (int line = 0; line < kLinesPerSale; ++line)
                item.text(1, id)
                    .integer(2, line)
                    .text(3, QByteArray("p") + QByteArray::number((n * 7 + line * 13) % kProducts))
                    .real(4, 1 + (n + line) % 3)
                    .run();
        }
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return path;
}

struct Fixture {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-report-bench-XXXXXX")};
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ReportService> reports;
    std::shared_ptr<ShiftService> shifts;

    Fixture()
    {
        db = std::make_shared<AppDatabase>(historyFile(dir));
        reports = std::make_shared<ReportService>(db, kTenant);
        shifts = std::make_shared<ShiftService>(db, kTenant);
    }
};
Fixture* g_fixture = nullptr;

// The processor time of the whole program, every thread together.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Awaits each report in turn, and counts the processor time they took on
// every thread (the reads run on the database worker) as "cpu_ms": on a
// shared machine the wall-clock figure also holds the waits for a core.
template <typename Step>
void timeEach(benchmark::State& state, Step step)
{
    const double before = processCpuSeconds();
    bench::awaitEach(state, step);
    state.counters["cpu_ms"] = benchmark::Counter((processCpuSeconds() - before) * 1000.0,
                                                  benchmark::Counter::kAvgIterations);
}

// Stops the run when a report came back without the rows the history holds.
void expect(benchmark::State& state, bool holds, const char* what)
{
    if (!holds)
        state.SkipWithError(what);
}

// What the shift tab loads for a chosen shift: its report, its row and its sales.
void shiftTab(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    auto& table = f.db->localShifts();
    timeEach(state, [&]() -> QCoro::Task<void> {
        const ShiftReport report = co_await f.shifts->generateShiftReport(kShift);
        const std::optional<LocalShift> shift = co_await f.db->getSingleOrNull(db::select(table).where(table.id.equals(kShift)));
        const std::vector<ListedSale> sales = co_await f.reports->shiftSales(kShift);
        expect(state, report.invoiceCount == kSalesPerShift && shift && sales.size() == kSalesPerShift,
               "the shift report missed sales");
    });
}

// The period tab: the sales of whole days, their totals and the top five.
void periodTab(benchmark::State& state, int days)
{
    Fixture& f = *g_fixture;
    const DayRange range = DayRange::wholeDays(kDay, kDay.addDays(days - 1));
    timeEach(state, [&]() -> QCoro::Task<void> {
        const PeriodSales period = co_await f.reports->periodSales(range);
        const auto best = topProducts(period.productQuantities);
        expect(state, period.events.size() > size_t(days) * 1000 && best.size() == 5, "the period report missed sales");
    });
}

void waiterShiftTab(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    timeEach(state, [&]() -> QCoro::Task<void> {
        const SalesList sales = co_await f.reports->waiterShiftSales(kShift, kWaiter);
        expect(state, !sales.events.empty(), "the waiter's shift report missed sales");
    });
}

void waiterPeriodTab(benchmark::State& state, int days)
{
    Fixture& f = *g_fixture;
    const DayRange range = DayRange::wholeDays(kDay, kDay.addDays(days - 1));
    timeEach(state, [&]() -> QCoro::Task<void> {
        const SalesList sales = co_await f.reports->waiterPeriodSales(kWaiter, range);
        expect(state, sales.events.size() > size_t(days) * 1000 / kStaff, "the waiter's period report missed sales");
    });
}

// What the period tab does with a month's sales once they are read: the
// invoice list takes them and the page it sits in is painted.
void monthList(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    const PeriodSales month = QCoro::waitFor(f.reports->periodSales(DayRange::wholeDays(kDay, kDay.addDays(29))));
    QHash<QString, QString> names;
    for (int s = 0; s < kStaff; ++s)
        names.insert(QStringLiteral("emp-%1").arg(s), QStringLiteral("موظف %1").arg(s));
    const CurrencyBook book(CurrencyBook::defaultBase(), {CurrencyBook::defaultOther()});
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* table = new SalesTable({QStringLiteral("رقم الفاتورة"), QStringLiteral("الموظف"), QStringLiteral("المبلغ"),
                                  QStringLiteral("الدفع"), QStringLiteral("تاريخ العملية")},
                                 QStringLiteral("yyyy-MM-dd HH:mm"));
    page.setWidget(table);
    page.resize(1280, 800);
    page.show();
    const double before = processCpuSeconds();
    for (auto _ : state) {
        table->setSales(month.events, names, book);
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(page.grab());
        expect(state, table->rowCount() == int(month.events.size()) && table->rowCount() > 30000,
               "the invoice list missed sales");
    }
    state.counters["cpu_ms"] = benchmark::Counter((processCpuSeconds() - before) * 1000.0,
                                                  benchmark::Counter::kAvgIterations);
}

struct Report {
    const char* label;
    const char* name;
};

const Report kReports[] = {
    {"shift tab: a shift of 500 sales", "shift_tab/500_sales"},
    {"period tab: one day", "period_tab/1_day"},
    {"period tab: one week", "period_tab/7_days"},
    {"period tab: one month", "period_tab/30_days"},
    {"waiter shift tab", "waiter_shift_tab"},
    {"waiter period tab: one week", "waiter_period_tab/7_days"},
    {"waiter period tab: one month", "waiter_period_tab/30_days"},
    {"invoice list: showing a month's sales", "invoice_list/30_days"},
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Fixture fixture;
    g_fixture = &fixture;

    const auto repeated = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    };
    repeated(benchmark::RegisterBenchmark(kReports[0].name, shiftTab));
    repeated(benchmark::RegisterBenchmark(kReports[1].name, periodTab, 1));
    repeated(benchmark::RegisterBenchmark(kReports[2].name, periodTab, 7));
    repeated(benchmark::RegisterBenchmark(kReports[3].name, periodTab, 30));
    repeated(benchmark::RegisterBenchmark(kReports[4].name, waiterShiftTab));
    repeated(benchmark::RegisterBenchmark(kReports[5].name, waiterPeriodTab, 7));
    repeated(benchmark::RegisterBenchmark(kReports[6].name, waiterPeriodTab, 30));
    repeated(benchmark::RegisterBenchmark(kReports[7].name, monthList));

    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bool met = true;
    for (const Report& report : kReports)
        met = reporter.printTime(report.label, report.name, kLimitSeconds) && met;
    if (!met)
        std::printf("FAIL: a report of the reports screen took 100 ms or more\n");
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
