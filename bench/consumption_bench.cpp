// The booking of sales into the stock ledger and the till's stock check, on
// a restaurant's long history: 1 000 000 sale lines (250 000 sales of 200
// products whose recipes take one to three of 2 000 materials, and of one
// popular product without a recipe yet, on 100 000 of the lines), every id
// as scattered as a till's, 3 % of the sales refunded or voided and given
// back, so about 2 000 000 consumption rows and as many movements. The
// file lives in memory, so the figures are the work's own cost.
//
// Goals (the program exits non-zero on a miss):
// - the stock check of a 10-line cart with nothing pending: 50 ms, and at
//   most twice the same check on a file with no history;
// - a booking run with nothing pending: 20 ms;
// - booking a backlog of new sales: at least 20 000 sale lines a second;
// - the cost of a 20-line recipe as the editor asks for it: 30 ms;
// - while the popular product's first recipe books its 100 000 earlier
//   lines in the background, with a sale and a stock check after another
//   meanwhile: the slowest check 1 s, and no write transaction of the
//   booking (nor of these checks) holds the file's write lock over 0.5 s.
// The first run after the program starts reads the whole history once, and
// so does the first stock check (it sums the ledger); their times are
// printed, without a goal.
// - the first stock check after a start, with the till's last sales not
//   booked yet and the sign-in's warm-up of the stock figures under way: 1 s.

#include "database/app_database.h"
#include "services/stock/restaurant_service.h"
#include "support/await_each.h"
#include "support/bare_sqlite.h"
#include "support/ratio_reporter.h"
#include "support/restaurant_history.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace norvelle;
using bench::BareInsert;
using bench::checkSqlite;
using bench::tillId;

namespace {

constexpr int kMaterials = 2'000;
constexpr int kProducts = 200;            // with a recipe
constexpr int kSales = 250'000;
constexpr int kLinesPerSale = 4;
constexpr int kPurchasesPerMaterial = 75;
constexpr int kDays = 730;
constexpr int kReversedPerHundred = 3;    // sales refunded or voided
constexpr int kBacklogSales = 10'000;     // 40 000 sale lines
constexpr int kCartLines = 10;
constexpr int kRecipeCostLines = 20;
constexpr double kWriteLockLimit = 0.5;   // seconds
constexpr double kCheckWhileBookingLimit = 1.0;
const QString kTenant = QStringLiteral("tenant-1");
const QDate kFirstDay(2024, 1, 1);

QByteArray materialAt(int m) { return tillId('m', m); }
QByteArray productAt(int p) { return tillId('p', p); }
QByteArray warehouseAt() { return tillId('w', 0); }
// The popular product whose first recipe is saved late.
QByteArray popularProduct() { return productAt(kProducts); }
// Its lines: the first of two sales in five.
bool popularLine(int sale, int line) { return line == 0 && sale % 5 < 2; }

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
    BareInsert material(db, "INSERT INTO local_rs_materials (beneficiary_id, id, name, base_unit, package_quantity, "
                            "package_price, average_cost, created_at, updated_at) "
                            "VALUES (?1, ?2, ?3, 'g', 1000.0, 4.0, 0.004, ?4, ?4)");
    BareInsert warehouse(db, "INSERT INTO local_rs_warehouses (beneficiary_id, id, name, is_default, created_at) "
                             "VALUES (?1, ?2, 'المخزن الرئيسي', 1, ?3)");
    BareInsert recipe(db, "INSERT INTO local_rs_recipes (beneficiary_id, id, product_id, version_number, name, "
                          "yield_quantity, yield_unit, is_active, effective_from, created_at) "
                          "VALUES (?1, ?2, ?3, 1, 'وصفة', 1.0, 'portion', 1, ?4, ?5)");
    BareInsert recipeLine(db, "INSERT INTO local_rs_recipe_items (id, recipe_id, material_id, quantity, unit, "
                              "waste_percent) VALUES (?1, ?2, ?3, ?4, 'g', 0.0)");
    BareInsert movement(db, "INSERT INTO local_rs_movements (beneficiary_id, id, material_id, warehouse_id, "
                            "movement_type, quantity, unit_cost, total_cost, reference_type, reference_id, "
                            "movement_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0.004, abs(?6) * 0.004, ?7, ?8, ?9)");
    BareInsert event(db, "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                         "invoice_number, shift_id, employee_id, total_amount, payment_method, status, "
                         "base_amount, created_at) VALUES (?1, ?2, 'pos-1', ?3, ?4, 'shift', 'e1', 10.0, "
                         "'cash', ?6, 10.0, ?5)");
    BareInsert item(db, "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, "
                        "line_total) VALUES (?1, ?2, ?3, 1.0, 2.5, 2.5)");
    BareInsert booked(db, "INSERT INTO local_rs_theoretical (id, beneficiary_id, sale_event_id, sale_item_id, "
                          "product_id, recipe_id, material_id, warehouse_id, quantity, unit_cost, total_cost, "
                          "consumed_at, reversed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0.004, ?9 * 0.004, "
                          "?10, ?11)");

    warehouse.text(1, tenant).text(2, warehouseAt()).integer(3, start).run();
    for (int m = 0; m < kMaterials; ++m)
        material.text(1, tenant).text(2, materialAt(m)).text(3, "مادة " + QByteArray::number(m)).integer(4, start).run();
    for (int p = 0; p < kProducts; ++p) {
        recipe.text(1, tenant).text(2, tillId('r', p)).text(3, productAt(p)).integer(4, chainStart).integer(5, start).run();
        for (int line = 0; line < recipeSize(p); ++line) {
            recipeLine.text(1, tillId('l', p * 10 + line)).text(2, tillId('r', p))
                .text(3, materialAt(recipeMaterial(p, line))).real(4, kRecipeQuantity).run();
        }
    }
    qint64 moves = 0;
    const qint64 span = qint64(kDays) * 86400;
    const int purchases = history ? kPurchasesPerMaterial : 1;
    for (int m = 0; m < kMaterials; ++m) {
        for (int k = 0; k < purchases; ++k) {
            movement.text(1, tenant).text(2, tillId('v', ++moves)).text(3, materialAt(m)).text(4, warehouseAt())
                .text(5, "PURCHASE").real(6, 100000.0).text(7, "purchase").text(8, tillId('u', m * 100 + k))
                .integer(9, start + span * k / purchases).run();
        }
    }
    if (!history)
        return;
    qint64 lines = 0;
    qint64 rows = 0;
    qint64 reversedSales = 0;
    for (int n = 0; n < kSales; ++n) {
        const qint64 at = start + span * n / kSales;
        const QByteArray eventId = tillId('e', n);
        const bool reversed = n % 100 < kReversedPerHundred;
        reversedSales += reversed;
        event.text(1, tenant).text(2, eventId).integer(3, n + 1).text(4, QByteArray::number(n + 1)).integer(5, at)
            .text(6, !reversed ? "completed" : n % 2 ? "refunded" : "voided").run();
        for (int j = 0; j < kLinesPerSale; ++j) {
            const QByteArray itemId = tillId('i', ++lines);
            if (popularLine(n, j)) {
                item.text(1, itemId).text(2, eventId).text(3, popularProduct()).run();
                continue;
            }
            const int p = int((n * 13 + j * 29) % kProducts);
            item.text(1, itemId).text(2, eventId).text(3, productAt(p)).run();
            for (int line = 0; line < recipeSize(p); ++line) {
                const QByteArray materialId = materialAt(recipeMaterial(p, line));
                booked.text(1, tillId('t', ++rows)).text(2, tenant).text(3, eventId).text(4, itemId)
                    .text(5, productAt(p)).text(6, tillId('r', p)).text(7, materialId).text(8, warehouseAt())
                    .real(9, kRecipeQuantity).integer(10, at).integer(11, reversed ? 1 : 0).run();
                movement.text(1, tenant).text(2, tillId('v', ++moves)).text(3, materialId).text(4, warehouseAt())
                    .text(5, "SALE_THEORETICAL").real(6, -kRecipeQuantity).text(7, "sale").text(8, eventId)
                    .integer(9, at).run();
                if (reversed) {
                    movement.text(1, tenant).text(2, tillId('v', ++moves)).text(3, materialId).text(4, warehouseAt())
                        .text(5, "RETURN").real(6, kRecipeQuantity).text(7, "sale_return").text(8, eventId)
                        .integer(9, at + 600).run();
                }
            }
        }
    }
    std::printf("history: %lld sale lines, %lld sales refunded or voided, %lld consumption rows, %lld movements\n",
                lines, reversedSales, rows, moves);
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

// The longest time the database's connection held the file's write lock
// (from a transaction's begin to its commit) while armed: what another
// program's write waited for at worst.
class WriteLockWatch {
public:
    explicit WriteLockWatch(AppDatabase& db) : m_db(db)
    {
        QCoro::waitFor(m_db.run([this](db::Session& s) {
            return sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_PROFILE, &onStatement, this);
        }));
    }
    ~WriteLockWatch()
    {
        QCoro::waitFor(m_db.run([](db::Session& s) { return sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); }));
    }
    WriteLockWatch(const WriteLockWatch&) = delete;
    WriteLockWatch& operator=(const WriteLockWatch&) = delete;

    void arm(bool armed) { m_armed = armed; }
    double longestSeconds() const { return double(m_longestNs.load()) / 1e9; }

private:
    static int onStatement(unsigned, void* self, void* statement, void*)
    {
        auto* watch = static_cast<WriteLockWatch*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const auto now = std::chrono::steady_clock::now();
        if (std::strncmp(sql, "BEGIN IMMEDIATE", 15) == 0) {
            watch->m_began = now;
        } else if (std::strncmp(sql, "COMMIT", 6) == 0 && watch->m_armed) {
            const qint64 held = std::chrono::duration_cast<std::chrono::nanoseconds>(now - watch->m_began).count();
            qint64 longest = watch->m_longestNs.load();
            while (held > longest && !watch->m_longestNs.compare_exchange_weak(longest, held)) {
            }
        }
        return 0;
    }

    AppDatabase& m_db;
    std::atomic<bool> m_armed = false;
    std::chrono::steady_clock::time_point m_began; // the worker's own
    std::atomic<qint64> m_longestNs = 0;
};

struct BookingFixture {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-booking-bench-XXXXXX")};
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<AppDatabase> historyDb;
    std::shared_ptr<AppDatabase> emptyDb;
    std::shared_ptr<RestaurantService> history;
    std::shared_ptr<RestaurantService> empty;
    std::unique_ptr<WriteLockWatch> writeLock;
    qint64 backlogSales = 0;
    qint64 tillSales = 0;

    BookingFixture()
    {
        historyDb = std::make_shared<AppDatabase>(restaurantFile(dir, true));
        emptyDb = std::make_shared<AppDatabase>(restaurantFile(dir, false));
        prefs->setString(QStringLiteral("rs_costing_method"), RestaurantService::costingFifo);
        history = std::make_shared<RestaurantService>(historyDb, prefs, kTenant);
        empty = std::make_shared<RestaurantService>(emptyDb, prefs, kTenant);
        writeLock = std::make_unique<WriteLockWatch>(*historyDb);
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

// New sales as a till writes them: `sales` sales of `lines` lines each.
QCoro::Task<void> writeSales(AppDatabase& db, char kind, qint64 first, qint64 sales, int lines)
{
    auto writing = db.transaction([kind, first, sales, lines](db::Session& s) {
        const qint64 at = QDateTime::currentSecsSinceEpoch();
        const QString eventSql = QStringLiteral(
            "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
            "invoice_number, shift_id, employee_id, total_amount, payment_method, created_at) "
            "VALUES (?, ?, 'pos-2', ?, ?, 'shift', 'e1', 10.0, 'cash', ?)");
        const QString itemSql = QStringLiteral(
            "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
            "VALUES (?, ?, ?, 1.0, 2.5, 2.5)");
        for (qint64 n = first; n < first + sales; ++n) {
            const QString eventId = QString::fromLatin1(tillId(kind, n));
            s.connection().execute(eventSql, {kTenant, eventId, 1'000'000 + n, QString::number(n), at});
            for (int j = 0; j < lines; ++j) {
                s.connection().execute(itemSql, {QString::fromLatin1(tillId(char(kind + 1), n * kLinesPerSale + j)),
                                                 eventId, QString::fromLatin1(productAt(int((n + j * 29) % kProducts)))});
            }
        }
    });
    co_await std::move(writing);
}

// A backlog of 40 000 sale lines written since the last run, then booked.
void backlog(benchmark::State& state)
{
    const auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            const qint64 first = g_booking->backlogSales;
            g_booking->backlogSales += kBacklogSales;
            co_await writeSales(*g_booking->historyDb, 'E', first, kBacklogSales, kLinesPerSale);
            QElapsedTimer timer;
            timer.start();
            g_booking->writeLock->arm(true);
            co_await g_booking->history->syncSales();
            g_booking->writeLock->arm(false);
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
            const QString eventId = QString::fromLatin1(tillId('F', n));
            s.connection().execute(QStringLiteral("INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, "
                                                  "sequence_number, invoice_number, shift_id, employee_id, total_amount, "
                                                  "payment_method, created_at) VALUES (?, ?, 'pos-3', ?, ?, 'shift', "
                                                  "'e1', 10.0, 'cash', ?)"),
                                   {kTenant, eventId, n + 1, QStringLiteral("F%1").arg(n), at});
            for (int j = 0; j < kLinesPerSale; ++j) {
                s.connection().execute(QStringLiteral("INSERT INTO local_sale_items (id, sale_event_id, product_id, "
                                                      "quantity, unit_price, line_total) VALUES (?, ?, ?, 1.0, 2.5, 2.5)"),
                                       {QString::fromLatin1(tillId('G', n * kLinesPerSale + j)), eventId,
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

// What the till met while the popular product's first recipe booked its
// earlier sales.
struct BacklogFigures {
    bool ok = false;
    qint64 lines = 0;
    double seconds = 0.0;
    int checks = 0;
    double slowestCheck = 0.0;
    double medianCheck = 0.0;
};

// Saves the popular product's first recipe, then, until its earlier sales
// are booked, writes a one-line sale and checks a cart, one after another.
QCoro::Task<BacklogFigures> bookFirstRecipeBacklog()
{
    BookingFixture& f = *g_booking;
    BacklogFigures figures;
    bool ended = false;
    QObject watching; // the connection ends here
    QObject::connect(f.history->consumptionProgress().get(), &RsConsumptionProgress::finished, &watching,
                     [&](bool ok, const QString&) {
                         ended = true;
                         figures.ok = ok;
                     });
    std::vector<double> checks;
    QElapsedTimer booking;
    booking.start();
    f.writeLock->arm(true);
    std::vector<RsRecipeLineInput> lines; // g++ 12 cannot keep an initializer list across an await
    lines.push_back({QString::fromLatin1(materialAt(1)), 5.0, QStringLiteral("g"), 0.0});
    lines.push_back({QString::fromLatin1(materialAt(2)), 7.0, QStringLiteral("g"), 0.0});
    auto saving = f.history->saveRecipe(std::move(lines), QStringLiteral("الأكثر طلباً"),
                                        QString::fromLatin1(popularProduct()), std::nullopt, 1.0);
    co_await std::move(saving);
    while (!ended) {
        co_await writeSales(*f.historyDb, 'N', f.tillSales++, 1, 1);
        QElapsedTimer check;
        check.start();
        co_await f.history->shortagesForCart(cartAt(int(f.tillSales)));
        checks.push_back(double(check.nsecsElapsed()) / 1e9);
    }
    co_await f.history->syncSales();
    f.writeLock->arm(false);
    figures.seconds = double(booking.nsecsElapsed()) / 1e9;
    auto counting = f.historyDb->customSelect(
        QStringLiteral("SELECT count(*) AS booked FROM local_rs_theoretical WHERE product_id = ?"),
        {QString::fromLatin1(popularProduct())});
    const auto counted = co_await std::move(counting);
    figures.lines = counted.empty() ? 0 : counted.front().integer(QStringLiteral("booked")).value_or(0) / 2; // two materials a line
    figures.checks = int(checks.size());
    if (!checks.empty()) {
        std::sort(checks.begin(), checks.end());
        figures.slowestCheck = checks.back();
        figures.medianCheck = checks[checks.size() / 2];
    }
    co_return figures;
}

bool printGoal(const char* label, double seconds, double limitSeconds)
{
    const bool met = seconds <= limitSeconds;
    std::printf("%s: %.1f ms (target <= %.0f ms: %s)\n", label, seconds * 1e3, limitSeconds * 1e3, met ? "met" : "NOT met");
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
    bool met = firstCheckMet && reporter.everyRunCompleted();
    met = reporter.printTime("stock check of a 10-line cart, nothing pending", "cart_check_history", 0.050) && met;
    met = reporter.printSlowdown("the same check against one without history", "cart_check_history",
                                 "cart_check_empty", 2.0) && met;
    met = reporter.printTime("booking run with nothing pending", "sync_nothing_pending", 0.020) && met;
    met = reporter.printTime("cost of a 20-line recipe (FIFO)", "recipe_cost", 0.030) && met;
    // 40 000 lines per run at 20 000 a second: two seconds at most.
    met = reporter.printTime("booking a backlog of 40 000 sale lines", "sync_backlog",
                             double(kBacklogSales * kLinesPerSale) / 20'000.0) && met;

    const BacklogFigures backlog = QCoro::waitFor(bookFirstRecipeBacklog());
    std::printf("a first recipe's backlog: %lld earlier sale lines booked in %.1f s (%.0f a second), %s\n",
                backlog.lines, backlog.seconds, double(backlog.lines) / backlog.seconds,
                backlog.ok ? "completed" : "FAILED");
    met = backlog.ok && met;
    std::printf("stock checks meanwhile, each after a sale: %d, median %.1f ms\n", backlog.checks,
                backlog.medianCheck * 1e3);
    met = printGoal("slowest stock check while the backlog books", backlog.slowestCheck, kCheckWhileBookingLimit) && met;
    met = printGoal("longest write transaction while booking", fixture.writeLock->longestSeconds(), kWriteLockLimit) && met;
    if (!met)
        std::printf("FAIL: the booking of sales or the stock check missed its goal\n");
    return met ? 0 : 1;
}
