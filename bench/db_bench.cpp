// One sale-shaped transaction (a sale event, four sale lines and a
// stock-cache upsert) written through the query layer, awaited from the
// event loop as the services do, against the same statements through the
// bare SQLite API, opened the same way, on the same kind of file:
// - in memory with every thread of the run on one processor: the layer's own
//   cost, hop to the worker included, without a wake-up on another
//   processor. Compared by the processor time of the whole program (every
//   thread) per transaction: on a machine busy with other work, a program
//   that sleeps and wakes, as the layer's two threads do, gets the
//   processor sooner than one that never sleeps, so the time on the clock
//   would flatter the layer;
// - in memory on every processor the program may use: adds the wake-up of
//   the worker on another processor, which depends on the machine;
// - on the disk, where each commit waits for the disk.
// Also the hop to the worker and back, and a typed read of many sales.
//
// Exits non-zero when a goal is not met.

#include "database/app_database.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace norvelle;
using bench::awaitEach;

namespace {

// The folder of a run: in memory, or the temporary folder on the disk.
enum class Place { Ram, RamOneProcessor, Disk };
std::unique_ptr<QTemporaryDir> folder(Place place)
{
    if (place == Place::Disk)
        return std::make_unique<QTemporaryDir>();
    return std::make_unique<QTemporaryDir>(QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-bench-XXXXXX"));
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

const QDateTime kNow = QDateTime::currentDateTime();

// The processors a run may use: one for Place::RamOneProcessor, from before
// its worker starts, so the worker inherits it.
std::optional<bench::OneProcessor> confine(Place place)
{
    if (place == Place::RamOneProcessor)
        return std::make_optional<bench::OneProcessor>();
    return std::nullopt;
}

void throughLayer(benchmark::State& state, Place place)
{
    const auto processors = confine(place);
    const auto dir = folder(place);
    AppDatabase db(dir->filePath(QStringLiteral("layer.db")));
    qint64 sequence = 0;
    awaitEach(state, [&]() -> QCoro::Task<void> {
        const QString event = newId();
        const qint64 n = ++sequence;
        const auto sale = [event, n](db::Session& s) {
            s.insert(LocalSaleEventsCompanion::insert(event, QStringLiteral("pos-1"), n, QStringLiteral("POS-pos1-%1").arg(n),
                                                      QStringLiteral("shift"), QStringLiteral("emp"), 40.0,
                                                      QStringLiteral("cash"), kNow));
            for (int i = 0; i < 4; ++i)
                s.insert(LocalSaleItemsCompanion::insert(newId(), event, QStringLiteral("p%1").arg(i), 1.0, 10.0, 10.0));
            s.upsert(LocalStockCacheCompanion{.productId = QStringLiteral("p0"), .quantity = -double(n), .lastUpdated = kNow});
        };
        co_await db.transaction(sale);
    });
}

// The cost of one hop to the worker and back, with no SQL.
void emptyJob(benchmark::State& state)
{
    const auto dir = folder(Place::Ram);
    AppDatabase db(dir->filePath(QStringLiteral("hop.db")));
    QCoro::waitFor(db.run([](db::Session&) { return 0; }));
    awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto job = [](db::Session&) { return 1; };
        benchmark::DoNotOptimize(co_await db.run(job));
    });
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void bareApi(benchmark::State& state, Place place)
{
    const auto processors = confine(place);
    const auto dir = folder(place);
    {
        // Same schema, created the same way.
        AppDatabase schema(dir->filePath(QStringLiteral("bare.db")));
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    // As the layer opens it: used by one thread, SQLite need not lock.
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(dir->filePath(QStringLiteral("bare.db")).toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
          db);
    sqlite3_stmt *begin, *commit, *event, *item, *stock;
    check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db);
    check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO local_sale_events (event_id, device_id, sequence_number, invoice_number, "
                             "shift_id, employee_id, total_amount, payment_method, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                             -1, &event, nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                             -1, &item, nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO local_stock_cache (product_id, quantity, last_updated) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(product_id) DO UPDATE SET quantity = excluded.quantity, last_updated = excluded.last_updated",
                             -1, &stock, nullptr),
          db);
    const auto text = [](sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    const auto run = [db](sqlite3_stmt* s) {
        check(sqlite3_step(s), db);
        sqlite3_reset(s);
    };
    qint64 sequence = 0;
    const qint64 now = kNow.toSecsSinceEpoch();
    for (auto _ : state) {
        const QString id = newId();
        const qint64 n = ++sequence;
        run(begin);
        text(event, 1, id);
        text(event, 2, QStringLiteral("pos-1"));
        sqlite3_bind_int64(event, 3, n);
        text(event, 4, QStringLiteral("POS-pos1-%1").arg(n));
        text(event, 5, QStringLiteral("shift"));
        text(event, 6, QStringLiteral("emp"));
        sqlite3_bind_double(event, 7, 40.0);
        text(event, 8, QStringLiteral("cash"));
        sqlite3_bind_int64(event, 9, now);
        run(event);
        for (int i = 0; i < 4; ++i) {
            text(item, 1, newId());
            text(item, 2, id);
            text(item, 3, QStringLiteral("p%1").arg(i));
            sqlite3_bind_double(item, 4, 1.0);
            sqlite3_bind_double(item, 5, 10.0);
            sqlite3_bind_double(item, 6, 10.0);
            run(item);
        }
        text(stock, 1, QStringLiteral("p0"));
        sqlite3_bind_double(stock, 2, -double(n));
        sqlite3_bind_int64(stock, 3, now);
        run(stock);
        run(commit);
    }
    for (sqlite3_stmt* s : {begin, commit, event, item, stock})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

// Every row of a table of 50 000 sale events as records, handed to the
// awaiting caller or only counted inside the job. A sale a minute, as in a
// shop: a date-time read from a row finds its local time through the C
// library, once per distinct moment.
void typedSelect(benchmark::State& state, bool awaited)
{
    constexpr int kRows = 50'000;
    const auto dir = folder(Place::Ram);
    AppDatabase db(dir->filePath(QStringLiteral("select.db")));
    auto fill = db.transaction([](db::Session& s) {
        for (int n = 1; n <= kRows; ++n)
            s.customStatement(QStringLiteral("INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, "
                                             "sequence_number, invoice_number, shift_id, employee_id, total_amount, "
                                             "payment_method, created_at, table_id) VALUES ('tenant', ?1, 'pos-1', "
                                             "?2, 'POS-pos1-' || ?2, 'shift', 'emp', 40.0, 'cash', 1740000000 + ?2 * 60, NULL)"),
                              {QStringLiteral("event-%1").arg(n), qint64(n)});
    });
    QCoro::waitFor(std::move(fill));
    const auto query = db::select(db.localSaleEvents());
    if (!awaited) {
        // The read alone, inside the job: no hand-over of the rows.
        awaitEach(state, [&]() -> QCoro::Task<void> {
            const auto job = [query](db::Session& s) { return s.get(query).size(); };
            if (co_await db.run(job) != size_t(kRows))
                state.SkipWithError("not every row came back");
        });
        return;
    }
    awaitEach(state, [&]() -> QCoro::Task<void> {
        const std::vector<LocalSaleEvent> rows = co_await db.get(query);
        if (rows.size() != size_t(kRows))
            state.SkipWithError("not every row came back");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each commit on the disk waits for it, and its speed wanders: medians of
    // several repetitions compare better than one long run each.
    const auto repeated = [](benchmark::internal::Benchmark* b, int times) {
        b->Repetitions(times)->ReportAggregatesOnly(true)->UseRealTime();
    };
    // The one-processor runs count the processor time of every thread.
    const std::pair<Place, const char*> places[] = {
        {Place::RamOneProcessor, "ram_one_processor"}, {Place::Ram, "ram_every_processor"}, {Place::Disk, "disk"}};
    for (auto [place, suffix] : places) {
        const std::string bare = std::string("sale_transaction/bare_sqlite/") + suffix;
        const std::string layer = std::string("sale_transaction/query_layer/") + suffix;
        for (auto* b : {benchmark::RegisterBenchmark(bare.c_str(), bareApi, place),
                        benchmark::RegisterBenchmark(layer.c_str(), throughLayer, place)}) {
            repeated(b->MinTime(0.5), 5);
            if (place == Place::RamOneProcessor)
                b->MeasureProcessCPUTime();
        }
    }
    repeated(benchmark::RegisterBenchmark("worker_round_trip/empty_job", emptyJob), 5);
    for (auto [name, awaited] : {std::pair{"typed_select/50000_sale_events/awaited", true},
                                 {"typed_select/50000_sale_events/in_job", false}})
        repeated(benchmark::RegisterBenchmark(name, typedSelect, awaited)->Unit(benchmark::kMillisecond), 3);
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    using Clock = bench::RatioReporter::Clock;
    bool met = reporter.printRatio("query layer vs bare SQLite, 6-row sale transactions in memory, one processor",
                                   "sale_transaction/query_layer/ram_one_processor",
                                   "sale_transaction/bare_sqlite/ram_one_processor", 0.9, Clock::Processor);
    reporter.printRatio("  the same by the time on the clock", "sale_transaction/query_layer/ram_one_processor",
                        "sale_transaction/bare_sqlite/ram_one_processor");
    // The wake-up on another processor depends on the machine: shown, no goal.
    reporter.printRatio("query layer vs bare SQLite, 6-row sale transactions in memory, every processor",
                        "sale_transaction/query_layer/ram_every_processor",
                        "sale_transaction/bare_sqlite/ram_every_processor");
    // On the disk the wait for each commit dominates; shown beside, no goal.
    reporter.printRatio("query layer vs bare SQLite, 6-row sale transactions on the disk",
                        "sale_transaction/query_layer/disk", "sale_transaction/bare_sqlite/disk");
    met = reporter.printTime("one worker round trip", "worker_round_trip/empty_job", 20e-6) && met;
    std::printf("typed select of 50 000 sale events: %.1f ms awaited, %.1f ms of it in the job\n",
                reporter.secondsPerIteration("typed_select/50000_sale_events/awaited") * 1e3,
                reporter.secondsPerIteration("typed_select/50000_sale_events/in_job") * 1e3);
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
