// The stock ledger's reads on a restaurant's long history: 1 000 000
// movements over 2 000 materials of the tenant (purchases, sales consumption,
// waste, transfers between four warehouses, voids and returns spread over
// two years), plus 100 000 movements of 200 materials of another tenant on
// the same file. Timed as the service answers them, median of several runs;
// the file lives in memory, so the figures are the reads' own cost.
//
// Goals (the program exits non-zero on a miss):
// - the FIFO unit cost of one material: 5 ms;
// - the default warehouse's stock of the materials of a 10-line cart: 20 ms;
// - the whole stock map: 150 ms;
// - the count sheet of the default warehouse (2 000 materials): 300 ms;
// - approving a count of 2 000 materials, each off by a little (2 000 items,
//   2 000 adjustments and the audit entry in one transaction), costed by
//   weighted average: 1 s.

#include "database/app_database.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_movement_types.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace norvelle;

namespace {

constexpr int kMaterials = 2'000;
constexpr int kMovements = 1'000'000;
constexpr int kOtherMaterials = 200;
constexpr int kOtherMovements = 100'000;
constexpr int kWarehouses = 4;
constexpr int kDays = 730;
constexpr int kCartMaterials = 30; // 10 lines of about three ingredients each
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
struct BareInsert {
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;

    BareInsert(sqlite3* connection, const char* sql) : db(connection)
    {
        checkSqlite(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    }
    ~BareInsert() { sqlite3_finalize(statement); }
    BareInsert& text(int i, const QByteArray& v)
    {
        sqlite3_bind_text(statement, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    BareInsert& integer(int i, qint64 v)
    {
        sqlite3_bind_int64(statement, i, v);
        return *this;
    }
    BareInsert& real(int i, double v)
    {
        sqlite3_bind_double(statement, i, v);
        return *this;
    }
    BareInsert& null(int i)
    {
        sqlite3_bind_null(statement, i);
        return *this;
    }
    void run()
    {
        checkSqlite(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
};

// Ids shaped like the version 4 UUIDs the service gives new rows (36
// characters), which the ledger's rows and indexes carry many times over.
QByteArray uuidShaped(const QByteArray& tenant, char kind, int n)
{
    return QByteArray::number(n).rightJustified(8, '0') + "-" + kind + "b7e-4a3f-9c2e-" + tenant.right(1).rightJustified(12, '0');
}

QByteArray materialId(const QByteArray& tenant, int m)
{
    return uuidShaped(tenant, 'm', m);
}

QByteArray warehouseId(const QByteArray& tenant, int w)
{
    return uuidShaped(tenant, 'w', w);
}

// One tenant's materials, warehouses and movements. Movements come in time
// order with the materials interleaved, as a kitchen's day writes them: a
// material's history is spread over the whole table. Every tenth movement of
// a material is a purchase (a lot, now and then in a second warehouse and
// moved over by a transfer), one in 200 is a void of the purchase before it,
// one in 50 a return; the rest is sales consumption and waste from the
// default warehouse.
void writeTenant(sqlite3* db, const QByteArray& tenant, int materials, int movements)
{
    BareInsert material(db, "INSERT INTO local_rs_materials (beneficiary_id, id, name, base_unit, package_quantity, "
                            "package_price, created_at, updated_at) VALUES (?1, ?2, ?3, 'g', 1000.0, 4.0, ?4, ?4)");
    BareInsert warehouse(db, "INSERT INTO local_rs_warehouses (beneficiary_id, id, name, is_default, created_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
    BareInsert movement(db, "INSERT INTO local_rs_movements (beneficiary_id, id, material_id, warehouse_id, "
                            "movement_type, quantity, unit_cost, total_cost, reference_type, reference_id, "
                            "movement_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, abs(?6) * ?7, ?8, ?9, ?10)");
    const qint64 start = kFirstDay.startOfDay().toSecsSinceEpoch();
    for (int w = 0; w < kWarehouses; ++w)
        warehouse.text(1, tenant)
            .text(2, warehouseId(tenant, w))
            .text(3, "مخزن " + QByteArray::number(w))
            .integer(4, w == 0 ? 1 : 0)
            .integer(5, start)
            .run();
    for (int m = 0; m < materials; ++m)
        material.text(1, tenant).text(2, materialId(tenant, m)).text(3, "مادة " + QByteArray::number(m)).integer(4, start).run();

    const double step = double(kDays) * 86400.0 / movements;
    const QByteArray w0 = warehouseId(tenant, 0);
    const QByteArray w1 = warehouseId(tenant, 1);
    for (int n = 0; n < movements; ++n) {
        const int m = n % materials;
        const int k = n / materials; // the material's own movement count
        const QByteArray id = uuidShaped(tenant, 'v', n);
        const QByteArray mat = materialId(tenant, m);
        const QByteArray purchase = uuidShaped(tenant, 'p', m * 1000 + k / 10);
        const double cost = 0.002 + 0.0001 * ((k / 10) % 7);
        const qint64 at = start + qint64(n * step);
        movement.text(1, tenant).text(2, id).text(3, mat).integer(10, at);
        if (k % 10 == 0) {
            const bool elsewhere = k % 30 == 0;
            movement.text(4, elsewhere ? w1 : w0).text(5, "PURCHASE").real(6, 9000.0).real(7, cost);
            movement.text(8, "purchase").text(9, purchase);
        } else if (k % 30 == 1) {
            movement.text(4, w1).text(5, "TRANSFER_OUT").real(6, -9000.0).real(7, cost).text(8, "transfer");
            movement.text(9, id);
        } else if (k % 30 == 2) {
            movement.text(4, w0).text(5, "TRANSFER_IN").real(6, 9000.0).real(7, cost).text(8, "transfer");
            movement.text(9, id);
        } else if (k % 200 == 5) {
            movement.text(4, w0).text(5, "ADJUSTMENT_OUT").real(6, -9000.0).real(7, cost).text(8, "purchase_void");
            movement.text(9, purchase);
        } else if (k % 50 == 7) {
            movement.text(4, w0).text(5, "RETURN").real(6, 300.0).real(7, cost).text(8, "sale_return");
            movement.text(9, uuidShaped(tenant, 's', n));
        } else if (k % 10 == 9) {
            movement.text(4, w0).text(5, "WASTE").real(6, -100.0).real(7, cost).text(8, "waste").text(9, id);
        } else {
            movement.text(4, w0).text(5, "SALE_THEORETICAL").real(6, -1000.0).real(7, cost).text(8, "sale");
            movement.text(9, uuidShaped(tenant, 's', n));
        }
        movement.run();
    }
}

// The schema as the database creates it (with its indexes), then the history
// in one bare transaction.
QString historyFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("stock.db"));
    {
        AppDatabase schema(path);
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    sqlite3* db = nullptr;
    checkSqlite(sqlite3_open(path.toUtf8().constData(), &db), db);
    checkSqlite(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db);
    writeTenant(db, kTenant.toUtf8(), kMaterials, kMovements);
    writeTenant(db, "tenant-2", kOtherMaterials, kOtherMovements);
    checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return path;
}

struct StockFixture {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-stock-bench-XXXXXX")};
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<RestaurantService> stock;

    StockFixture()
    {
        db = std::make_shared<AppDatabase>(historyFile(dir));
        prefs->setString(QStringLiteral("rs_costing_method"), RestaurantService::costingFifo);
        stock = std::make_shared<RestaurantService>(db, prefs, kTenant);
    }
};
StockFixture* g_stock = nullptr;

void expectOrSkip(benchmark::State& state, bool holds, const char* what)
{
    if (!holds)
        state.SkipWithError(what);
}

// One material after another, as the cost column of a list reads them.
void fifoCost(benchmark::State& state)
{
    int next = 0;
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const QString id = QString::fromLatin1(materialId(kTenant.toUtf8(), next++ * 7 % kMaterials));
        const std::optional<double> cost = co_await g_stock->stock->currentUnitCost(id);
        expectOrSkip(state, cost && *cost > 0.0019 && *cost < 0.003, "no lot cost");
    });
}

// What the cart check reads: the default warehouse's stock of the cart's
// materials, a different cart each time.
void cartStock(benchmark::State& state)
{
    int cart = 0;
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        RsStockFilter filter;
        filter.warehouseId = QString::fromLatin1(warehouseId(kTenant.toUtf8(), 0));
        std::vector<QString> ids;
        for (int i = 0; i < kCartMaterials; ++i)
            ids.push_back(QString::fromLatin1(materialId(kTenant.toUtf8(), (cart * 61 + i * 37) % kMaterials)));
        ++cart;
        filter.materialIds = ids;
        const RsStockMap onHand = co_await g_stock->stock->stockMap(filter);
        expectOrSkip(state, onHand.size() == size_t(kCartMaterials), "the cart's materials are missing");
    });
}

void wholeStock(benchmark::State& state, bool defaultWarehouseOnly)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        RsStockFilter filter;
        if (defaultWarehouseOnly)
            filter.warehouseId = QString::fromLatin1(warehouseId(kTenant.toUtf8(), 0));
        const RsStockMap onHand = co_await g_stock->stock->stockMap(filter);
        expectOrSkip(state, onHand.size() == size_t(kMaterials), "materials are missing");
    });
}

// The count tab's sheet for the end of today.
void countSheet(benchmark::State& state)
{
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const auto sheet = co_await g_stock->stock->countSheet(QString::fromLatin1(warehouseId(kTenant.toUtf8(), 0)),
                                                               QDateTime::currentDateTime());
        expectOrSkip(state, sheet.size() == size_t(kMaterials), "materials are missing");
    });
}

// Every material counted 1 g off the ledger, so every one is adjusted.
void approveCount(benchmark::State& state)
{
    const auto counting = std::make_shared<RestaurantService>(g_stock->db, PreferencesStore::inMemory(), kTenant);
    const QString warehouse = QString::fromLatin1(warehouseId(kTenant.toUtf8(), 0));
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        const QDateTime now = QDateTime::currentDateTime();
        state.PauseTiming();
        std::vector<RsCountedQuantity> counted;
        for (const RsCountRow& row : co_await counting->countSheet(warehouse, now))
            counted.push_back({row.material.id, std::max(0.0, row.theoreticalQty) + 1.0});
        state.ResumeTiming();
        const QString countId = co_await counting->approveCount(std::move(counted), now, std::nullopt, warehouse);
        expectOrSkip(state, !countId.isEmpty(), "no count");
    });
}

struct StockGoal {
    const char* label;
    const char* name;
    double limitSeconds;
};

const StockGoal kStockGoals[] = {
    {"FIFO unit cost of one material", "fifo_unit_cost", 0.005},
    {"default warehouse stock of a 10-line cart's materials", "cart_stock_map", 0.020},
    {"whole stock map", "whole_stock_map", 0.150},
    {"whole stock map of the default warehouse", "default_warehouse_stock_map", 0.150},
    {"count sheet of 2 000 materials", "count_sheet", 0.300},
    {"approving a count of 2 000 materials (weighted average)", "approve_count", 1.0},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    StockFixture fixture;
    g_stock = &fixture;

    const auto repeated = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    };
    repeated(benchmark::RegisterBenchmark(kStockGoals[0].name, fifoCost));
    repeated(benchmark::RegisterBenchmark(kStockGoals[1].name, cartStock));
    repeated(benchmark::RegisterBenchmark(kStockGoals[2].name, wholeStock, false));
    repeated(benchmark::RegisterBenchmark(kStockGoals[3].name, wholeStock, true));
    repeated(benchmark::RegisterBenchmark(kStockGoals[4].name, countSheet));
    // Each run adds 2 000 movements: a few runs, not a time budget.
    const auto fewRuns = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
    };
    fewRuns(benchmark::RegisterBenchmark(kStockGoals[5].name, approveCount));

    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bool met = true;
    for (const StockGoal& goal : kStockGoals)
        met = reporter.printTime(goal.label, goal.name, goal.limitSeconds) && met;
    if (!met)
        std::printf("FAIL: a read of the stock ledger missed its goal\n");
    return met ? 0 : 1;
}
