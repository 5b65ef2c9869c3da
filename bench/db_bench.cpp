// One sale-shaped transaction (a sale event, four sale lines and a
// stock-cache upsert) written through the query layer, awaited from the
// event loop as the services do, against the same statements through the
// bare SQLite API on the same kind of file.

#include "database/app_database.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>

using namespace norvelle;

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

const QDateTime kNow = QDateTime::currentDateTime();

void throughLayer(benchmark::State& state)
{
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("layer.db")));
    qint64 sequence = 0;
    for (auto _ : state) {
        const QString event = newId();
        const qint64 n = ++sequence;
        auto task = db.transaction([&db, event, n](db::Session& s) {
            s.insert(LocalSaleEventsCompanion::insert(event, QStringLiteral("pos-1"), n, QStringLiteral("POS-pos1-%1").arg(n),
                                                      QStringLiteral("shift"), QStringLiteral("emp"), 40.0,
                                                      QStringLiteral("cash"), kNow));
            for (int i = 0; i < 4; ++i)
                s.insert(LocalSaleItemsCompanion::insert(newId(), event, QStringLiteral("p%1").arg(i), 1.0, 10.0, 10.0));
            s.upsert(LocalStockCacheCompanion{.productId = QStringLiteral("p0"), .quantity = -double(n), .lastUpdated = kNow});
        });
        QCoro::waitFor(std::move(task));
    }
}

// The cost of one hop to the worker and back, with no SQL.
void emptyJob(benchmark::State& state)
{
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("hop.db")));
    QCoro::waitFor(db.run([](db::Session&) { return 0; }));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(db.run([](db::Session&) { return 1; })));
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void bareApi(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        // Same schema, created the same way.
        AppDatabase schema(dir.filePath(QStringLiteral("bare.db")));
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    sqlite3* db = nullptr;
    check(sqlite3_open(dir.filePath(QStringLiteral("bare.db")).toUtf8().constData(), &db), db);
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each commit waits for the disk, whose speed wanders: medians of several
    // repetitions compare better than one long run each.
    for (auto [name, fn] : {std::pair{"sale_transaction/bare_sqlite", &bareApi}, {"sale_transaction/query_layer", &throughLayer}})
        benchmark::RegisterBenchmark(name, fn)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("worker_round_trip/empty_job", emptyJob)->UseRealTime();
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    reporter.printRatio("query layer vs bare SQLite (6-row sale transactions)", "sale_transaction/query_layer",
                        "sale_transaction/bare_sqlite", 0.9);
    return 0;
}
