// Recording a five-line counter sale through the sale service, on a file that
// already holds 100 000 sales, against the same reads and rows through the
// bare SQLite API; the same sale on a file without sales and on one with
// 1 000 000, whose cost must not grow with the history; and the shift report
// over the 100 000 sales of one shift and over one shift of 500 among
// 1 000 000 sales. Every file lives in memory, where the cost of the reads
// shows (on a disk each commit's wait would hide it).
//
// The service against the bare API is compared with every thread of the run
// on one processor, by the processor time of the whole program per sale (see
// db_bench: on a busy machine the time on the clock favours the program that
// sleeps). On every processor the service's sale also waits for the worker
// to wake on another processor and for the caller to wake again, which
// db_bench measures and bounds apart: that comparison is shown, without a
// goal.
//
// Exits non-zero when a goal is not met.

#include "database/app_database.h"
#include "services/pos/sale_service.h"
#include "services/pos/shift_service.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"
#include "util/canonical_json.h"
#include "util/iso_time.h"
#include "util/money.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace norvelle;

namespace {

constexpr int kSales = 100'000;
constexpr int kHistory = 1'000'000;
constexpr int kSalesPerShift = 500;
// The service's sale is the query layer's transaction, which db_bench holds
// to 0.9 of the bare API, plus what the service does outside its statements
// (checking the request, building the rows it writes). Holding the service to
// the layer's own 0.9 would ask that work to cost nothing.
constexpr double kServiceVsBare = 0.85;
const QString kTenant = QStringLiteral("tenant-1");
const QString kShift = QStringLiteral("bench-shift");
const QString kHost = QStringLiteral("bench-pos");

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Prepared statements of the bare API, reset after each step.
class Bare {
public:
    // As the database opens its file: used by one thread, SQLite need not lock.
    explicit Bare(const QString& path)
    {
        check(sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
              m_db);
    }
    ~Bare()
    {
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), m_db);
        m_statements.push_back(s);
        return s;
    }
    void text(sqlite3_stmt* s, int i, const QString& v)
    {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    void textOrNull(sqlite3_stmt* s, int i, const std::optional<QString>& v)
    {
        if (v)
            text(s, i, *v);
        else
            sqlite3_bind_null(s, i);
    }
    // Steps once; true when a row came back. The caller reads it, then resets.
    bool step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        check(rc, m_db);
        return rc == SQLITE_ROW;
    }
    void run(sqlite3_stmt* s)
    {
        step(s);
        sqlite3_reset(s);
    }
    void exec(const char* sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), m_db); }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// A file with the schema as the database creates it.
void createSchema(const QString& path)
{
    AppDatabase schema(path);
    QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
}

// The file the comparison with the bare API and the big shift's report start
// from: the schema, one open shift and 100 000 completed five-line sales in
// it, written in one bare transaction.
QString seededFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("seed.db"));
    createSchema(path);
    Bare bare(path);
    bare.exec("BEGIN");
    sqlite3_stmt* shift = bare.prepare(
        "INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at, opening_balance, status) "
        "VALUES (?1, ?2, 'emp', 'bench-pos', 1740000000, 100.0, 'open')");
    bare.text(shift, 1, kTenant);
    bare.text(shift, 2, kShift);
    bare.run(shift);
    sqlite3_stmt* event = bare.prepare(
        "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, invoice_number, shift_id, "
        "employee_id, total_amount, discount_amount, payment_method, currency_code, currency_name, exchange_rate, "
        "base_amount, created_at) VALUES (?1, ?2, 'bench-pos', ?3, ?4, ?5, 'emp', ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
        "1740000000 + ?3)");
    sqlite3_stmt* item = bare.prepare(
        "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
        "VALUES (?1, ?2, ?3, 1.0, 10.0, 10.0)");
    sqlite3_stmt* queue = bare.prepare(
        "INSERT INTO sync_queue (id, entity_type, payload_json, status, created_at) "
        "VALUES (?1, 'sale_event', ?2, 'synced', 1740000000)");
    for (int n = 1; n <= kSales; ++n) {
        const QString id = QStringLiteral("seed-%1").arg(n, 6, 10, QLatin1Char('0'));
        const bool dollars = n % 4 == 0;
        const double rate = dollars ? 7000.0 : 1.0;
        const double total = dollars ? 0.5 : 49.5;
        bare.text(event, 1, kTenant);
        bare.text(event, 2, id);
        sqlite3_bind_int64(event, 3, n);
        bare.text(event, 4, QStringLiteral("POS-BENC-%1").arg(n));
        bare.text(event, 5, kShift);
        sqlite3_bind_double(event, 6, total);
        sqlite3_bind_double(event, 7, n % 10 == 0 ? 0.5 : 0.0);
        bare.text(event, 8, n % 3 == 0 ? QStringLiteral("bank_transfer") : QStringLiteral("cash"));
        bare.text(event, 9, dollars ? QStringLiteral("USD") : QStringLiteral("SDG"));
        bare.text(event, 10, dollars ? QStringLiteral("دولار أمريكي") : QStringLiteral("جنيه سوداني"));
        sqlite3_bind_double(event, 11, rate);
        sqlite3_bind_double(event, 12, round2(total * rate));
        bare.run(event);
        for (int i = 1; i <= 5; ++i) {
            bare.text(item, 1, id + QStringLiteral("-%1").arg(i));
            bare.text(item, 2, id);
            bare.text(item, 3, QStringLiteral("p%1").arg(i));
            bare.run(item);
        }
        bare.text(queue, 1, id);
        bare.text(queue, 2, QStringLiteral("{\"eventId\":\"%1\"}").arg(id));
        bare.run(queue);
    }
    bare.exec("COMMIT");
    return path;
}

// A file whose history holds `sales` completed sales (without lines: nothing
// that a sale reads looks at them) in closed shifts of 500, then one open
// shift without sales, written in one bare transaction.
QString historyFile(const QTemporaryDir& dir, int sales)
{
    const QString path = dir.filePath(QStringLiteral("history-%1.db").arg(sales));
    createSchema(path);
    Bare bare(path);
    bare.exec("BEGIN");
    sqlite3_stmt* shift = bare.prepare(
        "INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at, opening_balance, status) "
        "VALUES (?1, ?2, 'emp', 'bench-pos', 1740000000, 100.0, ?3)");
    sqlite3_stmt* event = bare.prepare(
        "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, invoice_number, shift_id, "
        "employee_id, total_amount, payment_method, base_amount, created_at) VALUES (?1, ?2, 'bench-pos', ?3, "
        "'POS-BENC-' || ?3, ?4, 'emp', 49.5, 'cash', 49.5, 1740000000 + ?3)");
    for (int n = 1; n <= sales; ++n) {
        const QString shiftId = QStringLiteral("history-%1").arg((n - 1) / kSalesPerShift + 1);
        if ((n - 1) % kSalesPerShift == 0) {
            bare.text(shift, 1, kTenant);
            bare.text(shift, 2, shiftId);
            bare.text(shift, 3, QStringLiteral("closed"));
            bare.run(shift);
        }
        bare.text(event, 1, kTenant);
        bare.text(event, 2, QStringLiteral("history-event-%1").arg(n));
        sqlite3_bind_int64(event, 3, n);
        bare.text(event, 4, shiftId);
        bare.run(event);
    }
    bare.text(shift, 1, kTenant);
    bare.text(shift, 2, kShift);
    bare.text(shift, 3, QStringLiteral("open"));
    bare.run(shift);
    bare.exec("COMMIT");
    return path;
}

// A copy of a seeded file for one run that writes; removed with the run.
struct ScratchCopy {
    QString path;
    ScratchCopy(const QString& from, const QString& to) : path(to)
    {
        if (!QFile::copy(from, to)) {
            std::fprintf(stderr, "could not copy the seeded database\n");
            std::abort();
        }
    }
    ScratchCopy(const ScratchCopy&) = delete;
    ~ScratchCopy() { QFile::remove(path); }
};

// The files the runs start from, each built in memory on first use (a run
// filtered to some benchmarks builds only theirs).
enum class Seed {
    Sales,   // 100 000 sales of one open shift
    Empty,   // an open shift, no sale
    History, // 1 000 000 sales in closed shifts of 500, then an open shift
};

struct Seeds {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-sale-bench-XXXXXX")};
    std::map<Seed, QString> built;
    int copies = 0;

    const QString& path(Seed seed)
    {
        auto it = built.find(seed);
        if (it == built.end()) {
            const QString file = seed == Seed::Sales   ? seededFile(dir)
                               : seed == Seed::Empty ? historyFile(dir, 0)
                                                     : historyFile(dir, kHistory);
            it = built.emplace(seed, file).first;
        }
        return it->second;
    }
    ScratchCopy copy(Seed seed) { return {path(seed), dir.filePath(QStringLiteral("run-%1.db").arg(++copies))}; }
};
Seeds* g_seeds = nullptr;

std::vector<CartItem> cart()
{
    std::vector<CartItem> items;
    for (int i = 1; i <= 5; ++i)
        items.push_back(CartItem{.productId = QStringLiteral("p%1").arg(i), .name = QStringLiteral("صنف"),
                                 .unitPrice = 2.5 * i, .quantity = double(i), .unit = QStringLiteral("piece")});
    return items;
}

SaleRequest request()
{
    return SaleRequest{.items = cart(),
                       .employeeId = QStringLiteral("emp"),
                       .paymentMethod = QStringLiteral("cash"),
                       .discountAmount = 1.0,
                       .currencyCode = QStringLiteral("SDG"),
                       .currencyName = QStringLiteral("جنيه سوداني"),
                       .exchangeRate = 1.0};
}

// Where the runs compared with the bare API may run: see the top.
enum class Processors { Every, One };
std::optional<bench::OneProcessor> confine(Processors processors)
{
    if (processors == Processors::One)
        return std::make_optional<bench::OneProcessor>();
    return std::nullopt;
}

void throughService(benchmark::State& state, Seed seed, Processors processors)
{
    const auto file = g_seeds->copy(seed);
    const auto confined = confine(processors); // before the worker starts, which inherits it
    {
        auto db = std::make_shared<AppDatabase>(file.path);
        auto sales = std::make_shared<SaleService>(db, kTenant, [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); },
                                                   std::make_shared<SystemClock>(), std::make_shared<FixedHostInfo>(kHost));
        const SaleRequest sale = request();
        bench::awaitEach(state, [&]() -> QCoro::Task<void> {
            const SaleResult result = co_await sales->createSale(sale);
            if (!result.success)
                state.SkipWithError(result.message.value_or(QString()).toStdString().c_str());
        });
    }
}

// The same reads and writes as the service's transaction, statement by
// statement, with the payload built the same way.
void bareApi(benchmark::State& state, Processors processors)
{
    const auto file = g_seeds->copy(Seed::Sales);
    const auto confined = confine(processors);
    Bare bare(file.path);
    sqlite3_stmt* begin = bare.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = bare.prepare("COMMIT");
    sqlite3_stmt* openShift =
        bare.prepare("SELECT id FROM local_shifts WHERE status = 'open' AND beneficiary_id = ?1 LIMIT 1");
    sqlite3_stmt* lastNumber =
        bare.prepare("SELECT MAX(sequence_number) FROM local_sale_events WHERE beneficiary_id = ?1");
    sqlite3_stmt* event = bare.prepare(
        "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, invoice_number, shift_id, "
        "employee_id, total_amount, discount_amount, payment_method, bank_account, transaction_ref, status, "
        "currency_code, currency_name, exchange_rate, base_amount, created_at, synced_at, table_id, table_session_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'completed', ?13, ?14, ?15, ?16, ?17, NULL, NULL, NULL)");
    sqlite3_stmt* item = bare.prepare(
        "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    sqlite3_stmt* stockRow = bare.prepare("SELECT quantity FROM local_stock_cache WHERE product_id = ?1");
    sqlite3_stmt* stockInsert =
        bare.prepare("INSERT INTO local_stock_cache (product_id, quantity, last_updated) VALUES (?1, ?2, ?3)");
    sqlite3_stmt* stockUpdate =
        bare.prepare("UPDATE local_stock_cache SET quantity = ?2, last_updated = ?3 WHERE product_id = ?1");
    sqlite3_stmt* queue = bare.prepare(
        "INSERT INTO sync_queue (id, entity_type, payload_json, status, created_at) VALUES (?1, 'sale_event', ?2, 'pending', ?3)");

    const SaleRequest sale = request();
    const QString shortId = SaleService::shortIdOf(kHost);
    for (auto _ : state) {
        const LocalTimestamp moment = LocalTimestamp::now();
        const qint64 now = moment.microsSinceEpoch() / 1'000'000;
        const QString eventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        bare.run(begin);

        bare.text(openShift, 1, kTenant);
        if (!bare.step(openShift)) {
            state.SkipWithError("no open shift");
            break;
        }
        const QString shiftId = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(openShift, 0)));
        sqlite3_reset(openShift);
        bare.text(lastNumber, 1, kTenant);
        bare.step(lastNumber);
        const qint64 sequence = sqlite3_column_int64(lastNumber, 0) + 1;
        sqlite3_reset(lastNumber);

        double subtotal = 0.0;
        std::vector<double> lines;
        for (const CartItem& c : sale.items) {
            lines.push_back(round2(c.unitPrice * c.quantity));
            subtotal += lines.back();
        }
        const double total = std::max(0.0, round2(subtotal - sale.discountAmount));
        const double base = round2(total * sale.exchangeRate);
        const QString invoice = QStringLiteral("POS-%1-%2").arg(shortId).arg(sequence);

        bare.text(event, 1, kTenant);
        bare.text(event, 2, eventId);
        bare.text(event, 3, kHost);
        sqlite3_bind_int64(event, 4, sequence);
        bare.text(event, 5, invoice);
        bare.text(event, 6, shiftId);
        bare.text(event, 7, sale.employeeId);
        sqlite3_bind_double(event, 8, total);
        sqlite3_bind_double(event, 9, sale.discountAmount);
        bare.text(event, 10, sale.paymentMethod);
        bare.textOrNull(event, 11, sale.bankAccount);
        bare.textOrNull(event, 12, sale.transactionRef);
        bare.text(event, 13, sale.currencyCode);
        bare.text(event, 14, sale.currencyName);
        sqlite3_bind_double(event, 15, sale.exchangeRate);
        sqlite3_bind_double(event, 16, base);
        sqlite3_bind_int64(event, 17, now);
        bare.run(event);

        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (size_t i = 0; i < sale.items.size(); ++i) {
            const CartItem& c = sale.items[i];
            bare.text(item, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
            bare.text(item, 2, eventId);
            bare.text(item, 3, c.productId);
            sqlite3_bind_double(item, 4, c.quantity);
            sqlite3_bind_double(item, 5, c.unitPrice);
            sqlite3_bind_double(item, 6, lines[i]);
            bare.run(item);

            bare.text(stockRow, 1, c.productId);
            const bool found = bare.step(stockRow);
            const double held = found ? sqlite3_column_double(stockRow, 0) : 0.0;
            sqlite3_reset(stockRow);
            sqlite3_stmt* write = found ? stockUpdate : stockInsert;
            bare.text(write, 1, c.productId);
            sqlite3_bind_double(write, 2, held - c.quantity);
            sqlite3_bind_int64(write, 3, now);
            bare.run(write);
            items.push_back({{"productId", c.productId.toStdString()},
                             {"quantity", c.quantity},
                             {"unitPrice", c.unitPrice},
                             {"lineTotal", lines[i]}});
        }

        const nlohmann::ordered_json payload = {
            {"eventId", eventId.toStdString()}, {"deviceId", kHost.toStdString()}, {"sequenceNumber", sequence},
            {"invoiceNumber", invoice.toStdString()}, {"shiftId", shiftId.toStdString()},
            {"employeeId", sale.employeeId.toStdString()}, {"beneficiaryId", kTenant.toStdString()},
            {"totalAmount", total}, {"baseAmount", base}, {"discountAmount", sale.discountAmount},
            {"paymentMethod", sale.paymentMethod.toStdString()}, {"bankAccount", nullptr}, {"transactionRef", nullptr},
            {"currencyCode", sale.currencyCode.toStdString()}, {"currencyName", sale.currencyName.toStdString()},
            {"exchangeRate", sale.exchangeRate}, {"createdAt", isoLocal(moment).toStdString()}, {"items", items}};
        bare.text(queue, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        bare.text(queue, 2, QString::fromStdString(canonicalJson(payload)));
        sqlite3_bind_int64(queue, 3, now);
        bare.run(queue);
        bare.run(commit);
    }
}

void shiftReport(benchmark::State& state, Seed seed, QString shiftId, int sales)
{
    // The report only reads: every run may share the seeded file.
    auto shifts = std::make_shared<ShiftService>(std::make_shared<AppDatabase>(g_seeds->path(seed)), kTenant);
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const ShiftReport report = co_await shifts->generateShiftReport(shiftId);
        if (report.invoiceCount != sales)
            state.SkipWithError("the report did not see every sale of the shift");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Seeds seeds;
    g_seeds = &seeds;

    // Medians of several repetitions compare better than one long run each.
    const auto repeated = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    };
    for (auto [processors, suffix] : {std::pair{Processors::One, "/one_processor"}, {Processors::Every, "/every_processor"}}) {
        const std::string bare = std::string("create_sale/bare_sqlite/100000_sales") + suffix;
        const std::string service = std::string("create_sale/sale_service/100000_sales") + suffix;
        for (auto* b : {benchmark::RegisterBenchmark(bare.c_str(), bareApi, processors),
                        benchmark::RegisterBenchmark(service.c_str(), throughService, Seed::Sales, processors)}) {
            repeated(b);
            if (processors == Processors::One)
                b->MeasureProcessCPUTime();
        }
    }
    repeated(benchmark::RegisterBenchmark("create_sale/sale_service/0_sales", throughService, Seed::Empty,
                                          Processors::Every));
    repeated(benchmark::RegisterBenchmark("create_sale/sale_service/1000000_sales", throughService, Seed::History,
                                          Processors::Every));
    benchmark::RegisterBenchmark("shift_report/100000_sales", shiftReport, Seed::Sales, kShift, kSales)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
    benchmark::RegisterBenchmark("shift_report/500_of_1000000_sales", shiftReport, Seed::History,
                                 QStringLiteral("history-1000"), kSalesPerShift)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    using Clock = bench::RatioReporter::Clock;
    bool met = reporter.printRatio("sale service vs bare SQLite (5-line sales on 100 000 recorded), one processor",
                                   "create_sale/sale_service/100000_sales/one_processor",
                                   "create_sale/bare_sqlite/100000_sales/one_processor", kServiceVsBare, Clock::Processor);
    reporter.printRatio("sale service vs bare SQLite (5-line sales on 100 000 recorded), every processor",
                        "create_sale/sale_service/100000_sales/every_processor",
                        "create_sale/bare_sqlite/100000_sales/every_processor");
    met = reporter.printSlowdown("a 5-line sale with 1 000 000 sales recorded vs none",
                                      "create_sale/sale_service/1000000_sales", "create_sale/sale_service/0_sales", 1.5) && met;
    met = reporter.printTime("shift report over 100 000 sales of one shift", "shift_report/100000_sales", 0.1) && met;
    met = reporter.printTime("shift report of 500 sales among 1 000 000", "shift_report/500_of_1000000_sales", 0.02)
        && met;
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
