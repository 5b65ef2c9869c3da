// The booking of sales into the stock ledger and the till's stock check, on
// a restaurant's long history: 1 000 000 sale lines already booked (250 000
// sales of 200 products whose recipes take one to three of 2 000
// materials), so 2 000 000 consumption rows and as many movements, plus
// 100 000 purchases. The file lives in memory, so the figures are the
// work's own cost.
//
// Goals (the program exits non-zero on a miss):
// - the stock check of a 10-line cart with nothing pending: 50 ms, and at
//   most twice the same check on a file with no history;
// - a booking run with nothing pending: 20 ms;
// - booking a backlog: at least 20 000 sale lines a second;
// - the cost of a 20-line recipe as the editor asks for it: 30 ms.
// The first run after the program starts reads the whole history once, and
// so does the first stock check (it sums the ledger); their times are
// printed, without a goal.
// - the first stock check after a start, with the till's last sales not
//   booked yet and the sign-in's warm-up of the stock figures under way: 1 s.

#include "database/app_database.h"
#include "services/stock/restaurant_service.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace norvelle;

namespace {

constexpr int kMaterials = 2'000;
constexpr int kProducts = 200;
constexpr int kSales = 250'000;
constexpr int kLinesPerSale = 4;
constexpr int kPurchasesPerMaterial = 50;
constexpr int kDays = 730;
constexpr int kBacklogSales = 10'000; // 40 000 sale lines
constexpr int kCartLines = 10;
constexpr int kRecipeCostLines = 20;
const QString kTenant = QStringLiteral("tenant-1");
const QDate kFirstDay(2024, 1, 1);

void checkSqlite(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Binds and steps one prepared statement, then resets it.
struct BookingBareInsert {
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;

    BookingBareInsert(sqlite3* connection, const char* sql) : db(connection)
    {
        checkSqlite(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    }
    ~BookingBareInsert() { sqlite3_finalize(statement); }
    BookingBareInsert& text(int i, const QByteArray& v)
    {
        sqlite3_bind_text(statement, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    BookingBareInsert& integer(int i, qint64 v)
    {
        sqlite3_bind_int64(statement, i, v);
        return *this;
    }
    BookingBareInsert& real(int i, double v)
    {
        sqlite3_bind_double(statement, i, v);
        return *this;
    }
    void run()
    {
        checkSqlite(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
};

// Ids shaped like the version 4 UUIDs the system gives its rows.
QByteArray bookingId(char kind, qint64 n)
{
    return QByteArray::number(n).rightJustified(10, '0') + "-" + kind + "b7e-4a3f-9c2e-00000000001";
}

QByteArray materialAt(int m) { return bookingId('m', m); }
QByteArray productAt(int p) { return bookingId('p', p); }
QByteArray warehouseAt() { return bookingId('w', 0); }

// The materials a product's recipe takes: one to three, spread over all.
int recipeSize(int p) { return 1 + p % 3; }
int recipeMaterial(int p, int line) { return (p * 7 + line * 601) % kMaterials; }
constexpr double kRecipeQuantity = 10.0;

// Materials, the default warehouse, the recipes and, with `history`, the
// purchases, the sales and their booking, as the sync would have written it.
void writeRestaurant(sqlite3* db, bool history)
{
    const QByteArray tenant = kTenant.toUtf8();
    const qint64 start = kFirstDay.startOfDay().toSecsSinceEpoch();
    const qint64 chainStart = QDate(2000, 1, 1).startOfDay().toSecsSinceEpoch();
    BookingBareInsert material(db, "INSERT INTO local_rs_materials (beneficiary_id, id, name, base_unit, package_quantity, "
                                   "package_price, average_cost, created_at, updated_at) "
                                   "VALUES (?1, ?2, ?3, 'g', 1000.0, 4.0, 0.004, ?4, ?4)");
    BookingBareInsert warehouse(db, "INSERT INTO local_rs_warehouses (beneficiary_id, id, name, is_default, created_at) "
                                    "VALUES (?1, ?2, 'المخزن الرئيسي', 1, ?3)");
    BookingBareInsert recipe(db, "INSERT INTO local_rs_recipes (beneficiary_id, id, product_id, version_number, name, "
                                 "yield_quantity, yield_unit, is_active, effective_from, created_at) "
                                 "VALUES (?1, ?2, ?3, 1, 'وصفة', 1.0, 'portion', 1, ?4, ?5)");
    BookingBareInsert recipeLine(db, "INSERT INTO local_rs_recipe_items (id, recipe_id, material_id, quantity, unit, "
                                     "waste_percent) VALUES (?1, ?2, ?3, ?4, 'g', 0.0)");
    BookingBareInsert movement(db, "INSERT INTO local_rs_movements (beneficiary_id, id, material_id, warehouse_id, "
                                   "movement_type, quantity, unit_cost, total_cost, reference_type, reference_id, "
                                   "movement_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0.004, abs(?6) * 0.004, ?7, ?8, ?9)");
    BookingBareInsert event(db, "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                                "invoice_number, shift_id, employee_id, total_amount, payment_method, status, "
                                "base_amount, created_at) VALUES (?1, ?2, 'pos-1', ?3, ?4, 'shift', 'e1', 10.0, "
                                "'cash', 'completed', 10.0, ?5)");
    BookingBareInsert item(db, "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, "
                               "line_total) VALUES (?1, ?2, ?3, 1.0, 2.5, 2.5)");
    BookingBareInsert booked(db, "INSERT INTO local_rs_theoretical (id, beneficiary_id, sale_event_id, sale_item_id, "
                                 "product_id, recipe_id, material_id, warehouse_id, quantity, unit_cost, total_cost, "
                                 "consumed_at, reversed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0.004, ?9 * 0.004, "
                                 "?10, 0)");

    warehouse.text(1, tenant).text(2, warehouseAt()).integer(3, start).run();
    for (int m = 0; m < kMaterials; ++m)
        material.text(1, tenant).text(2, materialAt(m)).text(3, "مادة " + QByteArray::number(m)).integer(4, start).run();
    for (int p = 0; p < kProducts; ++p) {
        recipe.text(1, tenant).text(2, bookingId('r', p)).text(3, productAt(p)).integer(4, chainStart).integer(5, start).run();
        for (int line = 0; line < recipeSize(p); ++line) {
            recipeLine.text(1, bookingId('l', p * 10 + line)).text(2, bookingId('r', p))
                .text(3, materialAt(recipeMaterial(p, line))).real(4, kRecipeQuantity).run();
        }
    }
    qint64 moves = 0;
    const qint64 span = qint64(kDays) * 86400;
    const int purchases = history ? kPurchasesPerMaterial : 1;
    for (int m = 0; m < kMaterials; ++m) {
        for (int k = 0; k < purchases; ++k) {
            movement.text(1, tenant).text(2, bookingId('v', ++moves)).text(3, materialAt(m)).text(4, warehouseAt())
                .text(5, "PURCHASE").real(6, 100000.0).text(7, "purchase").text(8, bookingId('u', m * 100 + k))
                .integer(9, start + span * k / purchases).run();
        }
    }
    if (!history)
        return;
    qint64 lines = 0;
    qint64 rows = 0;
    for (int n = 0; n < kSales; ++n) {
        const qint64 at = start + span * n / kSales;
        const QByteArray eventId = bookingId('e', n);
        event.text(1, tenant).text(2, eventId).integer(3, n + 1).text(4, QByteArray::number(n + 1)).integer(5, at).run();
        for (int j = 0; j < kLinesPerSale; ++j) {
            const int p = int((n * 13 + j * 29) % kProducts);
            const QByteArray itemId = bookingId('i', ++lines);
            item.text(1, itemId).text(2, eventId).text(3, productAt(p)).run();
            for (int line = 0; line < recipeSize(p); ++line) {
                const QByteArray materialId = materialAt(recipeMaterial(p, line));
                booked.text(1, bookingId('t', ++rows)).text(2, tenant).text(3, eventId).text(4, itemId)
                    .text(5, productAt(p)).text(6, bookingId('r', p)).text(7, materialId).text(8, warehouseAt())
                    .real(9, kRecipeQuantity).integer(10, at).run();
                movement.text(1, tenant).text(2, bookingId('v', ++moves)).text(3, materialId).text(4, warehouseAt())
                    .text(5, "SALE_THEORETICAL").real(6, -kRecipeQuantity).text(7, "sale").text(8, eventId)
                    .integer(9, at).run();
            }
        }
    }
    std::printf("history: %lld sale lines booked, %lld consumption rows, %lld movements\n", lines, rows, moves);
}

// The schema as the database creates it (with its indexes), then the rows in
// one bare transaction.
QString restaurantFile(const QTemporaryDir& dir, bool history)
{
    const QString path = dir.filePath(history ? QStringLiteral("history.db") : QStringLiteral("empty.db"));
    {
        AppDatabase schema(path);
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    sqlite3* db = nullptr;
    checkSqlite(sqlite3_open(path.toUtf8().constData(), &db), db);
    checkSqlite(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db);
    writeRestaurant(db, history);
    checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return path;
}

struct BookingFixture {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-booking-bench-XXXXXX")};
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<AppDatabase> historyDb;
    std::shared_ptr<AppDatabase> emptyDb;
    std::shared_ptr<RestaurantService> history;
    std::shared_ptr<RestaurantService> empty;
    qint64 backlogSales = 0;

    BookingFixture()
    {
        historyDb = std::make_shared<AppDatabase>(restaurantFile(dir, true));
        emptyDb = std::make_shared<AppDatabase>(restaurantFile(dir, false));
        prefs->setString(QStringLiteral("rs_costing_method"), RestaurantService::costingFifo);
        history = std::make_shared<RestaurantService>(historyDb, prefs, kTenant);
        empty = std::make_shared<RestaurantService>(emptyDb, prefs, kTenant);
    }
};
BookingFixture* g_booking = nullptr;

void failUnless(benchmark::State& state, bool holds, const char* what)
{
    if (!holds)
        state.SkipWithError(what);
}

// A cart of 10 products with three-material recipes, a different one each time.
std::vector<CartStockLine> cartAt(int n)
{
    std::vector<CartStockLine> cart;
    for (int i = 0; i < kCartLines; ++i)
        cart.push_back({QString::fromLatin1(productAt(((n * 11 + i * 3) % (kProducts / 3)) * 3 + 2)), 2.0});
    return cart;
}

void cartCheck(benchmark::State& state, bool withHistory)
{
    int n = 0;
    const auto& service = withHistory ? g_booking->history : g_booking->empty;
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const QStringList shortages = co_await service->shortagesForCart(cartAt(n++));
        failUnless(state, shortages.isEmpty(), "a material is short");
    });
}

void nothingPending(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> { co_await g_booking->history->syncSales(); });
}

// A backlog of 40 000 sale lines written since the last run, then booked.
void backlog(benchmark::State& state)
{
    AppDatabase& db = *g_booking->historyDb;
    const auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            const qint64 first = g_booking->backlogSales;
            g_booking->backlogSales += kBacklogSales;
            auto writing = db.transaction([first](db::Session& s) {
                const qint64 at = QDateTime::currentSecsSinceEpoch();
                const QString eventSql = QStringLiteral(
                    "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                    "invoice_number, shift_id, employee_id, total_amount, payment_method, created_at) "
                    "VALUES (?, ?, 'pos-2', ?, ?, 'shift', 'e1', 10.0, 'cash', ?)");
                const QString itemSql = QStringLiteral(
                    "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
                    "VALUES (?, ?, ?, 1.0, 2.5, 2.5)");
                for (qint64 n = first; n < first + kBacklogSales; ++n) {
                    const QString eventId = QString::fromLatin1(bookingId('E', n));
                    s.connection().execute(eventSql, {kTenant, eventId, n + 1, QString::number(n), at});
                    for (int j = 0; j < kLinesPerSale; ++j) {
                        s.connection().execute(itemSql, {QString::fromLatin1(bookingId('I', n * kLinesPerSale + j)),
                                                         eventId,
                                                         QString::fromLatin1(productAt(int((n + j * 29) % kProducts)))});
                    }
                }
            });
            co_await std::move(writing);
            QElapsedTimer timer;
            timer.start();
            co_await g_booking->history->syncSales();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        }
    };
    QCoro::waitFor(run());
    state.SetItemsProcessed(state.iterations() * kBacklogSales * kLinesPerSale);
}

void recipeCost(benchmark::State& state)
{
    int n = 0;
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        std::vector<RsRecipeLineInput> lines;
        for (int i = 0; i < kRecipeCostLines; ++i)
            lines.push_back({QString::fromLatin1(materialAt((n * 97 + i * 89) % kMaterials)), 10.0 + n % 5, u"g"_qs, 5.0});
        ++n;
        const RsRecipeCost cost = co_await g_booking->history->computeRecipeCost(lines, 2.0);
        failUnless(state, cost.missing.isEmpty() && cost.total > 0.0, "a material has no cost");
    });
}

// A start of the till: the file opened again with 20 of its last sales not
// booked, the warm-up of the stock figures started as sign-in starts it,
// then at once the first stock check of a cart; by each costing method.
bool firstCheckAfterStart(const QString& costingMethod, qint64 firstSale)
{
    constexpr int kUnbookedSales = 20;
    auto writing = g_booking->historyDb->transaction([firstSale](db::Session& s) {
        const qint64 at = QDateTime::currentSecsSinceEpoch();
        for (qint64 n = firstSale; n < firstSale + kUnbookedSales; ++n) {
            const QString eventId = QString::fromLatin1(bookingId('F', n));
            s.connection().execute(QStringLiteral("INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, "
                                                  "sequence_number, invoice_number, shift_id, employee_id, total_amount, "
                                                  "payment_method, created_at) VALUES (?, ?, 'pos-3', ?, ?, 'shift', "
                                                  "'e1', 10.0, 'cash', ?)"),
                                   {kTenant, eventId, n + 1, QStringLiteral("F%1").arg(n), at});
            for (int j = 0; j < kLinesPerSale; ++j) {
                s.connection().execute(QStringLiteral("INSERT INTO local_sale_items (id, sale_event_id, product_id, "
                                                      "quantity, unit_price, line_total) VALUES (?, ?, ?, 1.0, 2.5, 2.5)"),
                                       {QString::fromLatin1(bookingId('G', n * kLinesPerSale + j)), eventId,
                                        QString::fromLatin1(productAt(int((n * 7 + j) % kProducts)))});
            }
        }
    });
    QCoro::waitFor(std::move(writing));

    QElapsedTimer timer;
    timer.start();
    const auto db = std::make_shared<AppDatabase>(g_booking->dir.filePath(QStringLiteral("history.db")));
    const auto prefs = PreferencesStore::inMemory();
    prefs->setString(QStringLiteral("rs_costing_method"), costingMethod);
    const auto service = std::make_shared<RestaurantService>(db, prefs, kTenant);
    auto warming = service->warmUp();
    const QStringList shortages = QCoro::waitFor(service->shortagesForCart(cartAt(5)));
    const double first = double(timer.nsecsElapsed()) / 1e6;
    QCoro::waitFor(std::move(warming));
    const double warmed = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QCoro::waitFor(service->shortagesForCart(cartAt(6)));
    const double next = double(timer.nsecsElapsed()) / 1e6;
    db->close();

    const bool met = shortages.isEmpty() && first <= 1000.0;
    std::printf("first stock check after a start (%s), %d sales to book, warm-up under way: %.0f ms (goal 1000 ms)%s\n",
                qPrintable(costingMethod), kUnbookedSales, first, shortages.isEmpty() ? "" : " - a material is short");
    std::printf("  warm-up of the stock figures done after: %.0f ms; the next check: %.1f ms\n", warmed, next);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BookingFixture fixture;
    g_booking = &fixture;
    {
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(fixture.history->syncSales());
        std::printf("first run after the start over the booked history: %.0f ms\n", double(timer.elapsed()));
        QCoro::waitFor(fixture.empty->syncSales());
        // Stock on hand and FIFO consumption are running sums kept with the
        // connection: the first read after the start sums the whole ledger.
        timer.restart();
        QCoro::waitFor(fixture.history->shortagesForCart(cartAt(0)));
        std::printf("first stock check after the start, which sums the ledger once: %.0f ms\n", double(timer.elapsed()));
    }
    bool firstCheckMet = firstCheckAfterStart(RestaurantService::costingWeightedAverage, 0);
    firstCheckMet = firstCheckAfterStart(RestaurantService::costingFifo, 1000) && firstCheckMet;
    // The till the benchmarks below use signed in too: its figures are summed.
    QCoro::waitFor(fixture.history->warmUp());

    const auto repeated = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    };
    repeated(benchmark::RegisterBenchmark("cart_check_history", cartCheck, true));
    repeated(benchmark::RegisterBenchmark("cart_check_empty", cartCheck, false));
    repeated(benchmark::RegisterBenchmark("sync_nothing_pending", nothingPending));
    repeated(benchmark::RegisterBenchmark("recipe_cost", recipeCost));
    benchmark::RegisterBenchmark("sync_backlog", backlog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bool met = firstCheckMet;
    met = reporter.printTime("stock check of a 10-line cart, nothing pending", "cart_check_history", 0.050) && met;
    met = reporter.printSlowdown("the same check against one without history", "cart_check_history",
                                 "cart_check_empty", 2.0) && met;
    met = reporter.printTime("booking run with nothing pending", "sync_nothing_pending", 0.020) && met;
    met = reporter.printTime("cost of a 20-line recipe (FIFO)", "recipe_cost", 0.030) && met;
    // 40 000 lines per run at 20 000 a second: two seconds at most.
    met = reporter.printTime("booking a backlog of 40 000 sale lines", "sync_backlog",
                             double(kBacklogSales * kLinesPerSale) / 20'000.0) && met;
    if (!met)
        std::printf("FAIL: the booking of sales or the stock check missed its goal\n");
    return met ? 0 : 1;
}
