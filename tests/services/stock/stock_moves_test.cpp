/*
 * Exercises the stock side of the restaurant service: transfers, adjustments, waste, inventory
 * counts, expenses and the watched lists. It also checks that refused calls leave every ledger
 * table untouched. Each test starts from the fixture's SetUp: two warehouses of kStockTenant, one
 * of kStockOtherTenant, and material m1 with 2.0. It drives the service, reads back the movement,
 * audit, waste, expense and count tables, and compares exact rows or totals. The last two tests
 * use teaWithStock to check that pending sales are booked before a sheet, count or purchase reads
 * the stock.
 */
#include "services/stock/stock_fixture.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// Passed as the acting employee to every call, and expected back in each row's createdBy.
const QString kMover = QStringLiteral("emp-3");

// The fixture supplies db, clock, service(), material(), move(), sale(), settle(), rows() and
// stockMoment(). This class only adds the warehouses and read-back helpers the tests share.
class StockMovesTest : public StockFixture {
protected:
    // Runs before each test, so every test sees the same three warehouses and the single material
    // m1.
    void SetUp() override
    {
        // w1 and w2 belong to the tested tenant, so transfers and counts between them are allowed.
        for (const QString& id : {u"w1"_qs, u"w2"_qs})
            warehouseOf(id, kStockTenant);
        // A warehouse of the other tenant, used to prove that calls never reach across tenants.
        warehouseOf(u"w-other"_qs, kStockOtherTenant);
        // m1 is the material most moves use; the tests expect 2.0 back as its cost now.
        material(u"m1"_qs, 2.0);
    }

    // Inserts a warehouse row whose name equals its id, then stamps the tenant before writing it.
    void warehouseOf(const QString& id, const QString& tenant)
    {
        auto row = LocalRsWarehousesCompanion::insert(id, id, stockMoment());
        row.beneficiaryId = tenant;
        await(db.insert(row));
    }

    // A warehouse of std::nullopt leaves the filter open, so the stock map sums every warehouse. A
    // missing m1 entry reads as 0.0.
    double onHand(const std::optional<QString>& warehouse)
    {
        RsStockFilter filter;
        filter.warehouseId = warehouse;
        return await(service()->stockMap(filter)).value(u"m1"_qs, 0.0);
    }

    // Tea sold by the 10 g of its material, with 100 g of it in the kitchen.
    std::pair<std::shared_ptr<RestaurantService>, QString> teaWithStock()
    {
        // m-tea is created with 1.0, which the purchase tests later use as the cost of the stock
        // already held.
        material(u"m-tea"_qs, 1.0);
        const auto restaurant = service();
        // The recipe uses 10 g of m-tea per tea, so each tea sold lowers the stock by 10.
        await(restaurant->saveRecipe({{u"m-tea"_qs, 10.0, u"g"_qs, 0.0}}, u"شاي"_qs, u"tea"_qs, {}, 1.0));
        // Settles the work the recipe save started, so later sales find the recipe in place.
        settle(restaurant);
        const QString kitchen = await(restaurant->defaultWarehouseId());
        // Books 100 g dated the day before stockMoment, so the stock exists before any sale the
        // tests make.
        move({RsMovementType::adjustmentIn, 100.0, 1.0, kitchen, stockMoment().addDays(-1), {}, {}, kStockTenant,
              u"m-tea"_qs});
        return {restaurant, kitchen};
    }

    // Sums the rows of the six tables a stock call can write. Setup rows such as warehouses and
    // materials are not counted, so refused calls can be checked against 0.
    std::size_t writtenRows()
    {
        return rows(db.localRsMovements()).size() + rows(db.localRsAudit()).size() + rows(db.localRsWaste()).size()
               + rows(db.localRsExpenses()).size() + rows(db.localRsCounts()).size()
               + rows(db.localRsCountItems()).size();
    }
};

// Live lists deliver asynchronously. This helper waits until the first value arrives, then returns
// it.
template <typename Row>
std::vector<Row> liveRowsOnceDelivered(const RsLiveRows<Row>& list)
{
    // If the wait runs out, the expectation fails and an empty vector is returned, so the caller's
    // size checks fail too rather than crash.
    EXPECT_TRUE(waitUntil([&] { return list->value().has_value(); }));
    return list->value().value_or(std::vector<Row>{});
}

} // namespace

// A transfer moves the quantity between two warehouses at the cost now,
// both halves sharing one transfer id; the total over all warehouses stays.
TEST_F(StockMovesTest, TransferMovesBetweenWarehousesAtTheCostNow)
{
    // Stock of m1 starts as a single purchase of 10 in w1.
    move({RsMovementType::purchase, 10.0, 2.0, u"w1"_qs});
    // Moves 4 from w1 to w2. Expected result: w1 holds 10 - 4 = 6, w2 holds 4, and the
    // all-warehouse total stays 10.
    await(service()->transfer(u"w1"_qs, u"m1"_qs, u"w2"_qs, kMover, 4.0));
    EXPECT_DOUBLE_EQ(onHand(u"w1"_qs), 6.0);
    EXPECT_DOUBLE_EQ(onHand(u"w2"_qs), 4.0);
    EXPECT_DOUBLE_EQ(onHand(std::nullopt), 10.0);

    const auto moves = rows(db.localRsMovements());
    // One purchase row plus the transfer's two halves.
    ASSERT_EQ(moves.size(), 3u);
    const auto audit = rows(db.localRsAudit());
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit.front().action, u"Stock transferred"_qs);
    EXPECT_EQ(audit.front().entityType, u"transfer"_qs);
    // The audit value is the transferred quantity written with one decimal.
    EXPECT_EQ(audit.front().newValue, u"4.0"_qs);
    // moves[0] is the purchase; the two transfer halves follow it.
    for (const auto& m : {moves[1], moves[2]}) {
        EXPECT_EQ(m.referenceType, u"transfer"_qs);
        // Both halves point to the one transfer id recorded in the audit entry.
        EXPECT_EQ(m.referenceId, audit.front().entityId);
        EXPECT_DOUBLE_EQ(m.unitCost.value_or(-1), 2.0);
        // The total cost is the quantity times the cost now: 4 * 2.0 = 8.0.
        EXPECT_DOUBLE_EQ(m.totalCost.value_or(-1), 8.0);
        EXPECT_EQ(m.createdBy, kMover);
        // The halves are dated at the service clock's current moment, not at the purchase date.
        EXPECT_EQ(m.movementDate, stockMoment());
    }
}

// Adjustments and waste at the cost now: the movement, its record and the
// audit text, and a waste of a material without any cost kept without one.
TEST_F(StockMovesTest, AdjustmentsAndWasteAreBookedWithTheirCost)
{
    // m-free is created without a cost, so its waste below has nothing to price.
    material(u"m-free"_qs);
    const auto restaurant = service();
    // The bool picks the direction: true books an inflow, false an outflow.
    await(restaurant->adjustStock(true, u"m1"_qs, u"جرد يدوي"_qs, kMover, u"w1"_qs, 2.5));
    await(restaurant->adjustStock(false, u"m1"_qs, u"تالف"_qs, kMover, u"w1"_qs, 1.0));
    await(restaurant->recordWaste(u"m1"_qs, u"سقط"_qs, u"انسكاب"_qs, kMover, u"w1"_qs, 0.5));
    // The waste notes are left empty here, which the test expects to come back as such.
    await(restaurant->recordWaste(u"m-free"_qs, std::nullopt, u"انتهاء"_qs, kMover, u"w1"_qs, 3.0));

    // Rows are expected in call order. Quantities are signed: inflows are positive, adjustment
    // outflows and waste are negative.
    const struct {
        QString type;
        QString material;
        double quantity;
        std::optional<double> unitCost;
        QString referenceType;
        QString notes;
    } expectedMoves[] = {
        {u"ADJUSTMENT_IN"_qs, u"m1"_qs, 2.5, 2.0, u"adjustment"_qs, u"جرد يدوي"_qs},
        {u"ADJUSTMENT_OUT"_qs, u"m1"_qs, -1.0, 2.0, u"adjustment"_qs, u"تالف"_qs},
        {u"WASTE"_qs, u"m1"_qs, -0.5, 2.0, u"waste"_qs, u"انسكاب"_qs},
        {u"WASTE"_qs, u"m-free"_qs, -3.0, std::nullopt, u"waste"_qs, u"انتهاء"_qs},
    };
    const auto moves = rows(db.localRsMovements());
    ASSERT_EQ(moves.size(), std::size(expectedMoves));
    for (std::size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& e = expectedMoves[i];
        EXPECT_EQ(moves[i].movementType, e.type);
        EXPECT_EQ(moves[i].materialId, e.material);
        EXPECT_DOUBLE_EQ(moves[i].quantity, e.quantity);
        EXPECT_EQ(moves[i].unitCost, e.unitCost);
        // A total cost is present exactly when a unit cost is present.
        EXPECT_EQ(moves[i].totalCost.has_value(), e.unitCost.has_value());
        EXPECT_EQ(moves[i].referenceType, e.referenceType);
        EXPECT_EQ(moves[i].notes, e.notes);
        EXPECT_EQ(moves[i].warehouseId, u"w1"_qs);
        EXPECT_EQ(moves[i].createdBy, kMover);
        EXPECT_EQ(moves[i].beneficiaryId, kStockTenant);
    }
    // An adjustment has no separate record to reference, so its referenceId stays empty.
    EXPECT_FALSE(moves[0].referenceId.has_value());

    const auto waste = rows(db.localRsWaste());
    ASSERT_EQ(waste.size(), 2u);
    // The waste movement's referenceId points to its waste row.
    EXPECT_EQ(moves[2].referenceId, waste[0].id);
    EXPECT_DOUBLE_EQ(waste[0].quantity, 0.5);
    // The waste cost is 0.5 * 2.0 = 1.0.
    EXPECT_EQ(waste[0].cost, 1.0);
    EXPECT_EQ(waste[0].reason, u"انسكاب"_qs);
    EXPECT_EQ(waste[0].notes, u"سقط"_qs);
    EXPECT_EQ(waste[0].wasteDate, stockMoment());
    // m-free has no cost, so its waste row has none either, rather than 0.
    EXPECT_EQ(waste[1].cost, std::nullopt);

    std::vector<QString> auditTexts;
    for (const auto& a : rows(db.localRsAudit()))
        auditTexts.push_back(a.action + u": "_qs + a.newValue.value_or(QString()));
    // Adjustments carry a sign and the reason in parentheses; waste shows the quantity unsigned.
    EXPECT_EQ(auditTexts, (std::vector<QString>{u"Stock adjusted: +2.5 (جرد يدوي)"_qs, u"Stock adjusted: -1.0 (تالف)"_qs,
                                                u"Waste recorded: 0.5 (انسكاب)"_qs, u"Waste recorded: 3.0 (انتهاء)"_qs}));
}

// Refused moves name their reason and write nothing. The same warehouse
// twice and an empty reason are found before a bad quantity.
TEST_F(StockMovesTest, RefusedMovesWriteNothing)
{
    // NaN, infinity and 1e300 are each refused as quantities, alongside 0 and negatives.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    using Call = std::function<QCoro::Task<void>(RestaurantService&)>;
    const auto transferOf = [](QString from, QString to, double q) -> Call {
        return [=](RestaurantService& r) { return r.transfer(from, u"m1"_qs, to, kMover, q); };
    };
    const auto adjustOf = [](QString warehouse, QString reason, double q) -> Call {
        return [=](RestaurantService& r) { return r.adjustStock(false, u"m1"_qs, reason, kMover, warehouse, q); };
    };
    const auto wasteOf = [](QString warehouse, double q) -> Call {
        return [=](RestaurantService& r) { return r.recordWaste(u"m1"_qs, {}, u"x"_qs, kMover, warehouse, q); };
    };
    const QString invalid = u"كمية غير صالحة"_qs;
    const QString unknown = u"المخزن غير موجود"_qs;
    const struct {
        const char* name;
        Call call;
        QString message;
    } cases[] = {
        {"transfer to the same warehouse", transferOf(u"w1"_qs, u"w1"_qs, 5.0), u"المخزن المصدر والوجهة متطابقان"_qs},
        {"same warehouse, bad quantity too", transferOf(u"w1"_qs, u"w1"_qs, -1.0), u"المخزن المصدر والوجهة متطابقان"_qs},
        {"transfer of 0", transferOf(u"w1"_qs, u"w2"_qs, 0.0), invalid},
        {"transfer of NaN", transferOf(u"w1"_qs, u"w2"_qs, nan), invalid},
        {"transfer of infinity", transferOf(u"w1"_qs, u"w2"_qs, inf), invalid},
        {"transfer beyond any stock", transferOf(u"w1"_qs, u"w2"_qs, 1e300), invalid},
        {"transfer from an unknown warehouse", transferOf(u"w9"_qs, u"w2"_qs, 1.0), unknown},
        {"transfer to another tenant's warehouse", transferOf(u"w1"_qs, u"w-other"_qs, 1.0), unknown},
        {"adjustment without a reason", adjustOf(u"w1"_qs, u"   "_qs, 1.0), u"سبب التعديل مطلوب"_qs},
        {"no reason, bad quantity too", adjustOf(u"w1"_qs, u" "_qs, -1.0), u"سبب التعديل مطلوب"_qs},
        {"adjustment of a negative quantity", adjustOf(u"w1"_qs, u"r"_qs, -2.0), invalid},
        {"adjustment of NaN", adjustOf(u"w1"_qs, u"r"_qs, nan), invalid},
        {"adjustment in another tenant's warehouse", adjustOf(u"w-other"_qs, u"r"_qs, 1.0), unknown},
        {"waste of 0", wasteOf(u"w1"_qs, 0.0), invalid},
        {"waste of infinity", wasteOf(u"w1"_qs, inf), invalid},
        {"waste in an unknown warehouse", wasteOf(u"w9"_qs, 1.0), unknown},
    };
    // One service instance serves every case, so a row written by one case would also fail every
    // later case's check.
    const auto restaurant = service();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(c.call(*restaurant));
            ADD_FAILURE() << "the move was taken";
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Checked after every case, whether or not it threw, so a refusal must leave all six
        // tables empty.
        EXPECT_EQ(writtenRows(), 0u);
    }
}

// The count sheet lists every active material of the tenant by name with
// what the warehouse held at the limit.
TEST_F(StockMovesTest, CountSheetHoldsTheWarehouseAtTheLimit)
{
    // m2 is active and has no movements, so it is expected on the sheet with 0.
    material(u"m2"_qs, std::nullopt, std::nullopt, 1000.0, kStockTenant, u"أرز"_qs);
    // m3 is created with false as its last argument and is expected to be left off the sheet.
    material(u"m3"_qs, std::nullopt, std::nullopt, 1000.0, kStockTenant, u"زيت"_qs, false);
    // m4 belongs to the other tenant and is expected to be left off the sheet.
    material(u"m4"_qs, std::nullopt, std::nullopt, 1000.0, kStockOtherTenant, u"بصل"_qs);
    const QDateTime limit = stockMoment();
    // The limit itself is included: 10 bought before it, minus 3 sold at it, gives 7.
    move({RsMovementType::purchase, 10.0, 2.0, u"w1"_qs, limit.addDays(-1)});
    move({RsMovementType::saleTheoretical, -3.0, 2.0, u"w1"_qs, limit});
    // A purchase one second after the limit is excluded from the sheet.
    move({RsMovementType::purchase, 100.0, 2.0, u"w1"_qs, limit.addSecs(1)});
    // Stock in w2 does not count toward a w1 sheet.
    move({RsMovementType::purchase, 50.0, 2.0, u"w2"_qs, limit.addDays(-1)});

    const auto sheet = await(service()->countSheet(u"w1"_qs, limit));
    std::vector<std::pair<QString, double>> got;
    for (const RsCountRow& row : sheet)
        got.emplace_back(row.material.id, row.theoreticalQty);
    // The expected order follows the material names.
    EXPECT_EQ(got, (std::vector<std::pair<QString, double>>{{u"m1"_qs, 7.0}, {u"m2"_qs, 0.0}})) << "\"m1\" sorts before \"أرز\"";
}

// Approval compares each counted material with what the ledger held at the
// count date and adjusts the difference, dated then, at the cost now.
TEST_F(StockMovesTest, ApprovedCountAdjustsTheDifferences)
{
    // m2 to m5 are created with 1.5, which the count items report as their unit cost.
    for (const QString& id : {u"m2"_qs, u"m3"_qs, u"m4"_qs, u"m5"_qs})
        material(id, 1.5);
    const QDateTime countDate = stockMoment().addDays(-3);
    const QDateTime before = countDate.addDays(-1);
    // Every material gets 10 in w1 the day before the count, so each has 10 in theory.
    for (const QString& id : {u"m1"_qs, u"m2"_qs, u"m3"_qs, u"m4"_qs, u"m5"_qs})
        move({RsMovementType::purchase, 10.0, 2.0, u"w1"_qs, before, {}, {}, kStockTenant, id});
    move({RsMovementType::purchase, 99.0, 2.0, u"w1"_qs, countDate.addSecs(1)}); // after the count
    move({RsMovementType::purchase, 99.0, 2.0, u"w2"_qs, before});                  // another warehouse

    // These counted quantities produce the expected adjustments m1 -2.5, m4 +2 and m-new +2. m2
    // matches exactly. m3 differs by 5e-10 and gets no adjustment, so tiny differences are treated
    // as equal. m4 appears twice and only the last value, 12, is kept. m5 is not counted and gets
    // no item.
    const QString id = await(service()->approveCount({{u"m1"_qs, 7.5},
                                                      {u"m2"_qs, 10.0},
                                                      {u"m3"_qs, 10.0000000005},
                                                      {u"m4"_qs, 1.0},
                                                      {u"m4"_qs, 12.0},
                                                      {u"m-new"_qs, 2.0}},
                                                     countDate, kMover, u"w1"_qs));

    const auto counts = rows(db.localRsCounts());
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts.front().id, id);
    EXPECT_EQ(counts.front().countDate, countDate);
    EXPECT_EQ(counts.front().status, u"approved"_qs);
    EXPECT_EQ(counts.front().createdBy, kMover);

    const struct {
        QString material;
        double theoretical;
        double actual;
        std::optional<double> unitCost;
    } expectedItems[] = {
        {u"m1"_qs, 10.0, 7.5, 2.0},
        {u"m2"_qs, 10.0, 10.0, 1.5},
        {u"m3"_qs, 10.0, 10.0000000005, 1.5},
        {u"m4"_qs, 10.0, 12.0, 1.5}, // counted twice: the last quantity, once
        {u"m-new"_qs, 0.0, 2.0, std::nullopt},
    };
    const auto items = rows(db.localRsCountItems());
    ASSERT_EQ(items.size(), std::size(expectedItems));
    for (const auto& e : expectedItems) {
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& r) { return r.materialId == e.material; });
        ASSERT_NE(item, items.end()) << e.material.toStdString();
        EXPECT_EQ(item->countId, id);
        EXPECT_DOUBLE_EQ(item->theoreticalQty, e.theoretical);
        EXPECT_DOUBLE_EQ(item->actualQty, e.actual);
        EXPECT_EQ(item->unitCost, e.unitCost);
    }

    std::vector<std::pair<QString, double>> adjustments;
    // Adjustments are read in table order, so they must be written in the order the materials were
    // counted.
    for (const auto& m : rows(db.localRsMovements())) {
        if (m.movementType != u"COUNT_ADJUSTMENT"_qs)
            continue;
        adjustments.emplace_back(m.materialId, m.quantity);
        // Adjustments are dated at the count date, not at the service clock.
        EXPECT_EQ(m.movementDate, countDate);
        EXPECT_EQ(m.referenceId, id);
        EXPECT_EQ(m.warehouseId, u"w1"_qs);
        EXPECT_EQ(m.createdBy, kMover);
    }
    EXPECT_EQ(adjustments, (std::vector<std::pair<QString, double>>{{u"m1"_qs, -2.5}, {u"m4"_qs, 2.0}, {u"m-new"_qs, 2.0}}));
    const auto audit = rows(db.localRsAudit());
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit.front().action, u"Inventory counted"_qs);
    // Counts the five distinct materials left after duplicates are merged.
    EXPECT_EQ(audit.front().newValue, u"5 materials"_qs);
}

// A refused count writes no count, no items, no movements and no audit entry. Quantity, date and
// warehouse are each validated.
TEST_F(StockMovesTest, RefusedCountsWriteNothing)
{
    const struct {
        const char* name;
        std::vector<RsCountedQuantity> counted;
        QDateTime date;
        QString warehouse;
        QString message;
    } cases[] = {
        {"a negative quantity", {{u"m1"_qs, 1.0}, {u"m2"_qs, -0.5}}, stockMoment(), u"w1"_qs, u"كمية غير صالحة"_qs},
        {"NaN", {{u"m1"_qs, std::nan("")}}, stockMoment(), u"w1"_qs, u"كمية غير صالحة"_qs},
        {"infinity", {{u"m1"_qs, std::numeric_limits<double>::infinity()}}, stockMoment(), u"w1"_qs, u"كمية غير صالحة"_qs},
        {"beyond any stock", {{u"m1"_qs, 1e300}}, stockMoment(), u"w1"_qs, u"كمية غير صالحة"_qs},
        {"no date", {{u"m1"_qs, 1.0}}, QDateTime(), u"w1"_qs, u"تاريخ غير صالح"_qs},
        {"another tenant's warehouse", {{u"m1"_qs, 1.0}}, stockMoment(), u"w-other"_qs, u"المخزن غير موجود"_qs},
    };
    // Each case uses a fresh service() instance, and writtenRows must stay 0 after each one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(service()->approveCount(c.counted, c.date, kMover, c.warehouse));
            ADD_FAILURE() << "the count was approved";
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(writtenRows(), 0u);
    }
}

// An expense and its void are each written with their audit entry; a
// second void changes nothing and is not audited again; only the tenant's
// own expenses can be voided.
TEST_F(StockMovesTest, ExpensesAndTheirVoids)
{
    const auto restaurant = service();
    // The amount is the last argument. The expense is dated at the service clock and has no
    // warehouse.
    await(restaurant->addExpense(u"كهرباء"_qs, u"فاتورة مارس"_qs, kMover, 120.5));
    // An expense of the other tenant, with no description and no employee, is there to show that
    // lists and voids stay within one tenant.
    await(service(kStockOtherTenant)->addExpense(u"غاز"_qs, std::nullopt, std::nullopt, 10.0));
    // The watched list shows only this tenant's expense.
    const auto mine = liveRowsOnceDelivered(restaurant->watchExpenses());
    ASSERT_EQ(mine.size(), 1u);
    const LocalRsExpense& expense = mine.front();
    EXPECT_EQ(expense.category, u"كهرباء"_qs);
    EXPECT_DOUBLE_EQ(expense.amount, 120.5);
    EXPECT_EQ(expense.expenseDate, stockMoment());
    EXPECT_EQ(expense.description, u"فاتورة مارس"_qs);
    EXPECT_EQ(expense.status, u"posted"_qs);
    EXPECT_EQ(expense.warehouseId, std::nullopt);

    await(restaurant->voidExpense(expense.id, kMover));
    // The second void of the same expense must be a no-op; the audit check below proves it adds no
    // second entry.
    await(restaurant->voidExpense(expense.id, kMover));
    // Rows are read in insertion order, so index 1 is the other tenant's expense.
    const auto theirs = rows(db.localRsExpenses());
    // Both an unknown id and another tenant's id are refused with the same message.
    for (const QString& id : {u"nope"_qs, theirs[1].id}) {
        try {
            await(restaurant->voidExpense(id, kMover));
            ADD_FAILURE() << "voided " << id.toStdString();
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), u"المصروف غير موجود"_qs);
        }
    }
    EXPECT_EQ(rows(db.localRsExpenses())[0].status, u"voided"_qs);
    EXPECT_EQ(rows(db.localRsExpenses())[1].status, u"posted"_qs);
    std::vector<QString> auditTexts;
    for (const auto& a : rows(db.localRsAudit())) {
        if (a.beneficiaryId == kStockTenant)
            auditTexts.push_back(a.action + u": "_qs + a.newValue.value_or(QString()));
    }
    // The void's audit entry has no newValue, so it reads with an empty tail.
    EXPECT_EQ(auditTexts, (std::vector<QString>{u"Expense created: كهرباء 120.5"_qs, u"Expense voided: "_qs}));

    // Negative, NaN, infinite and very large finite amounts are all refused, leaving only the two
    // expenses written above.
    for (const double amount : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e308}) {
        EXPECT_THROW(await(restaurant->addExpense(u"x"_qs, std::nullopt, kMover, amount)), RsArgumentError) << amount;
    }
    EXPECT_EQ(rows(db.localRsExpenses()).size(), 2u);
}

// The lists the screens follow hold the tenant's rows, newest first.
TEST_F(StockMovesTest, ListsAreTheTenantsNewestFirst)
{
    const auto restaurant = service();
    await(restaurant->recordWaste(u"m1"_qs, {}, u"أول"_qs, kMover, u"w1"_qs, 1.0));
    // Moving the clock 60 seconds on gives the second waste a later date than the first.
    clock->set(stockMoment().addSecs(60));
    await(restaurant->recordWaste(u"m1"_qs, {}, u"ثان"_qs, kMover, u"w1"_qs, 1.0));
    // The other tenant's waste goes into its own warehouse and must not show up in this tenant's
    // list.
    await(service(kStockOtherTenant)->recordWaste(u"m1"_qs, {}, u"غيري"_qs, kMover, u"w-other"_qs, 1.0));
    std::vector<QString> reasons;
    for (const auto& w : liveRowsOnceDelivered(restaurant->watchWaste()))
        reasons.push_back(w.reason);
    EXPECT_EQ(reasons, (std::vector<QString>{u"ثان"_qs, u"أول"_qs}));

    RsPurchaseInput p;
    p.warehouseId = u"w1"_qs;
    p.lines = {{u"m1"_qs, 1.0, u"g"_qs, 1.0}};
    // Purchases are made out of date order, so the list must sort by purchase date rather than by
    // insertion order.
    for (const int day : {-5, -1, -9}) {
        p.date = stockMoment().addDays(day);
        await(restaurant->createPurchase(p, {}));
    }
    std::vector<QDateTime> dates;
    for (const auto& purchase : liveRowsOnceDelivered(restaurant->watchPurchases()))
        dates.push_back(purchase.purchaseDate);
    // The list runs from the newest date to the oldest: -1, -5, -9 days.
    EXPECT_EQ(dates, (std::vector<QDateTime>{stockMoment().addDays(-1), stockMoment().addDays(-5), stockMoment().addDays(-9)}));
    // The newest purchase carries its single line as one item.
    const QString newest = liveRowsOnceDelivered(restaurant->watchPurchases()).front().id;
    EXPECT_EQ(await(restaurant->purchaseItems(newest)).size(), 1u);
}

// The count sheet, a count's approval and a purchase first book the sales
// made so far: the sheet and the count see the stock after them, and the
// purchase's weighted average is taken against what they left.
TEST_F(StockMovesTest, OperationsBookTheSalesMadeSoFarFirst)
{
    // Starts with 100 g of tea, and each tea sold takes 10 g.
    const auto [restaurant, kitchen] = teaWithStock();
    // Reads the tea's theoretical quantity off the kitchen's sheet, or -1 if tea is missing.
    const auto heldOnSheet = [&] {
        for (const RsCountRow& row : await(restaurant->countSheet(kitchen, stockMoment())))
            if (row.material.id == u"m-tea"_qs)
                return row.theoreticalQty;
        return -1.0;
    };

    sale(u"s1"_qs, stockMoment().addSecs(-300), {{u"i1"_qs, u"tea"_qs, 3}});
    // Three teas sold before the sheet is asked for: 100 - 30 = 70.
    EXPECT_DOUBLE_EQ(heldOnSheet(), 70.0);

    sale(u"s2"_qs, stockMoment().addSecs(-200), {{u"i2"_qs, u"tea"_qs, 3}});
    // Three more teas leave 40, which matches the count, so no adjustment is booked.
    await(restaurant->approveCount({{u"m-tea"_qs, 40.0}}, stockMoment(), kMover, kitchen));
    for (const auto& m : rows(db.localRsMovements()))
        EXPECT_NE(m.movementType, u"COUNT_ADJUSTMENT"_qs) << "the count matched the stock after the sale";

    // One more tea leaves 30 g held at the cost of 1.
    sale(u"s3"_qs, stockMoment().addSecs(-100), {{u"i3"_qs, u"tea"_qs, 1}});
    RsPurchaseInput p;
    p.warehouseId = kitchen;
    p.date = stockMoment();
    // 120 for 30 g is a unit cost of 4.
    p.lines = {{u"m-tea"_qs, 30.0, u"g"_qs, 120.0}}; // 30 g at 4
    await(restaurant->createPurchase(p, kMover));
    // 30 g left at 1, 30 g bought at 4.
    auto& t = db.localRsMaterials();
    // The weighted average is (30 * 1 + 30 * 4) / 60 = 150 / 60 = 2.5.
    EXPECT_DOUBLE_EQ(await(db.getSingleOrNull(db::select(t).where(t.id.equals(u"m-tea"_qs))))->averageCost.value_or(-1), 2.5);
}

// A booking run already under way when the sheet, a count or a purchase is
// asked for read the sales before the latest one: they wait for a run that
// starts after them instead of joining it.
TEST_F(StockMovesTest, OperationsSeeASaleWrittenWhileARunIsUnderWay)
{
    const auto [restaurant, kitchen] = teaWithStock();
    int sales = 0;
    // One tea (10 g) sold while a run reads the sales, then the operation.
    const auto whileARunIsUnderWay = [&](auto operation) {
        auto running = restaurant->syncSales();
        const QString id = QStringLiteral("late-%1").arg(++sales);
        // The sale number starts at 101 and each id is unique, so the three calls write three
        // distinct sales.
        auto writing = db.transaction([id, n = sales](db::Session& s) {
            auto event = LocalSaleEventsCompanion::insert(id, u"pos-1"_qs, 100 + n, id, u"shift-1"_qs, u"e1"_qs, 10.0,
                                                          u"cash"_qs, stockMoment().addSecs(-60));
            event.beneficiaryId = kStockTenant;
            s.insert(event);
            s.insert(LocalSaleItemsCompanion::insert(id + u"-1"_qs, id, u"tea"_qs, 1.0, 1.0, 1.0));
        });
        // The operation is run before awaiting the write and the sync. This overlaps it with the
        // run already under way.
        const auto result = operation();
        await(std::move(writing));
        await(std::move(running));
        return result;
    };
    // Returns the tea's theoretical quantity from a sheet, or -1 if tea is missing.
    const auto held = [&](const std::vector<RsCountRow>& sheet) {
        for (const RsCountRow& row : sheet)
            if (row.material.id == u"m-tea"_qs)
                return row.theoreticalQty;
        return -1.0;
    };

    // The late sale's 10 g is taken off the 100, so the sheet shows 90.
    EXPECT_DOUBLE_EQ(held(whileARunIsUnderWay([&] { return await(restaurant->countSheet(kitchen, stockMoment())); })),
                     90.0);

    // A second late sale brings theory to 80, which matches the count of 80.
    whileARunIsUnderWay([&] { return await(restaurant->approveCount({{u"m-tea"_qs, 80.0}}, stockMoment(), kMover, kitchen)); });
    settle(restaurant);
    // Once everything settles, the stock is the counted 80, with the late sale applied only once.
    EXPECT_DOUBLE_EQ(await(restaurant->stockMap()).value(u"m-tea"_qs), 80.0) << "the shelf's 80 stays";

    RsPurchaseInput p;
    p.warehouseId = kitchen;
    p.date = stockMoment();
    p.lines = {{u"m-tea"_qs, 30.0, u"g"_qs, 120.0}}; // 30 g at 4
    // The late sale made during the purchase takes another 10 g, so this is what remains at the
    // cost of 1 when the purchase is averaged in.
    const double left = await(restaurant->stockMap()).value(u"m-tea"_qs) - 10.0;
    whileARunIsUnderWay([&] { return await(restaurant->createPurchase(p, kMover)); });
    // What the sale left at 1, 30 g bought at 4.
    auto& t = db.localRsMaterials();
    // The new average weighs the remaining stock at 1 against 30 g at 4.
    EXPECT_DOUBLE_EQ(await(db.getSingleOrNull(db::select(t).where(t.id.equals(u"m-tea"_qs))))->averageCost.value_or(-1),
                     (left * 1.0 + 120.0) / (left + 30.0));
}
