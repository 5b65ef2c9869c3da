#include "services/stock/ledger_rows_read.h"
#include "services/stock/stock_fixture.h"

#include "services/pos/pos_fixture.h"
#include "services/stock/stock_sales_sync.h"
#include "support/connection_trace.h"

#include <cstring>
#include <functional>


using namespace norvelle;
using namespace norvelle::testing;

namespace {

std::vector<RsRecipeLineInput> consumedLines(std::initializer_list<std::pair<const char*, double>> lines)
{
    std::vector<RsRecipeLineInput> out;
    for (const auto& [material, quantity] : lines)
        out.push_back({QString::fromLatin1(material), quantity, u"g"_qs, 0.0});
    return out;
}

class ConsumptionTest : public StockFixture {
protected:
    static constexpr int kTeaBacklog = 300;
    // Tea's first recipe saved over kTeaBacklog earlier lines, which then
    // book in the background `perStep` lines a step; the kitchen's id.
    QString teaBacklog(const std::shared_ptr<RestaurantService>& restaurant, qint64 perStep)
    {
        RsSalesSync::of(database)->setStepLimits({.lines = perStep, .time = std::chrono::hours(1), .pause = {}});
        material(u"m1"_qs, 1.0);
        const QString kitchen = await(restaurant->defaultWarehouseId());
        oldSale(u"tea"_qs, kTeaBacklog);
        settle(restaurant);
        await(restaurant->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1)); // reaches back
        return kitchen;
    }
};

// The consumed quantity of each sale line, by line id.
QHash<QString, double> consumedBySaleLine(const std::vector<LocalRsTheoreticalData>& rows)
{
    QHash<QString, double> out;
    for (const LocalRsTheoreticalData& row : rows)
        out[row.saleItemId] += row.quantity;
    return out;
}

} // namespace

// 100 g with 10 % waste for a yield of 2, sold 3 times: 165 g, booked as a
// consumption row and a movement at the sale's moment and today's cost.
TEST_F(ConsumptionTest, BooksTheRecipeOfASaleAtItsMoment)
{
    material(u"m1"_qs, 0.01);
    const auto restaurant = service();
    const QString recipeId = await(restaurant->saveRecipe({{u"m1"_qs, 100, u"g"_qs, 10}}, u"a"_qs, u"tea"_qs, {}, 2));
    settle(restaurant);
    const QDateTime soldAt = stockMoment().addSecs(-300);
    sale(u"s1"_qs, soldAt, {{u"i1"_qs, u"tea"_qs, 3}, {u"i2"_qs, u"no-recipe"_qs, 1}});
    settle(restaurant);

    const QString warehouse = await(restaurant->defaultWarehouseId());
    const auto consumed = rows(db.localRsTheoretical());
    ASSERT_EQ(consumed.size(), 1u);
    const LocalRsTheoreticalData& row = consumed[0];
    EXPECT_NEAR(row.quantity, 165.0, 1e-9);
    EXPECT_EQ(row.unitCost, 0.01);
    EXPECT_NEAR(*row.totalCost, 1.65, 1e-9);
    EXPECT_EQ(row.consumedAt, soldAt);
    EXPECT_EQ(row.recipeId, recipeId);
    EXPECT_EQ(row.saleEventId, u"s1"_qs);
    EXPECT_EQ(row.warehouseId, warehouse);
    EXPECT_EQ(row.beneficiaryId, kStockTenant);
    EXPECT_FALSE(row.reversed);
    const auto moves = rows(db.localRsMovements());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].movementType, RsMovementType::saleTheoretical);
    EXPECT_NEAR(moves[0].quantity, -165.0, 1e-9);
    EXPECT_EQ(moves[0].movementDate, soldAt);
    EXPECT_EQ(moves[0].referenceType, RsReferenceType::sale);
    EXPECT_EQ(moves[0].referenceId, u"s1"_qs);
    EXPECT_EQ(moves[0].unitCost, 0.01);

    settle(restaurant);
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), 1u) << "a line is booked once";

    // A yield stored as 0 divides by 1.
    LocalRsRecipesCompanion zero;
    zero.yieldQuantity = 0.0;
    await(db.update(db.localRsRecipes().id.equals(recipeId), zero));
    sale(u"s2"_qs, soldAt, {{u"i3"_qs, u"tea"_qs, 1}});
    settle(restaurant);
    EXPECT_NEAR(consumedBySaleLine(rows(db.localRsTheoretical())).value(u"i3"_qs), 110.0, 1e-9);
}

// Each sale is consumed with the version valid when it was made: the first
// version reaches back before it was saved, and a version started at a
// moment is the one valid at that moment.
TEST_F(ConsumptionTest, EachSaleUsesTheVersionOfItsMoment)
{
    const auto restaurant = service();
    sale(u"before"_qs, stockMoment().addDays(-30), {{u"a"_qs, u"tea"_qs}});
    await(restaurant->saveRecipe(consumedLines({{"m1", 10}}), u"a"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    sale(u"under-v1"_qs, stockMoment().addSecs(10), {{u"b"_qs, u"tea"_qs}});
    settle(restaurant);
    const QDateTime switched = stockMoment().addSecs(60);
    clock->set(switched);
    await(restaurant->saveRecipe(consumedLines({{"m1", 20}}), u"a"_qs, u"tea"_qs, {}, 1));
    sale(u"at-switch"_qs, switched, {{u"c"_qs, u"tea"_qs}});
    sale(u"late-v1"_qs, switched.addSecs(-1), {{u"d"_qs, u"tea"_qs}}); // written late, made under v1
    sale(u"under-v2"_qs, switched.addSecs(5), {{u"e"_qs, u"tea"_qs}});
    settle(restaurant);

    const QHash<QString, double> expected{
        {u"a"_qs, 10.0}, {u"b"_qs, 10.0}, {u"c"_qs, 20.0}, {u"d"_qs, 10.0}, {u"e"_qs, 20.0}};
    EXPECT_EQ(consumedBySaleLine(rows(db.localRsTheoretical())), expected);
}

// A sale no longer completed gives back what it took, once, at the cost it
// was taken at; completed again, it is not taken again.
TEST_F(ConsumptionTest, GivesBackASaleNoLongerCompletedOnce)
{
    material(u"m1"_qs, 0.01);
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 50}}), u"a"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs, 2}});
    settle(restaurant);
    LocalRsMaterialsCompanion dearer;
    dearer.averageCost = std::optional(0.05);
    await(db.update(db.localRsMaterials().id.equals(u"m1"_qs), dearer));
    clock->set(stockMoment().addDays(1));

    setSaleStatus(u"s1"_qs, u"voided"_qs);
    settle(restaurant);
    auto moves = rows(db.localRsMovements());
    ASSERT_EQ(moves.size(), 2u);
    const LocalRsMovement& back = moves[0].movementType == RsMovementType::saleReturn ? moves[0] : moves[1];
    EXPECT_EQ(back.movementType, RsMovementType::saleReturn);
    EXPECT_EQ(back.quantity, 100.0);
    EXPECT_EQ(back.unitCost, 0.01) << "the cost it was taken at";
    EXPECT_EQ(back.referenceType, RsReferenceType::saleReturn);
    EXPECT_EQ(back.referenceId, u"s1"_qs);
    EXPECT_EQ(back.movementDate, clock->now());
    EXPECT_TRUE(rows(db.localRsTheoretical())[0].reversed);
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 0.0);

    setSaleStatus(u"s1"_qs, u"completed"_qs);
    settle(restaurant);
    EXPECT_EQ(rows(db.localRsMovements()).size(), 2u);
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), 1u);
}

// Calls at the same time share one run, whichever service of the database
// makes them; a call after it ended starts a new one. A second run that took
// a line again would be refused by the database.
TEST_F(ConsumptionTest, OverlappingCallsBookEachLineOnce)
{
    const auto first = service();
    const auto second = service(); // the service as rebuilt after a tenant change
    const auto other = service(kStockOtherTenant);
    await(first->saveRecipe(consumedLines({{"m1", 10}, {"m2", 1}}), u"a"_qs, u"tea"_qs, {}, 1));
    await(other->saveRecipe(consumedLines({{"m3", 7}}), u"b"_qs, u"juice"_qs, {}, 1));
    settle(first);
    settle(other);
    for (int n = 0; n < 20; ++n) {
        sale(QStringLiteral("s%1").arg(n), stockMoment(),
             {{QStringLiteral("t%1").arg(n), u"tea"_qs}, {QStringLiteral("j%1").arg(n), u"juice"_qs}});
    }
    QSet<QString> consumedWhenCalled;
    auto a = first->syncSales();
    auto b = second->syncSales();
    auto c = other->syncSales();
    auto d = first->syncSales();
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    await(std::move(d));
    const auto consumed = rows(db.localRsTheoretical());
    EXPECT_EQ(consumed.size(), 20u * 3u);
    for (const LocalRsTheoreticalData& row : consumed) {
        EXPECT_EQ(row.beneficiaryId, row.productId == u"tea" ? kStockTenant : kStockOtherTenant)
            << "each tenant's run books its own recipes";
    }
    sale(u"later"_qs, stockMoment(), {{u"t-later"_qs, u"tea"_qs}});
    settle(second);
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), 20u * 3u + 2u);

    auto again = LocalRsTheoreticalCompanion::insert(u"dup"_qs, u"s1"_qs, u"t1"_qs, u"tea"_qs, u"r"_qs, u"m1"_qs,
                                                     u"w"_qs, 1.0, stockMoment());
    EXPECT_THROW(await(db.insert(again)), std::exception);
}

// A line that could not be booked yet is booked once it can be: its recipe
// gains lines, or its sale becomes completed.
TEST_F(ConsumptionTest, BooksWhatWasPendingOnceItCan)
{
    const auto restaurant = service();
    settle(restaurant); // nothing yet: later runs look past this point
    sale(u"cake-sale"_qs, stockMoment().addDays(-3), {{u"cake-1"_qs, u"cake"_qs, 2}});
    sale(u"empty-sale"_qs, stockMoment().addDays(-2), {{u"water-1"_qs, u"water"_qs}});
    sale(u"open-sale"_qs, stockMoment().addDays(-1), {{u"tea-1"_qs, u"tea"_qs}}, u"pending"_qs);
    await(restaurant->saveRecipe({}, u"ماء"_qs, u"water"_qs, {}, 1)); // a recipe without lines
    await(restaurant->saveRecipe(consumedLines({{"m1", 3}}), u"شاي"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    EXPECT_TRUE(rows(db.localRsTheoretical()).empty());

    await(restaurant->saveRecipe(consumedLines({{"m2", 5}}), u"كعك"_qs, u"cake"_qs, {}, 1)); // the product's first
    await(restaurant->saveRecipe(consumedLines({{"m3", 1}}), u"ماء"_qs, u"water"_qs, {}, 1)); // lines at last
    settle(restaurant);
    setSaleStatus(u"open-sale"_qs, u"completed"_qs);
    settle(restaurant);
    const QHash<QString, double> expected{{u"cake-1"_qs, 10.0}, {u"water-1"_qs, 1.0}, {u"tea-1"_qs, 3.0}};
    EXPECT_EQ(consumedBySaleLine(rows(db.localRsTheoretical())), expected);
}

// A product's first recipe over a long history: its sales are booked in the
// background in steps, with progress, and other work goes on between them.
TEST_F(ConsumptionTest, BooksALongHistoryInStepsWithProgress)
{
    constexpr qint64 kStep = 20;
    const qint64 count = kStep * 2 + 5;
    await(db.transaction([count](db::Session& s) {
        auto event = LocalSaleEventsCompanion::insert(u"big"_qs, u"pos-1"_qs, 1, u"big"_qs, u"shift-1"_qs, u"e1"_qs,
                                                      1.0, u"cash"_qs, stockMoment().addDays(-1));
        s.insert(event);
        for (qint64 n = 0; n < count; ++n)
            s.insert(LocalSaleItemsCompanion::insert(QStringLiteral("line-%1").arg(n), u"big"_qs, u"tea"_qs, 1, 1, 1));
    }));
    const auto restaurant = service();
    RsSalesSync::of(database)->setStepLimits({kStep});
    settle(restaurant);
    const auto progress = restaurant->consumptionProgress();
    std::vector<RsConsumptionState> states;
    std::vector<bool> finished;
    const auto readWhileRunning = std::make_shared<std::optional<bool>>();
    QObject watching; // the connections end with the test
    QObject::connect(progress.get(), &RsConsumptionProgress::finished, &watching,
                     [&](bool ok, const QString&) { finished.push_back(ok); });
    QObject::connect(progress.get(), &RsConsumptionProgress::changed, &watching, [&](const RsConsumptionState& state) {
        states.push_back(state);
        // Asked between two steps: answered before the next one ends the run.
        if (!*readWhileRunning && state.running && state.done > 0 && state.done < state.total) {
            readWhileRunning->emplace(false);
            auto reading = db.get(db::select(db.localRsMaterials()));
            [](auto task, std::shared_ptr<std::optional<bool>> flag,
               std::shared_ptr<RsConsumptionProgress> p) -> QCoro::Task<void> {
                co_await std::move(task);
                *flag = p->state().running;
            }(std::move(reading), readWhileRunning, progress);
        }
    });

    await(restaurant->saveRecipe(consumedLines({{"m1", 2}}), u"a"_qs, u"tea"_qs, {}, 1));
    await(restaurant->syncSales()); // joins the background run
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), size_t(count));
    ASSERT_GE(states.size(), 3u);
    EXPECT_TRUE(states.front().running);
    EXPECT_FALSE(states.back().running);
    EXPECT_EQ(states.back().done, states.back().total);
    EXPECT_EQ(*readWhileRunning, std::optional(true)) << "a read asked for during the booking is answered before it ends";
}

// A failing run keeps nothing of its step, fails every caller waiting on it,
// and the next call starts afresh.
TEST_F(ConsumptionTest, AFailedRunReachesEveryCallerAndLeavesNothing)
{
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 1}}), u"a"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs}});
    await(db.customStatement(u"CREATE TRIGGER refuse_moves BEFORE INSERT ON local_rs_movements "
                             u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs));
    auto a = restaurant->syncSales();
    auto b = service()->syncSales();
    EXPECT_THROW(await(std::move(a)), std::exception);
    EXPECT_THROW(await(std::move(b)), std::exception);
    EXPECT_TRUE(rows(db.localRsTheoretical()).empty());

    await(db.customStatement(u"DROP TRIGGER refuse_moves"_qs));
    settle(restaurant);
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), 1u);
}

// Once the history is booked, a run and the till's check find their rows
// through indexes: none steps through a table that grows with every sale.
TEST_F(ConsumptionTest, BookedHistoryIsNeverScannedAgain)
{
    material(u"m1"_qs, 0.01, std::nullopt, 1000, kStockTenant, u"سكر"_qs);
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 10}}), u"a"_qs, u"tea"_qs, {}, 1));
    for (int n = 0; n < 30; ++n)
        sale(QStringLiteral("s%1").arg(n), stockMoment(), {{QStringLiteral("i%1").arg(n), u"tea"_qs}});
    sale(u"voided"_qs, stockMoment(), {{u"v1"_qs, u"tea"_qs}});
    settle(restaurant);
    setSaleStatus(u"voided"_qs, u"voided"_qs);
    settle(restaurant);
    ASSERT_EQ(rows(db.localRsTheoretical()).size(), 31u);

    for (const char* table : {"local_sale_items", "local_sale_events", "local_rs_theoretical", "local_rs_movements"}) {
        FullScanCounter scans(db, table);
        await(restaurant->syncSales());
        EXPECT_EQ(await(restaurant->shortagesForCart({{u"tea"_qs, 2}})).size(), 1);
        EXPECT_EQ(scans.rowsScanned(), 0) << table;
    }
}

// Sales refunded or voided long ago cost a run nothing once given back: only
// a sale newly no longer completed is followed to its consumption, including
// one that was given back, then completed, booked and voided again.
TEST_F(ConsumptionTest, OnlyNewlyReversedSalesAreFollowed)
{
    material(u"m1"_qs, 0.01);
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 10}}), u"a"_qs, u"tea"_qs, {}, 1));
    for (int n = 0; n < 4; ++n)
        sale(QStringLiteral("s%1").arg(n), stockMoment(), {{QStringLiteral("i%1").arg(n), u"tea"_qs}});
    settle(restaurant);
    setSaleStatus(u"s0"_qs, u"voided"_qs);
    setSaleStatus(u"s1"_qs, u"refunded"_qs);
    settle(restaurant);
    const auto onHand = [&] { return await(restaurant->stockMap()).value(u"m1"_qs); };
    EXPECT_EQ(onHand(), -20.0);
    {
        StatementsRun reads(db, "local_rs_theoretical");
        await(restaurant->syncSales());
        EXPECT_EQ(reads.statements(), 0) << "nothing new to give back";
    }

    setSaleStatus(u"s2"_qs, u"voided"_qs);
    settle(restaurant);
    EXPECT_EQ(onHand(), -10.0);

    // Pending when a step looks at its line, completed while the booking
    // runs, voided after it was booked.
    sale(u"late"_qs, stockMoment(), {{u"late-1"_qs, u"tea"_qs}}, u"pending"_qs);
    auto running = restaurant->syncSales();
    LocalSaleEventsCompanion completed;
    completed.status = u"completed"_qs;
    auto completing = db.update(db.localSaleEvents().eventId.equals(u"late"_qs), completed);
    await(std::move(completing));
    await(std::move(running));
    settle(restaurant);
    EXPECT_EQ(onHand(), -20.0);
    setSaleStatus(u"late"_qs, u"voided"_qs);
    settle(restaurant);
    EXPECT_EQ(onHand(), -10.0);
}

// The lines of a sale not completed yet are looked at again once a sale
// changed, not by every run: a till's checks cost nothing for the orders
// left open.
TEST_F(ConsumptionTest, OpenSalesAreLookedAtAgainOnlyAfterASaleChanged)
{
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 3}}), u"شاي"_qs, u"tea"_qs, {}, 1));
    sale(u"open"_qs, stockMoment(), {{u"open-1"_qs, u"tea"_qs}}, u"pending"_qs);
    settle(restaurant);
    {
        StatementsRun reads(db, "NOT EXISTS");
        await(restaurant->syncSales());
        await(restaurant->shortagesForCart({{u"tea"_qs, 1}}));
        EXPECT_EQ(reads.statements(), 0) << "no sale changed";
    }
    setSaleStatus(u"open"_qs, u"completed"_qs);
    settle(restaurant);
    EXPECT_EQ(consumedBySaleLine(rows(db.localRsTheoretical())), (QHash<QString, double>{{u"open-1"_qs, 3.0}}));
}

// A new recipe's earlier sales book in the background: the till's check
// meanwhile waits for the sales made so far, not for that backlog.
TEST_F(ConsumptionTest, TheCartCheckDoesNotWaitForABacklog)
{
    const auto restaurant = service();
    RsSalesSync::of(database)->setStepLimits({.lines = 10, .time = std::chrono::hours(1), .pause = {}});
    const QString kitchen = await(restaurant->defaultWarehouseId());
    move({RsMovementType::adjustmentIn, 1000.0, 0.01, kitchen, stockMoment().addDays(-3), {}, {}, kStockTenant, u"m2"_qs});
    await(restaurant->saveRecipe(consumedLines({{"m2", 5}}), u"قهوة"_qs, u"coffee"_qs, {}, 1));
    constexpr int kBacklog = 300;
    oldSale(u"tea"_qs, kBacklog);
    settle(restaurant);

    await(restaurant->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1)); // reaches back
    sale(u"now"_qs, stockMoment(), {{u"now-1"_qs, u"coffee"_qs}});
    const QStringList shortages = await(restaurant->shortagesForCart({{u"coffee"_qs, 1000}}));
    EXPECT_LT(consumedRowsOf(u"tea"_qs), kBacklog / 2) << "answered while the backlog books";
    EXPECT_EQ(shortages, QStringList{u"m2: المتاح "_qs + RsUnits::display(u"g"_qs, 995.0) + u" والمطلوب "_qs
                                     + RsUnits::display(u"g"_qs, 5000.0)})
        << "the sale made just before is booked";
    settle(restaurant);
    EXPECT_EQ(consumedRowsOf(u"tea"_qs), kBacklog);
}

// A step ends once its time is up, whatever lines it may still take and
// whatever one line costs: with no time at all, a backlog books a first,
// small slice per step.
TEST_F(ConsumptionTest, AStepEndsWhenItsTimeIsUp)
{
    const auto restaurant = service();
    RsSalesSync::of(database)->setStepLimits({.lines = 100000, .time = {}, .pause = {}});
    sale(u"old"_qs, stockMoment().addDays(-1), {});
    await(db.transaction([](db::Session& s) {
        for (int n = 0; n < 300; ++n)
            s.insert(LocalSaleItemsCompanion::insert(QStringLiteral("old-%1").arg(n), u"old"_qs, u"tea"_qs, 1, 1, 1));
    }));
    settle(restaurant);
    int advances = 0;
    QObject counting; // the connection ends with the test
    QObject::connect(restaurant->consumptionProgress().get(), &RsConsumptionProgress::changed, &counting,
                     [&](const RsConsumptionState& state) { advances += state.running && state.done > 0; });
    await(restaurant->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), 300u);
    EXPECT_GE(advances, 300 / 16) << "a step of no time books at most sixteen lines";

    // Giving back a voided sale's rows is held to the same time.
    std::atomic<int> inStep = 0;
    std::atomic<int> most = 0;
    {
        ConnectionTrace watch(db, SQLITE_TRACE_STMT, [&](sqlite3_stmt* statement) {
            const char* sql = sqlite3_sql(statement);
            if (std::strncmp(sql, "BEGIN", 5) == 0)
                inStep = 0;
            else if (std::strstr(sql, "SET \"reversed\" = 1"))
                most = std::max(most.load(), ++inStep);
        });
        setSaleStatus(u"old"_qs, u"voided"_qs);
        await(restaurant->syncSales());
    }
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 0.0) << "all given back before the sync returned";
    EXPECT_GT(most.load(), 0);
    EXPECT_LE(most.load(), 16) << "a step of no time gives back at most sixteen rows";
}

// What a till's check reads of the sales not completed does not grow with
// them: a change of a sale that leaves its status as it was (the cloud push
// marking it sent, the waiter device's note) costs the next check nothing,
// and a sale voided costs it that sale alone.
TEST_F(ConsumptionTest, TheChecksReadOfSalesNotCompletedIsOnlyWhatChanged)
{
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 3}}), u"شاي"_qs, u"tea"_qs, {}, 1));
    constexpr int kVoided = 40;
    for (int n = 0; n < kVoided; ++n)
        sale(QStringLiteral("v%1").arg(n), stockMoment(), {{QStringLiteral("v%1-1").arg(n), u"tea"_qs}}, u"voided"_qs);
    sale(u"kept"_qs, stockMoment(), {{u"kept-1"_qs, u"tea"_qs}});
    settle(restaurant);
    const auto linesReadByACheck = [&] {
        std::atomic<int> rows = 0;
        ConnectionTrace watch(db, SQLITE_TRACE_ROW, [&](sqlite3_stmt* statement) {
            if (std::strstr(sqlite3_sql(statement), "local_sale_items"))
                ++rows;
        });
        await(restaurant->shortagesForCart({{u"tea"_qs, 1}}));
        return rows.load();
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        int moreLinesRead; // than a check after no change
    };
    const std::vector<Change> changes{
        {"every sale marked sent",
         [&] { await(db.customStatement(u"UPDATE local_sale_events SET synced_at = 1735689600"_qs)); }, 0},
        {"the kept sale voided", [&] { setSaleStatus(u"kept"_qs, u"voided"_qs); }, 1},
    };
    const int unchanged = linesReadByACheck();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        EXPECT_LE(linesReadByACheck(), unchanged + change.moreLinesRead);
    }
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 0.0) << "the voided sale was given back";
}

// A till of one tenant never waits for another tenant's backlog: its check
// is served by the next step, ahead of the other's older lines.
TEST_F(ConsumptionTest, ATillsCheckWaitsForNothingOfAnotherTenant)
{
    const auto first = service(kStockTenant);
    const auto second = service(kStockOtherTenant);
    RsSalesSync::of(database)->setStepLimits({.lines = 5, .time = std::chrono::hours(1), .pause = {}});
    await(second->saveRecipe(consumedLines({{"m2", 1}}), u"قهوة"_qs, u"coffee"_qs, {}, 1));
    constexpr int kBacklog = 300;
    oldSale(u"tea"_qs, kBacklog);
    settle(first);
    settle(second);

    await(first->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1)); // reaches back
    sale(u"there"_qs, stockMoment(), {{u"there-1"_qs, u"coffee"_qs}}, u"completed"_qs, kStockOtherTenant);
    await(second->shortagesForCart({{u"coffee"_qs, 1}}));
    EXPECT_LT(consumedRowsOf(u"tea"_qs), kBacklog / 2) << "answered while the other tenant's backlog books";
    EXPECT_EQ(await(second->stockMap()).value(u"m2"_qs), -1.0) << "its own sale booked first";
    settle(first);
    EXPECT_EQ(consumedRowsOf(u"tea"_qs), kBacklog);
}

// Managers of two tenants waiting for their counts are served a step each
// in turn: the one with a short wait is not held by the other's backlog.
TEST_F(ConsumptionTest, ManagersOfTwoTenantsWaitInTurn)
{
    const auto first = service(kStockTenant);
    const auto second = service(kStockOtherTenant);
    RsSalesSync::of(database)->setStepLimits({.lines = 5, .time = std::chrono::hours(1), .pause = {}});
    material(u"m1"_qs, 1.0);
    constexpr int kBacklog = 300;
    oldSale(u"tea"_qs, kBacklog);
    settle(first);
    settle(second);
    const QString firstKitchen = await(first->defaultWarehouseId());
    const QString secondKitchen = await(second->defaultWarehouseId());
    await(first->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1)); // reaches back

    auto longWait = first->countSheet(firstKitchen, stockMoment(), std::make_shared<RsBookingWait>());
    await(second->countSheet(secondKitchen, stockMoment(), std::make_shared<RsBookingWait>()));
    EXPECT_LT(consumedRowsOf(u"tea"_qs), kBacklog / 2) << "answered while the other tenant's backlog books";
    const std::vector<RsCountRow> sheet = await(std::move(longWait));
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet.front().theoreticalQty, -2.0 * kBacklog);
}

// A new recipe's earlier sales book in the background: a purchase and its
// void answer meanwhile after the sales rung so far, not after the backlog.
TEST_F(ConsumptionTest, APurchaseAndItsVoidDoNotWaitForABacklog)
{
    const auto restaurant = service();
    const QString kitchen = teaBacklog(restaurant, 10);
    constexpr int kBacklog = kTeaBacklog;

    RsPurchaseInput purchase;
    purchase.warehouseId = kitchen;
    purchase.date = stockMoment();
    purchase.lines = {{u"m1"_qs, 100.0, u"g"_qs, 50.0}};
    const QString id = await(restaurant->createPurchase(purchase, {}));
    EXPECT_LT(consumedRowsOf(u"tea"_qs), kBacklog / 2) << "the purchase answered while the backlog books";
    await(restaurant->voidPurchase(id, {}));
    EXPECT_LT(consumedRowsOf(u"tea"_qs), kBacklog / 2) << "the void answered while the backlog books";
    settle(restaurant);
    EXPECT_EQ(consumedRowsOf(u"tea"_qs), kBacklog);
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), -2.0 * kBacklog);
}

// A backlog booked under the weighted average while no till checks: the
// booking keeps the running stock figures up with what it writes, so the
// till's first check afterwards adds a step's movements, not the whole
// backlog's.
TEST_F(ConsumptionTest, TheFirstCheckAfterAQuietBacklogAddsOnlyItsLastStep)
{
    const auto restaurant = service();
    await(restaurant->warmUp());
    constexpr qint64 kPerStep = 20;
    teaBacklog(restaurant, kPerStep);
    settle(restaurant); // a manager waits: nothing reads the figures meanwhile
    ASSERT_EQ(consumedRowsOf(u"tea"_qs), kTeaBacklog);

    int rowsRead = 0;
    {
        LedgerRowsRead counter(db);
        await(restaurant->shortagesForCart({{u"tea"_qs, 1}}));
        rowsRead = counter.rows();
    }
    EXPECT_LE(rowsRead, kPerStep + 5) << "not the " << kTeaBacklog << " movements the backlog wrote";
}

// A count sheet and a count's approval must see every sale made before them:
// they wait for the backlog, say what is left as it moves, and, once left,
// read and write nothing while the backlog goes on booking.
TEST_F(ConsumptionTest, ACountWaitsForTheBacklogSayingWhatIsLeftAndCanBeLeft)
{
    const auto restaurant = service();
    const QString kitchen = teaBacklog(restaurant, 20);
    constexpr int kBacklog = kTeaBacklog;

    auto waited = std::make_shared<RsBookingWait>();
    std::vector<qint64> told;
    QObject::connect(waited.get(), &RsBookingWait::leftChanged, waited.get(), [&](qint64 left) { told.push_back(left); });
    const std::vector<RsCountRow> sheet = await(restaurant->countSheet(kitchen, stockMoment(), waited));
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet.front().theoreticalQty, -2.0 * kBacklog) << "every earlier sale booked first";
    ASSERT_GE(told.size(), 3u);
    EXPECT_GT(told.front(), 0);
    EXPECT_TRUE(std::is_sorted(told.rbegin(), told.rend())) << "what is left only goes down";

    // Another dish's earlier sales, and its first recipe.
    await(db.transaction([](db::Session& s) {
        for (int n = 0; n < kBacklog; ++n)
            s.insert(LocalSaleItemsCompanion::insert(QStringLiteral("coffee-%1").arg(n), u"old"_qs, u"coffee"_qs, 1, 1, 1));
    }));
    settle(restaurant);
    await(restaurant->saveRecipe(consumedLines({{"m1", 3}}), u"قهوة"_qs, u"coffee"_qs, {}, 1));
    for (const bool approving : {false, true}) {
        SCOPED_TRACE(approving ? "an approval" : "a sheet");
        auto leaving = std::make_shared<RsBookingWait>();
        QObject::connect(leaving.get(), &RsBookingWait::leftChanged, leaving.get(), [&](qint64 left) {
            if (left > 0)
                leaving->leave();
        });
        if (approving) {
            EXPECT_THROW(await(restaurant->approveCount({{u"m1"_qs, 0.0}}, stockMoment(), {}, kitchen, leaving)),
                         RsBookingWaitLeft);
        } else {
            EXPECT_THROW(await(restaurant->countSheet(kitchen, stockMoment(), leaving)), RsBookingWaitLeft);
        }
    }
    EXPECT_TRUE(rows(db.localRsCounts()).empty()) << "a count left while it waited is not approved";
    settle(restaurant);
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), -2.0 * kBacklog - 3.0 * kBacklog);
}

// A dish's first recipe over a history where one line in four is the
// dish's: the progress and a count's wait count the dish's lines left to
// book, not every sale line the look passes on its way. After a start, the
// look through every earlier line is a check with nothing known to book,
// and a waiting count says so instead of counting lines.
TEST_F(ConsumptionTest, TheProgressAndACountsWaitCountTheDishsLinesLeftNotEveryLinePassed)
{
    constexpr int kLines = 400;
    constexpr int kDish = kLines / 4;
    const auto restaurant = service();
    RsSalesSync::of(database)->setStepLimits({.lines = 50, .time = std::chrono::hours(1), .pause = {}});
    material(u"m1"_qs, 1.0);
    const QString kitchen = await(restaurant->defaultWarehouseId());
    await(db.transaction([](db::Session& s) {
        auto event = LocalSaleEventsCompanion::insert(u"old"_qs, u"pos-1"_qs, 1, u"old"_qs, u"shift-1"_qs, u"e1"_qs,
                                                      1.0, u"cash"_qs, stockMoment().addDays(-1));
        event.beneficiaryId = kStockTenant;
        s.insert(event);
        for (int n = 0; n < kLines; ++n)
            s.insert(LocalSaleItemsCompanion::insert(QStringLiteral("old-%1").arg(n), u"old"_qs,
                                                     n % 4 ? u"water"_qs : u"tea"_qs, 1, 1, 1));
    }));
    settle(restaurant); // looked at: no recipe yet

    qint64 total = 0;
    qint64 done = 0;
    QObject watching; // the connections end with the test
    QObject::connect(restaurant->consumptionProgress().get(), &RsConsumptionProgress::changed, &watching,
                     [&](const RsConsumptionState& state) {
                         total = std::max(total, state.total);
                         done = state.done;
                     });
    await(restaurant->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1)); // reaches back
    auto waited = std::make_shared<RsBookingWait>();
    std::vector<qint64> told;
    QObject::connect(waited.get(), &RsBookingWait::leftChanged, waited.get(), [&](qint64 left) { told.push_back(left); });
    await(restaurant->countSheet(kitchen, stockMoment(), waited));
    settle(restaurant);
    EXPECT_EQ(consumedRowsOf(u"tea"_qs), kDish);
    EXPECT_EQ(total, kDish) << "the dish's lines, not the " << kLines << " lines looked through";
    EXPECT_EQ(done, kDish);
    ASSERT_FALSE(told.empty());
    EXPECT_GT(told.front(), 0);
    EXPECT_LE(told.front(), kDish);
    EXPECT_TRUE(std::is_sorted(told.rbegin(), told.rend())) << "what is left only goes down";

    // A start: every earlier line is looked through again, a step at a time.
    const auto started = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("stock.db")));
    const auto afterStart = std::make_shared<RestaurantService>(started, prefs, kStockTenant,
                                                                [n = idCount] { return QStringLiteral("id-%1").arg(++*n); },
                                                                clock);
    RsSalesSync::of(started)->setStepLimits({.lines = 50, .time = std::chrono::hours(1), .pause = {}});
    auto checking = std::make_shared<RsBookingWait>();
    std::vector<std::pair<qint64, bool>> shown;
    const auto record = [&] { shown.emplace_back(checking->left(), checking->checking()); };
    QObject::connect(checking.get(), &RsBookingWait::leftChanged, checking.get(), record);
    QObject::connect(checking.get(), &RsBookingWait::checkingChanged, checking.get(), record);
    await(afterStart->countSheet(kitchen, stockMoment(), checking));
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](const auto& s) { return s.first <= 0; }))
        << "nothing is known to book";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& s) { return s.second; }))
        << "the wait says the earlier lines are being looked through";
    EXPECT_FALSE(checking->checking()) << "over once the look is";
    started->close();
}

// The file's log of sales changed is read a number of changes at a time:
// one sale changed many times before a void must not end the reading short
// of the void.
TEST_F(ConsumptionTest, ASaleChangedManyTimesDoesNotHideALaterVoid)
{
    const auto restaurant = service();
    await(restaurant->saveRecipe(consumedLines({{"m1", 3}}), u"شاي"_qs, u"tea"_qs, {}, 1));
    sale(u"x"_qs, stockMoment(), {{u"x-1"_qs, u"tea"_qs}});
    sale(u"toggled"_qs, stockMoment(), {{u"t-1"_qs, u"water"_qs}});
    settle(restaurant);
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), -3.0);
    await(db.transaction([](db::Session& s) {
        for (int n = 0; n < 500; ++n)
            s.customStatement(n % 2 ? u"UPDATE local_sale_events SET status = 'completed' WHERE event_id = 'toggled'"_qs
                                    : u"UPDATE local_sale_events SET status = 'held' WHERE event_id = 'toggled'"_qs,
                              {});
    }));
    setSaleStatus(u"x"_qs, u"voided"_qs);
    await(restaurant->syncSales());
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 0.0) << "the void given back before the sync returned";
}

// A wait left once everything it waited for is booked, before the count
// goes on (the press and the last step in one turn of the event loop):
// the count is approved and the wait does not say it was left.
TEST_F(ConsumptionTest, LeavingAWaitThatIsOverChangesNothing)
{
    const auto restaurant = service();
    RsSalesSync::of(database)->setStepLimits({.lines = 20, .time = std::chrono::hours(1), .pause = {}});
    material(u"m1"_qs, 1.0);
    const QString kitchen = await(restaurant->defaultWarehouseId());
    oldSale(u"tea"_qs, 300);
    settle(restaurant);
    await(restaurant->saveRecipe(consumedLines({{"m1", 2}}), u"شاي"_qs, u"tea"_qs, {}, 1)); // reaches back
    auto waited = std::make_shared<RsBookingWait>();
    QObject watching;
    QObject::connect(restaurant->consumptionProgress().get(), &RsConsumptionProgress::changed, &watching,
                     [&](const RsConsumptionState& state) {
                         if (!state.running && waited->left() > 0)
                             waited->leave();
                     });
    bool threw = false;
    try {
        await(restaurant->approveCount({{u"m1"_qs, 0.0}}, stockMoment(), {}, kitchen, waited));
    } catch (const RsBookingWaitLeft&) {
        threw = true;
    }
    EXPECT_FALSE(threw);
    EXPECT_FALSE(waited->isLeft()) << "the screen reads it as 'not approved'";
    EXPECT_FALSE(rows(db.localRsCounts()).empty());
}
