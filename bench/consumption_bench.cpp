// The booking of sales into the stock ledger and the till's stock check, on
// a restaurant's long history: 1 000 000 sale lines (250 000 sales of 200
// products whose recipes take one to three of 2 000 materials and a staple
// that every recipe takes, and of one popular product without a recipe
// yet, on 100 000 of the lines), every id as scattered as a till's, 3 % of
// the sales refunded or voided and given back, plus 100 000 lines of a
// second popular product, so about 3 000 000 consumption rows and as many
// movements, 1 000 000 of them the staple's. The file lives in a folder on a
// disk, as the program's own file does, where every commit waits for the
// disk (bench::diskFolder says which folder), and the booking runs as the
// program runs it: in the background, beside a till and a manager.
//
// Each wait is timed from the call to its answer, whatever it waits for.
// Goals (the program exits non-zero on a miss), by each costing method:
// - the first check after a start, with the till's last sales not booked
//   yet and the sign-in's warm-up of the stock figures under way: 1 s;
// - a steady check after a 10-line sale: 50 ms (median; the slowest shown);
// - a check after another program's sale on the same file: 100 ms (median);
// - a popular product's first recipe books its 100 000 earlier lines in the
//   background within 30 s, while a till checks a cart and writes its sale
//   every second: the slowest check 300 ms; a purchase of the staple saved
//   meanwhile, and its void, 1 s each;
// - no write transaction of the booking, or of a void of a purchase of five
//   staples, holds the file's write lock over 0.3 s, commit included.
// Also: a booking run with nothing pending 20 ms; the cost of a 20-line
// recipe 30 ms; a backlog of 40 000 new sale lines, booked while nobody
// else waits, 15 s.

#include "database/app_database.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_operation_records.h"
#include "support/await_each.h"
#include "support/bare_sqlite.h"
#include "support/ratio_reporter.h"
#include "support/restaurant_history.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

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
constexpr qint64 kStapleMovements = 1'000'000;
constexpr qint64 kSecondPopularLines = 100'000;
constexpr double kWriteLockLimit = 0.3;   // seconds
constexpr double kFirstCheckLimit = 1.0;
constexpr double kSteadyCheckLimit = 0.050;
constexpr double kCheckAfterOtherLimit = 0.100;
constexpr double kCheckWhileBookingLimit = 0.300;
// A sale rung in the seconds after a backlog ends, its check and its writing.
constexpr double kSaleAfterBacklogLimit = 0.300;
constexpr int kSalesAfterBacklog = 10;
constexpr auto kAfterBacklogPause = std::chrono::seconds(3);
// A popular product's first recipe books its 100 000 earlier lines within
// this, while a till works beside it; a purchase or a void saved meanwhile
// answers within a second.
constexpr double kFirstRecipeBacklogLimit = 30.0;
constexpr double kManagerLimit = 1.0;
// A busy till: the payment taken this long after the cart's check, the
// next cart checked this long after the sale.
constexpr auto kPayingTime = std::chrono::milliseconds(400);
constexpr auto kNextCartTime = std::chrono::milliseconds(600);
// A backlog of 40 000 lines took 10.2 s on this history while each step
// held the write lock up to a second; short steps and the room left to
// other writers may cost up to half as much again, no more.
constexpr double kBacklogLimit = 15.0;
const QString kTenant = QStringLiteral("tenant-1");
const QDate kFirstDay(2024, 1, 1);

QByteArray materialAt(int m) { return tillId('m', m); }
QByteArray productAt(int p) { return tillId('p', p); }
QByteArray warehouseAt() { return tillId('w', 0); }
// The material every recipe takes.
QByteArray stapleMaterial() { return materialAt(kMaterials); }
constexpr double kStapleQuantity = 5.0;
// The popular products whose first recipes are saved late, one for each
// costing method.
QByteArray popularProduct() { return productAt(kProducts); }
QByteArray secondPopularProduct() { return productAt(kProducts + 1); }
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
    for (int m = 0; m <= kMaterials; ++m)
        material.text(1, tenant).text(2, materialAt(m)).text(3, "مادة " + QByteArray::number(m)).integer(4, start).run();
    for (int p = 0; p < kProducts; ++p) {
        recipe.text(1, tenant).text(2, tillId('r', p)).text(3, productAt(p)).integer(4, chainStart).integer(5, start).run();
        for (int line = 0; line < recipeSize(p); ++line) {
            recipeLine.text(1, tillId('l', p * 10 + line)).text(2, tillId('r', p))
                .text(3, materialAt(recipeMaterial(p, line))).real(4, kRecipeQuantity).run();
        }
        recipeLine.text(1, tillId('l', p * 10 + 9)).text(2, tillId('r', p)).text(3, stapleMaterial())
            .real(4, kStapleQuantity).run();
    }
    qint64 moves = 0;
    const qint64 span = qint64(kDays) * 86400;
    const int purchases = history ? kPurchasesPerMaterial : 1;
    for (int m = 0; m <= kMaterials; ++m) {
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
    qint64 stapleMoves = 0;
    // What a sale line of a product with a recipe takes: its materials and the staple.
    const auto takes = [](int p) {
        std::vector<std::pair<QByteArray, double>> out;
        for (int line = 0; line < recipeSize(p); ++line)
            out.emplace_back(materialAt(recipeMaterial(p, line)), kRecipeQuantity);
        out.emplace_back(stapleMaterial(), kStapleQuantity);
        return out;
    };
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
            for (const auto& [materialId, quantity] : takes(p)) {
                const bool staple = materialId == stapleMaterial();
                booked.text(1, tillId('t', ++rows)).text(2, tenant).text(3, eventId).text(4, itemId)
                    .text(5, productAt(p)).text(6, tillId('r', p)).text(7, materialId).text(8, warehouseAt())
                    .real(9, quantity).integer(10, at).integer(11, reversed ? 1 : 0).run();
                movement.text(1, tenant).text(2, tillId('v', ++moves)).text(3, materialId).text(4, warehouseAt())
                    .text(5, "SALE_THEORETICAL").real(6, -quantity).text(7, "sale").text(8, eventId)
                    .integer(9, at).run();
                stapleMoves += staple;
                if (reversed) {
                    movement.text(1, tenant).text(2, tillId('v', ++moves)).text(3, materialId).text(4, warehouseAt())
                        .text(5, "RETURN").real(6, quantity).text(7, "sale_return").text(8, eventId)
                        .integer(9, at + 600).run();
                    stapleMoves += staple;
                }
            }
        }
    }
    // The second popular product's lines, in sales of their own.
    for (qint64 n = 0; n < kSecondPopularLines / kLinesPerSale; ++n) {
        const qint64 at = start + span * n / (kSecondPopularLines / kLinesPerSale);
        const QByteArray eventId = tillId('q', n);
        event.text(1, tenant).text(2, eventId).integer(3, kSales + n + 1).text(4, "Q" + QByteArray::number(n))
            .integer(5, at).text(6, "completed").run();
        for (int j = 0; j < kLinesPerSale; ++j) {
            item.text(1, tillId('k', ++lines)).text(2, eventId).text(3, secondPopularProduct()).run();
        }
    }
    // The staple's use in the sales of the dishes made to order, up to its
    // million movements.
    const qint64 extra = std::max<qint64>(0, kStapleMovements - stapleMoves);
    for (qint64 n = 0; n < extra; ++n) {
        movement.text(1, tenant).text(2, tillId('v', ++moves)).text(3, stapleMaterial()).text(4, warehouseAt())
            .text(5, "SALE_THEORETICAL").real(6, -0.5).text(7, "sale").text(8, tillId('x', n))
            .integer(9, start + span * n / extra).run();
    }
    stapleMoves += extra;
    std::printf("history: %lld sale lines, %lld sales refunded or voided, %lld consumption rows, %lld movements, "
                "%lld of them the staple's\n",
                lines, reversedSales, rows, moves, stapleMoves);
}

// The file as a shop's own is when its till starts: on the disk, not
// gigabytes of the machine's writes still pending, which the first timed
// commits and reads would wait behind.
void flushToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The schema as the database creates it (with its indexes), then the rows in
// one bare transaction.
// With NORVELLE_BENCH_HISTORY naming a file, the history is written there
// once and copied from it on later runs: writing it takes minutes.
QString restaurantFile(const QTemporaryDir& dir, bool history)
{
    const QString path = dir.filePath(history ? QStringLiteral("history.db") : QStringLiteral("empty.db"));
    const QString kept = history ? qEnvironmentVariable("NORVELLE_BENCH_HISTORY") : QString();
    if (!kept.isEmpty() && QFile::exists(kept)) {
        QFile::copy(kept, path);
        flushToDisk(path);
        std::printf("history: copied from %s\n", qPrintable(kept));
        return path;
    }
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
    if (!kept.isEmpty())
        QFile::copy(path, kept);
    flushToDisk(path);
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
    void reset() { m_longestNs = 0; }

private:
    static int onStatement(unsigned, void* self, void* statement, void*)
    {
        auto* watch = static_cast<WriteLockWatch*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const auto now = std::chrono::steady_clock::now();
        // A read's transaction ends with a commit too: only a write's counts.
        if (std::strncmp(sql, "BEGIN", 5) == 0) {
            watch->m_began = now;
            watch->m_writing = std::strncmp(sql, "BEGIN IMMEDIATE", 15) == 0;
        } else if (std::strncmp(sql, "COMMIT", 6) == 0 && watch->m_writing && watch->m_armed) {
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
    bool m_writing = false;                        // and whether the transaction took the lock
    std::atomic<qint64> m_longestNs = 0;
};

struct BookingFixture {
    QTemporaryDir dir{QString::fromStdString(bench::diskFolder()) + QStringLiteral("/norvelle-booking-bench-XXXXXX")};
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
        if (!dir.isValid()) {
            std::fprintf(stderr, "no folder for the files could be made: %s\n", qPrintable(dir.errorString()));
            std::exit(2);
        }
        historyDb = std::make_shared<AppDatabase>(restaurantFile(dir, true));
        emptyDb = std::make_shared<AppDatabase>(restaurantFile(dir, false));
        prefs->setString(QStringLiteral("rs_costing_method"), RestaurantService::costingFifo);
        history = std::make_shared<RestaurantService>(historyDb, prefs, kTenant);
        empty = std::make_shared<RestaurantService>(emptyDb, prefs, kTenant);
        writeLock = std::make_unique<WriteLockWatch>(*historyDb);
    }
    void useCostingMethod(const QString& method) { prefs->setString(QStringLiteral("rs_costing_method"), method); }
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
                s.connection().execute(itemSql, {QString::fromLatin1(tillId(char(kind + 1), n * 100 + j)),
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

bool printGoal(const char* label, double seconds, double limitSeconds)
{
    const bool met = seconds <= limitSeconds;
    std::printf("%s: %.1f ms (target <= %.0f ms: %s)\n", label, seconds * 1e3, limitSeconds * 1e3, met ? "met" : "NOT met");
    return met;
}

// Times of a series of checks: the median has the goal, the slowest is shown.
struct CheckTimes {
    std::vector<double> seconds;

    void add(const QElapsedTimer& timer) { seconds.push_back(double(timer.nsecsElapsed()) / 1e9); }
    double median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    double slowest() const { return seconds.empty() ? 0.0 : *std::max_element(seconds.begin(), seconds.end()); }
    bool printMedian(const QString& label, double limitSeconds) const
    {
        const bool met = printGoal(qPrintable(label + QStringLiteral(", median of %1").arg(seconds.size())), median(),
                                   limitSeconds);
        std::printf("  slowest: %.1f ms\n", slowest() * 1e3);
        return met;
    }
};

// A start of the till: the file opened again with 20 of its last sales not
// booked, the warm-up of the stock figures started as sign-in starts it,
// then at once the first stock check of a cart.
bool firstCheckAfterStart(const QString& costingMethod, qint64 firstSale)
{
    constexpr int kUnbookedSales = 20;
    QCoro::waitFor(writeSales(*g_booking->historyDb, 'F', firstSale, kUnbookedSales, kLinesPerSale));

    QElapsedTimer timer;
    timer.start();
    const auto db = std::make_shared<AppDatabase>(g_booking->dir.filePath(QStringLiteral("history.db")));
    const auto prefs = PreferencesStore::inMemory();
    prefs->setString(QStringLiteral("rs_costing_method"), costingMethod);
    const auto service = std::make_shared<RestaurantService>(db, prefs, kTenant);
    auto warming = service->warmUp();
    const QStringList shortages = QCoro::waitFor(service->shortagesForCart(cartAt(5)));
    const double first = double(timer.nsecsElapsed()) / 1e9;
    QCoro::waitFor(std::move(warming));
    const double warmed = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QCoro::waitFor(service->shortagesForCart(cartAt(6)));
    const double next = double(timer.nsecsElapsed()) / 1e6;
    QCoro::waitFor(service->syncSales()); // the look through every line after a start
    const double looked = double(timer.nsecsElapsed()) / 1e6;
    db->close();

    const bool met = printGoal(qPrintable(QStringLiteral("first stock check after a start (%1), %2 sales to book, "
                                                         "warm-up under way")
                                              .arg(costingMethod)
                                              .arg(kUnbookedSales)),
                               first, kFirstCheckLimit);
    if (!shortages.isEmpty())
        std::printf("  a material is short\n");
    std::printf("  warm-up of the stock figures done after: %.0f ms; the next check: %.1f ms; the look through every "
                "line done %.0f ms later\n",
                warmed, next, looked);
    return met && shortages.isEmpty();
}

// The till's steady work: a 10-line sale, then the next cart's check.
QCoro::Task<bool> steadyChecks(QString costingMethod)
{
    BookingFixture& f = *g_booking;
    CheckTimes times;
    f.writeLock->arm(true);
    for (int n = 0; n < 40; ++n) {
        co_await writeSales(*f.historyDb, 'S', f.tillSales++, 1, kCartLines);
        QElapsedTimer timer;
        timer.start();
        co_await f.history->shortagesForCart(cartAt(n));
        times.add(timer);
    }
    f.writeLock->arm(false);
    co_return times.printMedian(QStringLiteral("steady stock check after a 10-line sale (%1)").arg(costingMethod),
                                kSteadyCheckLimit);
}

// Another copy of the program on the same file rings a sale, then this
// till checks its cart.
QCoro::Task<bool> checksAfterAnotherProgram(QString costingMethod)
{
    BookingFixture& f = *g_booking;
    const auto other = std::make_shared<AppDatabase>(f.dir.filePath(QStringLiteral("history.db")));
    CheckTimes times;
    for (int n = 0; n < 15; ++n) {
        co_await writeSales(*other, 'O', f.tillSales++, 1, kCartLines);
        QElapsedTimer timer;
        timer.start();
        co_await f.history->shortagesForCart(cartAt(n + 7));
        times.add(timer);
    }
    other->close();
    co_return times.printMedian(
        QStringLiteral("stock check after another program's sale on the file (%1)").arg(costingMethod),
        kCheckAfterOtherLimit);
}

// What a till and a manager met while a popular product's first recipe
// booked its earlier sales.
struct BacklogFigures {
    bool ok = false;
    qint64 lines = 0;
    double seconds = 0.0;
    CheckTimes checks;
    double purchaseSeconds = -1.0; // a purchase saved meanwhile, from the press to its answer
    double voidSeconds = -1.0;     // and its void
};

// A purchase of one line of the staple, as the purchase dialog saves it.
RsPurchaseInput staplePurchase()
{
    RsPurchaseInput purchase;
    purchase.warehouseId = QString::fromLatin1(warehouseAt());
    purchase.date = QDateTime::currentDateTime();
    purchase.lines.push_back({QString::fromLatin1(stapleMaterial()), 5.0, QStringLiteral("kg"), 20.0});
    return purchase;
}

// Saves the product's first recipe; until its earlier sales are booked, a
// till works at a busy restaurant's pace: a cart checked, its sale written
// as the cashier takes the payment, the next cart a moment later. At the
// third sale a manager saves a purchase of the staple, then voids it.
QCoro::Task<BacklogFigures> bookFirstRecipeBacklog(QByteArray product)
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
    QElapsedTimer booking;
    booking.start();
    f.writeLock->arm(true);
    std::vector<RsRecipeLineInput> lines; // g++ 12 cannot keep an initializer list across an await
    lines.push_back({QString::fromLatin1(materialAt(1)), 5.0, QStringLiteral("g"), 0.0});
    lines.push_back({QString::fromLatin1(stapleMaterial()), 7.0, QStringLiteral("g"), 0.0});
    auto saving = f.history->saveRecipe(std::move(lines), QStringLiteral("الأكثر طلباً"), QString::fromLatin1(product),
                                        std::nullopt, 1.0);
    co_await std::move(saving);
    for (int sale = 0; !ended; ++sale) {
        QElapsedTimer check;
        check.start();
        co_await f.history->shortagesForCart(cartAt(int(f.tillSales)));
        figures.checks.add(check);
        co_await QCoro::sleepFor(kPayingTime);
        co_await writeSales(*f.historyDb, 'N', f.tillSales++, 1, 1);
        if (sale == 2) {
            QElapsedTimer manager;
            manager.start();
            auto purchasing = f.history->createPurchase(staplePurchase(), std::nullopt);
            const QString id = co_await std::move(purchasing);
            figures.purchaseSeconds = double(manager.nsecsElapsed()) / 1e9;
            manager.restart();
            auto voiding = f.history->voidPurchase(id, std::nullopt);
            co_await std::move(voiding);
            figures.voidSeconds = double(manager.nsecsElapsed()) / 1e9;
        }
        co_await QCoro::sleepFor(kNextCartTime);
    }
    f.writeLock->arm(false);
    figures.seconds = double(booking.nsecsElapsed()) / 1e9;
    co_await f.history->syncSales();
    auto counting = f.historyDb->customSelect(
        QStringLiteral("SELECT count(*) AS booked FROM local_rs_theoretical WHERE product_id = ?"),
        {QString::fromLatin1(product)});
    const auto counted = co_await std::move(counting);
    figures.lines = counted.empty() ? 0 : counted.front().integer(QStringLiteral("booked")).value_or(0) / 2; // two materials a line
    co_return figures;
}

bool firstRecipeBacklog(const QString& costingMethod, const QByteArray& product)
{
    const BacklogFigures backlog = QCoro::waitFor(bookFirstRecipeBacklog(product));
    std::printf("a first recipe's backlog (%s): %lld earlier sale lines booked in %.1f s (%.0f a second), %s\n",
                qPrintable(costingMethod), backlog.lines, backlog.seconds, double(backlog.lines) / backlog.seconds,
                backlog.ok ? "completed" : "FAILED");
    bool met = printGoal("  the backlog booked", backlog.seconds, kFirstRecipeBacklogLimit);
    std::printf("  stock checks meanwhile, a sale a second: %zu, median %.1f ms\n", backlog.checks.seconds.size(),
                backlog.checks.median() * 1e3);
    met = printGoal("  slowest stock check while the backlog books", backlog.checks.slowest(), kCheckWhileBookingLimit)
          && met;
    if (backlog.purchaseSeconds < 0.0) {
        std::printf("  NO purchase was saved while the backlog booked\n");
        met = false;
    } else {
        met = printGoal("  a purchase saved while the backlog books", backlog.purchaseSeconds, kManagerLimit) && met;
        met = printGoal("  its void", backlog.voidSeconds, kManagerLimit) && met;
    }
    return met && backlog.ok;
}

// A backlog of new sales booked while the till stands idle (a manager waits
// for it), then, from a few seconds after it ends, a cashier's sales as the
// window rings them: the cart checked and its 10-line sale written.
QCoro::Task<bool> salesAfterAQuietBacklog(QString costingMethod)
{
    BookingFixture& f = *g_booking;
    const qint64 first = f.backlogSales;
    f.backlogSales += kBacklogSales;
    co_await writeSales(*f.historyDb, 'E', first, kBacklogSales, kLinesPerSale);
    co_await f.history->syncSales();
    co_await QCoro::sleepFor(kAfterBacklogPause);
    CheckTimes sales;
    for (int n = 0; n < kSalesAfterBacklog; ++n) {
        QElapsedTimer timer;
        timer.start();
        const QStringList shortages = co_await f.history->shortagesForCart(cartAt(int(f.tillSales)));
        co_await writeSales(*f.historyDb, 'N', f.tillSales++, 1, kCartLines);
        sales.add(timer);
        if (!shortages.isEmpty())
            std::printf("  a material is short\n");
        co_await QCoro::sleepFor(kNextCartTime);
    }
    std::printf("sales rung from %lld s after a backlog of %lld lines that no till checked (%s): first %.1f ms, "
                "median %.1f ms\n",
                qint64(std::chrono::seconds(kAfterBacklogPause).count()), qint64(kBacklogSales) * kLinesPerSale,
                qPrintable(costingMethod), sales.seconds.front() * 1e3, sales.median() * 1e3);
    co_return printGoal("  the slowest of them", sales.slowest(), kSaleAfterBacklogLimit);
}

// A purchase of the staple and the four materials the most recipes take,
// then its void, which averages them again.
bool voidOfFiveStaples()
{
    BookingFixture& f = *g_booking;
    RsPurchaseInput purchase;
    purchase.warehouseId = QString::fromLatin1(warehouseAt());
    purchase.date = QDateTime::currentDateTime();
    for (int m : {kMaterials, 1, 2, 601, 602})
        purchase.lines.push_back({QString::fromLatin1(materialAt(m)), 10.0, QStringLiteral("g"), 0.5});
    const QString id = QCoro::waitFor(f.history->createPurchase(purchase, std::nullopt));
    f.writeLock->reset();
    f.writeLock->arm(true);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(f.history->voidPurchase(id, std::nullopt));
    const double whole = double(timer.nsecsElapsed()) / 1e9;
    f.writeLock->arm(false);
    std::printf("void of a purchase of five staples: %.1f ms in all\n", whole * 1e3);
    return printGoal("  its longest write transaction", f.writeLock->longestSeconds(), kWriteLockLimit);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    BookingFixture fixture;
    g_booking = &fixture;
    {
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(fixture.history->syncSales());
        std::printf("first run after the start, with its look through every line: %.0f ms\n", double(timer.elapsed()));
        QCoro::waitFor(fixture.empty->syncSales());
    }
    bool met = true;
    met = firstCheckAfterStart(RestaurantService::costingWeightedAverage, 0) && met;
    met = firstCheckAfterStart(RestaurantService::costingFifo, 1000) && met;
    // The till the checks below use signed in too: its figures are summed.
    QCoro::waitFor(fixture.history->warmUp());

    fixture.writeLock->reset();
    for (const QString& method : {RestaurantService::costingWeightedAverage, RestaurantService::costingFifo}) {
        fixture.useCostingMethod(method);
        met = QCoro::waitFor(steadyChecks(method)) && met;
        met = QCoro::waitFor(checksAfterAnotherProgram(method)) && met;
    }
    fixture.useCostingMethod(RestaurantService::costingWeightedAverage);
    met = firstRecipeBacklog(RestaurantService::costingWeightedAverage, secondPopularProduct()) && met;
    fixture.useCostingMethod(RestaurantService::costingFifo);
    met = firstRecipeBacklog(RestaurantService::costingFifo, popularProduct()) && met;
    met = printGoal("longest write transaction of the booking", fixture.writeLock->longestSeconds(), kWriteLockLimit)
          && met;
    fixture.useCostingMethod(RestaurantService::costingWeightedAverage);
    met = QCoro::waitFor(salesAfterAQuietBacklog(RestaurantService::costingWeightedAverage)) && met;
    fixture.useCostingMethod(RestaurantService::costingFifo);
    met = voidOfFiveStaples() && met;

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
    met = reporter.everyRunCompleted() && met;
    met = reporter.printTime("stock check of a 10-line cart, nothing pending (FIFO)", "cart_check_history", 0.050) && met;
    reporter.printSlowdown("the same check against one without history", "cart_check_history", "cart_check_empty",
                           std::nullopt);
    met = reporter.printTime("booking run with nothing pending", "sync_nothing_pending", 0.020) && met;
    met = reporter.printTime("cost of a 20-line recipe (FIFO)", "recipe_cost", 0.030) && met;
    const double backlogSeconds = reporter.secondsPerIteration("sync_backlog");
    met = reporter.printTime("booking a backlog of 40 000 new sale lines", "sync_backlog", kBacklogLimit) && met;
    std::printf("  %.0f lines a second\n",
                backlogSeconds > 0.0 ? double(kBacklogSales * kLinesPerSale) / backlogSeconds : 0.0);
    if (!met)
        std::printf("FAIL: the booking of sales or the stock check missed its goal\n");
    return met ? 0 : 1;
}
