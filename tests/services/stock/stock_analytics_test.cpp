/*
 * Checks the stock analytics service against the hand-worked March ledger of
 * AnalyticsLedgerFixture. Tests cover period sales totals and lists, theoretical and counted
 * usage, and their variance. They also cover stock valuation, the dashboard, product
 * profitability, and the capped movement and audit lists. Costing-dependent tests switch the
 * rs_costing_method preference between weighted average and FIFO before calling service(), then
 * compare each row against figures traced from the ledger. settleFifo is also tested alone on
 * small lot histories.
 */
#include "services/stock/stock_analytics_ledger.h"

#include "services/stock/stock_audit.h"
#include "services/stock/stock_fifo.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using AnalyticsTest = AnalyticsLedgerFixture;

// The tolerance absorbs floating-point drift in sums such as 0.4 + 0.1 + 0.25.
constexpr double kNear = 1e-9;

// An ASSERT inside a void helper returns only from the helper, so the calling test keeps checking
// its other fields.
void expectNear(std::optional<double> actual, std::optional<double> expected, const std::string& what)
{
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected)
        EXPECT_NEAR(*actual, *expected, kNear) << what;
}

// These strings are stored in the rs_costing_method preference to pick the costing method.
const QString kFifoMethod = QStringLiteral("FIFO");
const QString kAverageMethod = QStringLiteral("WEIGHTED_AVERAGE");

} // namespace

// Sales in the base currency, and the lists of the period, against the
// ledger: the period's ends are whole seconds, other tenants stay out.
TEST_F(AnalyticsTest, PeriodTotalsAndListsFollowTheLedger)
{
    // 337 is S1's 27, plus S2's 3 dollars at a rate of 100, plus S4's 10 in its last second. The
    // refunded S3 and the April S5 stay out. Adding tenant t2's 1000 gives 1337.
    const auto stock = service();
    const struct {
        const char* name;
        QDateTime start;
        QDateTime end;
        std::optional<QString> tenant;
        double expected;
    } totals[] = {
        {"the month: a dollar sale at its rate, no voided sale", march(1, 0), marchEnd(), kStockTenant, 337.0},
        {"the last second of the month", on(3, 31, 23, 59, 59), marchEnd(), kStockTenant, 10.0},
        {"the next day starts at midnight", on(4, 1, 0), on(4, 1, 23, 59, 59).addMSecs(999), kStockTenant, 10.0},
        {"without a tenant every tenant's sales", march(1, 0), marchEnd(), std::nullopt, 1337.0},
        {"a day without sales", march(2, 0), march(2, 0).addSecs(86399), kStockTenant, 0.0},
    };
    for (const auto& c : totals)
        EXPECT_NEAR(await(service(c.tenant)->salesTotal(c.start, c.end)), c.expected, kNear) << c.name;

    const auto wasteIds = [&](std::optional<QString> warehouse, std::optional<QString> material) {
        QStringList ids;
        // Every case reads March in full; only the warehouse and material filters vary.
        for (const LocalRsWasteData& row : await(stock->wasteRows(march(1, 0), marchEnd(), warehouse, material)))
            ids << row.id;
        return ids;
    };
    // Newest first: wa3 on the 14th, wa2 on the 13th, wa1 on the 12th. Tenant t2's waste on the
    // 12th stays out.
    EXPECT_EQ(wasteIds({}, {}), (QStringList{u"wa3"_qs, u"wa2"_qs, u"wa1"_qs})) << "newest first, the tenant's only";
    EXPECT_EQ(wasteIds(u"w2"_qs, {}), QStringList{u"wa2"_qs});
    EXPECT_EQ(wasteIds({}, u"m5"_qs), QStringList{u"wa3"_qs});

    QStringList expenses;
    for (const LocalRsExpense& row : await(stock->expensesInRange(march(1, 0), marchEnd())))
        expenses << row.id;
    // e3 is voided, e4 falls on the first of April, and e5 belongs to t2.
    EXPECT_EQ(expenses, (QStringList{u"e1"_qs, u"e2"_qs})) << "posted ones of the period, oldest first";

    const auto purchaseIds = [&](std::optional<QString> warehouse) {
        QStringList ids;
        for (const LocalRsPurchase& row : await(stock->purchasesInRange(march(1, 0), marchEnd(), warehouse)))
            ids << row.id;
        return ids;
    };
    // p1 was bought in February and p-t2 belongs to the other tenant.
    EXPECT_EQ(purchaseIds({}), (QStringList{u"p4"_qs, u"p3"_qs})) << "the voided one too, newest first";
    EXPECT_EQ(purchaseIds(u"w2"_qs), QStringList{u"p4"_qs});

    // An invalid QDateTime at either end is refused with RsArgumentError rather than read as an
    // open range.
    EXPECT_THROW(await(stock->salesTotal(QDateTime(), marchEnd())), RsArgumentError);
    EXPECT_THROW(await(stock->dashboard(march(1, 0), QDateTime())), RsArgumentError);
}

// The consumption of the period per material, and what counts say was used.
TEST_F(AnalyticsTest, TheoreticalAndActualUsage)
{
    const auto stock = service();
    // costMissing marks a material consumed without any unit cost, such as m4.
    struct Usage {
        QString material;
        QString name;
        double quantity;
        std::optional<double> cost;
        bool costMissing;
    };
    const struct {
        const char* name;
        RsUsageFilter filter;
        std::vector<Usage> expected;
    } usages[] = {
        {"every material by name; a reversed sale and next month's stay out",
         {},
         {{u"m9"_qs, u"؟"_qs, 1, 1.0, false},
          {u"m1"_qs, u"دقيق"_qs, 350, 0.75, false},
          {u"m2"_qs, u"زيت"_qs, 30, 0.3, false},
          {u"m4"_qs, u"سكر"_qs, 5, std::nullopt, true},
          {u"m3"_qs, u"ملح"_qs, 2, 0.1, false}}},
        {"one material", {{}, u"m1"_qs, {}}, {{u"m1"_qs, u"دقيق"_qs, 350, 0.75, false}}},
        {"one product",
         {{}, {}, u"A"_qs},
         {{u"m1"_qs, u"دقيق"_qs, 300, 0.65, false}, {u"m2"_qs, u"زيت"_qs, 30, 0.3, false}}},
        {"a warehouse sales never consume from", {u"w2"_qs, {}, {}}, {}},
    };
    for (const auto& c : usages) {
        const std::vector<RsUsageRow> rows = await(stock->theoreticalUsage(march(1, 0), marchEnd(), c.filter));
        ASSERT_EQ(rows.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].materialId, c.expected[i].material) << c.name;
            EXPECT_EQ(rows[i].name, c.expected[i].name) << c.name;
            EXPECT_NEAR(rows[i].quantity, c.expected[i].quantity, kNear) << c.name;
            expectNear(rows[i].cost, c.expected[i].cost, c.name);
            EXPECT_EQ(rows[i].costMissing, c.expected[i].costMissing) << c.name;
        }
    }
    const std::vector<RsUsageRow> all = await(stock->theoreticalUsage(march(1, 0), marchEnd()));
    // m9 has no material row yet still reports "g".
    EXPECT_EQ(all.front().baseUnit, u"g"_qs) << "a material without its row";
    EXPECT_EQ(all[2].baseUnit, u"ml"_qs);

    // m1 in w1: 1000 before the month + 1000 bought + 100 given back - 300
    // sent to w2 - 1380 counted last = 420; in w2: 500 bought - 500 voided
    // + 300 received - 290 counted = 10. m2 in w1: 2000 + 10 back - 1930.
    const struct {
        const char* name;
        QDateTime end;
        std::optional<QString> warehouse;
        std::optional<QString> material;
        RsUsageMap expected;
    } actuals[] = {
        {"the last count of each warehouse, added up", marchEnd(), {}, {}, {{u"m1"_qs, 430.0}, {u"m2"_qs, 80.0}}},
        {"an earlier period ends before the later counts", on(3, 15, 23, 59, 59), {}, {}, {{u"m1"_qs, 400.0}, {u"m2"_qs, 80.0}}},
        {"one warehouse", marchEnd(), u"w2"_qs, {}, {{u"m1"_qs, 10.0}}},
        {"one material", marchEnd(), {}, u"m2"_qs, {{u"m2"_qs, 80.0}}},
    };
    for (const auto& c : actuals) {
        const RsUsageMap usage = await(stock->actualUsageQty(march(1, 0), c.end, c.warehouse, c.material));
        ASSERT_EQ(usage.size(), c.expected.size()) << c.name;
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_NEAR(usage.value(it.key(), -1.0), it.value(), kNear) << c.name << " " << it.key().toStdString();
    }
}

// Actual against theoretical usage under both costing methods: the actual
// cost is the counted usage at the current unit cost.
TEST_F(AnalyticsTest, VarianceByCostingMethod)
{
    struct Row {
        QString material;
        double theoreticalQty;
        double theoreticalCost;
        std::optional<double> actualQty;
        std::optional<double> actualCost;
        double wasteQty;
    };
    const struct {
        const char* name;
        QString method;
        RsUsageFilter filter;
        std::vector<Row> expected;
    } cases[] = {
        {"weighted average: the widest gap first, uncounted ones after",
         kAverageMethod,
         {},
         {{u"m2"_qs, 30, 0.3, 80, 80 * 0.012, 80},
          {u"m1"_qs, 350, 0.75, 430, 430 * 0.0025, 0},
          {u"m4"_qs, 5, 0, std::nullopt, std::nullopt, 0},
          {u"m3"_qs, 2, 0.1, std::nullopt, std::nullopt, 0}}},
        {"FIFO: the oldest open lot's cost",
         kFifoMethod,
         {},
         {{u"m2"_qs, 30, 0.3, 80, 80 * 0.01, 80},
          {u"m1"_qs, 350, 0.75, 430, 430 * 0.002, 0},
          {u"m4"_qs, 5, 0, std::nullopt, std::nullopt, 0},
          {u"m3"_qs, 2, 0.1, std::nullopt, std::nullopt, 0}}},
        {"a product: counts say nothing of it",
         kAverageMethod,
         {{}, {}, u"A"_qs},
         {{u"m1"_qs, 300, 0.65, std::nullopt, std::nullopt, 0}, {u"m2"_qs, 30, 0.3, std::nullopt, std::nullopt, 80}}},
        {"a warehouse counted but never consumed from",
         kAverageMethod,
         {u"w2"_qs, {}, {}},
         {{u"m1"_qs, 0, 0, 10, 10 * 0.0025, 0}}},
    };
    for (const auto& c : cases) {
        // The method is set before service() is called for the case.
        prefs->setString(QStringLiteral("rs_costing_method"), c.method);
        const std::vector<RsVarianceRow> rows = await(service()->variance(march(1, 0), marchEnd(), c.filter));
        ASSERT_EQ(rows.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string at = std::string(c.name) + " #" + std::to_string(i);
            EXPECT_EQ(rows[i].materialId, c.expected[i].material) << at;
            EXPECT_NEAR(rows[i].theoreticalQty, c.expected[i].theoreticalQty, kNear) << at;
            EXPECT_NEAR(rows[i].theoreticalCost, c.expected[i].theoreticalCost, kNear) << at;
            expectNear(rows[i].actualQty, c.expected[i].actualQty, at);
            expectNear(rows[i].actualCost, c.expected[i].actualCost, at);
            EXPECT_NEAR(rows[i].wasteQty, c.expected[i].wasteQty, kNear) << at;
        }
    }
}

// Stock, unit cost and value of every active material, in all warehouses
// and in one, under both methods. On hand: m1 1180 in w1 and 290 in w2; m2
// 1910 and -30; m4 -5 and m5 -10 in w1. FIFO's open lots of m1 are 470 of
// the first purchase at 0.002 and all 1000 of the second at 0.003 (the
// voided purchase's lot is gone); of m2, 1880 at 0.01.
TEST_F(AnalyticsTest, StockReportValuesStockByCostingMethod)
{
    struct Row {
        QString material;
        double quantity;
        std::optional<double> unitCost;
        std::optional<double> value;
    };
    // 470 × 0.002 + 1000 × 0.003 = 3.94 for m1's 1470 on hand.
    const double m1Fifo = 470 * 0.002 + 1000 * 0.003;
    const struct {
        const char* name;
        QString method;
        std::optional<QString> warehouse;
        std::vector<Row> expected;
    } cases[] = {
        {"weighted average, all warehouses: negative stock lowers the value",
         kAverageMethod,
         {},
         {{u"m5"_qs, -10, 0.006, -0.06},
          {u"m1"_qs, 1470, 0.0025, 1470 * 0.0025},
          {u"m2"_qs, 1880, 0.012, 1880 * 0.012},
          {u"m4"_qs, -5, std::nullopt, std::nullopt}}},
        {"weighted average, one warehouse",
         kAverageMethod,
         u"w2"_qs,
         {{u"m5"_qs, 0, 0.006, 0}, {u"m1"_qs, 290, 0.0025, 290 * 0.0025}, {u"m2"_qs, -30, 0.012, -30 * 0.012},
          {u"m4"_qs, 0, std::nullopt, std::nullopt}}},
        {"FIFO, all warehouses: each open lot at its own cost",
         kFifoMethod,
         {},
         {{u"m5"_qs, -10, 0.006, -0.06},
          {u"m1"_qs, 1470, 0.002, m1Fifo},
          {u"m2"_qs, 1880, 0.01, 18.8},
          {u"m4"_qs, -5, std::nullopt, std::nullopt}}},
        {"FIFO, one warehouse: its share at the value per unit of all",
         kFifoMethod,
         u"w2"_qs,
         {{u"m5"_qs, 0, 0.006, 0}, {u"m1"_qs, 290, 0.002, 290 * m1Fifo / 1470}, {u"m2"_qs, -30, 0.01, -0.3},
          {u"m4"_qs, 0, std::nullopt, std::nullopt}}},
    };
    for (const auto& c : cases) {
        prefs->setString(QStringLiteral("rs_costing_method"), c.method);
        const std::vector<RsStockRow> rows = await(service()->stockReport(c.warehouse));
        // Four rows: the active materials m1, m2, m4 and m5.
        ASSERT_EQ(rows.size(), c.expected.size()) << c.name << ": active materials only";
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string at = std::string(c.name) + " #" + std::to_string(i);
            EXPECT_EQ(rows[i].material.id, c.expected[i].material) << at;
            EXPECT_NEAR(rows[i].quantity, c.expected[i].quantity, kNear) << at;
            expectNear(rows[i].unitCost, c.expected[i].unitCost, at);
            expectNear(rows[i].value, c.expected[i].value, at);
        }
    }
}

// What FIFO leaves of the lots. The value is what remains of each lot at its
// cost; the unit cost stays the oldest open lot's.
TEST(FifoSettleTest, OpenLotsAndTheirValue)
{
    // Turns a braced list into a vector of lots so it fits the history's lots field.
    const auto lots = [](std::vector<RsFifoLot> l) { return l; };
    const struct {
        const char* name;
        RsFifoHistory history;
        RsFifoOpenLots expected;
    } cases[] = {
        {"10 @ 2 and 10 @ 3 with 5 consumed", {lots({{10, 2.0, {}}, {10, 3.0, {}}}), {}, 5, 0}, {2.0, 15, 40}},
        {"the first lot used up exactly", {lots({{10, 2.0, {}}, {10, 3.0, {}}}), {}, 10, 0}, {3.0, 10, 30}},
        {"returns give consumption back", {lots({{10, 2.0, {}}, {10, 3.0, {}}}), {}, 12, 4}, {2.0, 12, 34}},
        {"every lot used up: the last cost, nothing open", {lots({{10, 2.0, {}}, {10, 3.0, {}}}), {}, 25, 0}, {3.0, 0, 0}},
        {"a void takes its own purchase's lot",
         {lots({{10, 2.0, u"p1"_qs}, {10, 3.0, u"p2"_qs}}), {{u"p2"_qs, 10}}, 5, 0},
         {2.0, 5, 10}},
        {"no lot", {}, {std::nullopt, 0, 0}},
    };
    for (const auto& c : cases) {
        const RsFifoOpenLots open = settleFifo(c.history);
        expectNear(open.unitCost, c.expected.unitCost, c.name);
        EXPECT_NEAR(open.quantity, c.expected.quantity, kNear) << c.name;
        EXPECT_NEAR(open.value, c.expected.value, kNear) << c.name;
    }
}

// Stock no lot accounts for (a counted surplus) is worth the unit cost.
TEST_F(AnalyticsTest, FifoValuesStockOutsideTheLotsAtTheUnitCost)
{
    namespace T = RsMovementType;
    // m7 has an average of 9 that FIFO does not use here.
    material(u"m7"_qs, 9.0, std::nullopt, 1000.0, kStockTenant, u"ي"_qs);
    move({T::purchase, 10, 2.0, u"w1"_qs, march(1), {}, {}, kStockTenant, u"m7"_qs});
    move({T::purchase, 10, 3.0, u"w1"_qs, march(2), {}, {}, kStockTenant, u"m7"_qs});
    move({T::waste, -5, 2.0, u"w1"_qs, march(3), {}, {}, kStockTenant, u"m7"_qs});
    // The count adds 5 that no lot holds. The lots keep 5 at 2 and 10 at 3, worth 40, and the
    // surplus is valued at the unit cost of 2, giving 50.
    move({T::countAdjustment, 5, 2.0, u"w1"_qs, march(4), {}, {}, kStockTenant, u"m7"_qs});
    prefs->setString(QStringLiteral("rs_costing_method"), kFifoMethod);
    const std::vector<RsStockRow> rows = await(service()->stockReport());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().material.id, u"m7"_qs);
    EXPECT_NEAR(rows.back().quantity, 20, kNear);
    expectNear(rows.back().value, 40.0 + 5 * 2.0, "15 in lots worth 40, 5 counted over at 2");
}

// With every lot voided away, FIFO has nothing to cost stock a count found:
// the report costs and values it as the unit cost does, by the average, then
// the package price, else not at all.
TEST_F(AnalyticsTest, FifoWithoutAnOpenLotFallsBackLikeTheUnitCost)
{
    namespace T = RsMovementType;
    const struct {
        QString id;
        std::optional<double> average;
        std::optional<double> packagePrice;
        std::optional<double> expectedCost;
    } cases[] = {
        {u"v1"_qs, 4.0, 500.0, 4.0},
        {u"v2"_qs, std::nullopt, 500.0, 0.5},
        {u"v3"_qs, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        material(c.id, c.average, c.packagePrice, 1000.0, kStockTenant, c.id);
        // The purchase and its void share the reference id "p-" plus the material id, so the void
        // removes the only lot.
        move({T::purchase, 10, 2.0, u"w1"_qs, march(1), RsReferenceType::purchase, u"p-"_qs + c.id, kStockTenant, c.id});
        move({T::adjustmentOut, -10, 2.0, u"w1"_qs, march(2), RsReferenceType::purchaseVoid, u"p-"_qs + c.id,
              kStockTenant, c.id});
        // The counted 3 carries no cost of its own.
        move({T::countAdjustment, 3, std::nullopt, u"w1"_qs, march(3), {}, {}, kStockTenant, c.id});
    }
    prefs->setString(QStringLiteral("rs_costing_method"), kFifoMethod);
    const auto stock = service();
    // Both the all-warehouse report and the w1 report must fall back the same way.
    for (const std::optional<QString>& warehouse : {std::optional<QString>(), std::optional(u"w1"_qs)}) {
        const std::vector<RsStockRow> rows = await(stock->stockReport(warehouse));
        for (const auto& c : cases) {
            const std::string at = c.id.toStdString() + (warehouse ? " in w1" : " everywhere");
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const RsStockRow& r) { return r.material.id == c.id; });
            ASSERT_NE(row, rows.cend()) << at;
            EXPECT_NEAR(row->quantity, 3, kNear) << at;
            // Expected costs: v1 takes its average of 4; v2 takes its package price of 500 per
            // 1000, which is 0.5; v3 has neither and gets no cost.
            expectNear(await(stock->currentUnitCost(c.id)), c.expectedCost, at + ": the unit cost");
            expectNear(row->unitCost, c.expectedCost, at + ": the report's cost");
            expectNear(row->value, c.expectedCost ? std::optional(3 * *c.expectedCost) : std::nullopt, at + ": its value");
        }
    }
}

// The dashboard and the product list under both methods: money in the base
// currency, reversed sales out, recipe costs at today's unit costs.
TEST_F(AnalyticsTest, DashboardAndProfitability)
{
    struct Product {
        QString id;
        std::optional<double> recipeCost;
        bool costIncomplete;
        double qtySold;
        double revenue;
        double theoreticalCost;
    };
    const struct {
        const char* name;
        QString method;
        std::vector<Product> products;
        std::vector<RsProductFigure> topCostly;
    } cases[] = {
        {"weighted average",
         kAverageMethod,
         {{u"B"_qs, std::nullopt, true, 1, 300, 1.2},
          {u"A"_qs, 0.37, false, 3, 30, 0.95},
          {u"D"_qs, std::nullopt, false, 1, 7, 0},
          {u"C"_qs, 0.275, false, 0, 0, 0}},
         {{u"برجر"_qs, 0.37}, {u"سلطة"_qs, 0.275}}},
        {"FIFO",
         kFifoMethod,
         {{u"B"_qs, std::nullopt, true, 1, 300, 1.2},
          {u"A"_qs, 0.3, false, 3, 30, 0.95},
          {u"D"_qs, std::nullopt, false, 1, 7, 0},
          {u"C"_qs, 0.22, false, 0, 0, 0}},
         {{u"برجر"_qs, 0.3}, {u"سلطة"_qs, 0.22}}},
    };
    for (const auto& c : cases) {
        prefs->setString(QStringLiteral("rs_costing_method"), c.method);
        const auto stock = service();
        const std::vector<RsProfitRow> rows = await(stock->productProfitability(march(1, 0), marchEnd()));
        ASSERT_EQ(rows.size(), c.products.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string at = std::string(c.name) + " #" + std::to_string(i);
            EXPECT_EQ(rows[i].productId, c.products[i].id) << at;
            expectNear(rows[i].recipeCost, c.products[i].recipeCost, at);
            EXPECT_EQ(rows[i].costIncomplete, c.products[i].costIncomplete) << at;
            EXPECT_NEAR(rows[i].qtySold, c.products[i].qtySold, kNear) << at;
            EXPECT_NEAR(rows[i].revenue, c.products[i].revenue, kNear) << at;
            EXPECT_NEAR(rows[i].theoreticalCost, c.products[i].theoreticalCost, kNear) << at;
        }

        const RsDashboard board = await(stock->dashboard(march(1, 0), marchEnd()));
        EXPECT_NEAR(board.sales, 337, kNear) << c.name;
        // Material cost is A's 0.6 + 0.35 plus B's 0.1 + 0.1 + 1, giving 2.15. Waste cost is 0.5 +
        // 0.3 + 0.06 = 0.86.
        EXPECT_NEAR(board.materialCost, 2.15, kNear) << c.name;
        EXPECT_NEAR(board.wasteCost, 0.86, kNear) << c.name;
        // Counts found 50 + 10 + 20 = 80 g of m1 missing at 0.0025 each.
        EXPECT_NEAR(board.countVariance, -0.2, kNear) << c.name << ": what counts found missing";
        EXPECT_EQ(board.lowStockCount, 3) << c.name << ": m2 under its reorder level, m4 and m5 below none";
        // B's 300 leads A's 30 and D's 7 by revenue; the numbers shown are quantities sold.
        EXPECT_EQ(board.topSellers, (std::vector<RsProductFigure>{{u"ستيك"_qs, 1}, {u"برجر"_qs, 3}, {u"ماء"_qs, 1}}))
            << c.name << ": by revenue, not by quantity";
        ASSERT_EQ(board.topCostly.size(), c.topCostly.size()) << c.name;
        for (size_t i = 0; i < c.topCostly.size(); ++i) {
            EXPECT_EQ(board.topCostly[i].name, c.topCostly[i].name) << c.name;
            EXPECT_NEAR(board.topCostly[i].value, c.topCostly[i].value, kNear) << c.name;
        }
    }

    const RsDashboard quiet = await(service()->dashboard(on(5, 1, 0), on(5, 1, 23, 59, 59)));
    EXPECT_EQ(quiet.sales, 0.0);
    EXPECT_EQ(quiet.materialCost, 0.0);
    EXPECT_EQ(quiet.countVariance, 0.0);
    EXPECT_TRUE(quiet.topSellers.empty()) << "products with recipes but no sales are no sellers";
    // A and C have complete recipe costs, so they appear even on a day without sales.
    EXPECT_EQ(quiet.topCostly.size(), 2u) << "recipe costs do not depend on the period";
}

// The ledger list, newest first, and whether a cap left rows out.
TEST_F(AnalyticsTest, MovementsAndAuditSayWhenCapped)
{
    const auto stock = service();
    struct Seen {
        QString type;
        QString material;
        QDateTime date;
    };
    namespace T = RsMovementType;
    const struct {
        const char* name;
        RsMovementQuery query;
        std::vector<Seen> expected;
        bool capped;
    } cases[] = {
        {"one warehouse",
         {u"w2"_qs, {}, {}, {}, 100},
         {{T::countAdjustment, u"m1"_qs, march(16)},
          {T::waste, u"m2"_qs, march(13)},
          {T::transferIn, u"m1"_qs, march(10)},
          {T::adjustmentOut, u"m1"_qs, march(4)},
          {T::purchase, u"m1"_qs, march(3)}},
         false},
        {"one warehouse under a cap", {u"w2"_qs, {}, {}, {}, 2},
         {{T::countAdjustment, u"m1"_qs, march(16)}, {T::waste, u"m2"_qs, march(13)}}, true},
        {"a material in a period",
         {{}, march(10, 0), marchEnd(), u"m2"_qs, 100},
         {{T::saleTheoretical, u"m2"_qs, on(3, 31, 23, 59, 59)}, {T::waste, u"m2"_qs, march(13)}, {T::waste, u"m2"_qs, march(12)}},
         false},
        {"only a start: no period", {u"w2"_qs, march(10, 0), {}, {}, 1}, {{T::countAdjustment, u"m1"_qs, march(16)}}, true},
        {"a limit of none", {u"w2"_qs, {}, {}, {}, 0}, {}, true},
    };
    for (const auto& c : cases) {
        const RsCappedList<LocalRsMovement> list = await(stock->movements(c.query));
        EXPECT_EQ(list.capped, c.capped) << c.name;
        ASSERT_EQ(list.rows.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < list.rows.size(); ++i) {
            EXPECT_EQ(list.rows[i].movementType, c.expected[i].type) << c.name << " #" << i;
            EXPECT_EQ(list.rows[i].materialId, c.expected[i].material) << c.name << " #" << i;
            EXPECT_EQ(list.rows[i].movementDate, c.expected[i].date) << c.name << " #" << i;
        }
    }
    const RsCappedList<LocalRsMovement> all = await(stock->movements());
    EXPECT_FALSE(all.capped);
    // The newest movement is S5's consumption at midnight on the first of April.
    EXPECT_EQ(all.rows.front().movementDate, on(4, 1, 0)) << "the newest first";

    // One entry more than the log shows, a second apart, and one of another tenant.
    await(db.transaction([this](db::Session& s) {
        // Writes kRsAuditLogLimit + 1 entries, a0 up to aN, one second apart, so exactly one falls
        // past the limit.
        for (int i = 0; i <= kRsAuditLogLimit; ++i) {
            StockJob job{db, StockScope::of(kStockTenant), [i] { return QStringLiteral("a%1").arg(i); },
                         march(1).addSecs(i)};
            stock::writeAudit(s, job, {std::nullopt, RsAuditAction::wasteRecorded, u"waste"_qs, {}, {}, {}});
        }
        StockJob other{db, StockScope::of(kStockOtherTenant), [] { return u"other"_qs; }, march(2)};
        stock::writeAudit(s, other, {std::nullopt, RsAuditAction::expenseCreated, u"expense"_qs, {}, {}, {}});
    }));
    const RsCappedList<LocalRsAuditData> log = await(stock->auditLog());
    EXPECT_TRUE(log.capped);
    ASSERT_EQ(log.rows.size(), size_t(kRsAuditLogLimit));
    EXPECT_EQ(log.rows.front().id, QStringLiteral("a%1").arg(kRsAuditLogLimit)) << "the newest first";
    // a0 is the oldest, so it is the one left out.
    EXPECT_EQ(log.rows.back().id, u"a1"_qs) << "the oldest is left out";
    const RsCappedList<LocalRsAuditData> otherLog = await(service(kStockOtherTenant)->auditLog());
    // The other tenant sees only its own single entry, and its list is not capped.
    EXPECT_FALSE(otherLog.capped);
    ASSERT_EQ(otherLog.rows.size(), 1u);
    EXPECT_EQ(otherLog.rows.front().id, u"other"_qs);
}
