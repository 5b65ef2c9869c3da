#include "services/stock/ledger_rows_read.h"
#include "services/stock/stock_fixture.h"

#include "services/stock/stock_audit.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

const QString kBuyer = QStringLiteral("emp-7");

class PurchaseTest : public StockFixture {
protected:
    void SetUp() override
    {
        warehouseRow(u"w1"_qs, kStockTenant);
        warehouseRow(u"w-other"_qs, kStockOtherTenant);
    }

    void warehouseRow(const QString& id, const QString& tenant)
    {
        auto row = LocalRsWarehousesCompanion::insert(id, id, stockMoment());
        row.beneficiaryId = tenant;
        await(db.insert(row));
    }

    // A material kept in the base unit, with its package.
    void unitMaterial(const QString& id, const QString& baseUnit, double packageQuantity = 1000.0,
                      std::optional<double> averageCost = std::nullopt)
    {
        material(id, averageCost, std::nullopt, packageQuantity, kStockTenant, u"مادة "_qs + id);
        auto& t = db.localRsMaterials();
        LocalRsMaterialsCompanion change;
        change.baseUnit = baseUnit;
        await(db.update(t.id.equals(id), change));
    }

    std::optional<double> averageOf(const QString& id)
    {
        auto& t = db.localRsMaterials();
        const auto row = await(db.getSingleOrNull(db::select(t).where(t.id.equals(id))));
        return row ? row->averageCost : std::nullopt;
    }

    static RsPurchaseInput invoice(std::vector<RsPurchaseLine> lines, double discount = 0.0, double tax = 0.0)
    {
        RsPurchaseInput p;
        p.warehouseId = u"w1"_qs;
        p.supplierId = u"sup-1"_qs;
        p.invoiceNumber = u"INV-9"_qs;
        p.date = stockMoment().addDays(-2);
        p.lines = std::move(lines);
        p.discount = discount;
        p.tax = tax;
        return p;
    }

    // How many rows a purchase, or its failure, left behind.
    std::size_t writtenRows()
    {
        return rows(db.localRsPurchases()).size() + rows(db.localRsPurchaseItems()).size()
               + rows(db.localRsMovements()).size() + rows(db.localRsAudit()).size();
    }
};

} // namespace

// Two lines of 60 and 40 with a discount of 10 and a tax of 5: the discount
// is spread over the lines (net ratio 0.9), the tax only reaches the total.
// A line in kg of a material kept in grams and a line in packages are both
// converted to base units.
TEST_F(PurchaseTest, InvoiceIsConvertedSpreadAndBooked)
{
    unitMaterial(u"m1"_qs, u"g"_qs);
    unitMaterial(u"m2"_qs, u"ml"_qs, 500.0);
    RsPurchaseInput p = invoice({{u"m1"_qs, 2.0, u"kg"_qs, 60.0}, {u"m2"_qs, 4.0, u"package"_qs, 40.0}}, 10.0, 5.0);
    p.notes = u"نقدا"_qs;
    const QString id = await(service()->createPurchase(p, kBuyer));

    const auto headers = rows(db.localRsPurchases());
    ASSERT_EQ(headers.size(), 1u);
    const LocalRsPurchase& h = headers.front();
    EXPECT_EQ(h.id, id);
    EXPECT_EQ(h.beneficiaryId, kStockTenant);
    EXPECT_EQ(h.supplierId, u"sup-1"_qs);
    EXPECT_EQ(h.invoiceNumber, u"INV-9"_qs);
    EXPECT_EQ(h.purchaseDate, p.date);
    EXPECT_EQ(h.warehouseId, u"w1"_qs);
    EXPECT_DOUBLE_EQ(h.subtotal, 100.0);
    EXPECT_DOUBLE_EQ(h.discount, 10.0);
    EXPECT_DOUBLE_EQ(h.tax, 5.0);
    EXPECT_DOUBLE_EQ(h.total, 95.0);
    EXPECT_EQ(h.status, u"posted"_qs);
    EXPECT_EQ(h.currency, u"SDG"_qs);
    EXPECT_EQ(h.createdBy, kBuyer);
    EXPECT_EQ(h.notes, u"نقدا"_qs);

    const struct {
        QString material;
        double quantity;
        QString unit;
        double entered;
        double unitCost;
        double lineTotal;
    } expected[] = {
        {u"m1"_qs, 2000.0, u"kg"_qs, 2.0, 0.027, 60.0},
        {u"m2"_qs, 2000.0, u"package"_qs, 4.0, 0.018, 40.0},
    };
    const auto items = rows(db.localRsPurchaseItems());
    const auto moves = rows(db.localRsMovements());
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(moves.size(), 2u);
    for (const auto& e : expected) {
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& r) { return r.materialId == e.material; });
        ASSERT_NE(item, items.end());
        EXPECT_EQ(item->purchaseId, id);
        EXPECT_DOUBLE_EQ(item->quantity, e.quantity);
        EXPECT_EQ(item->unit, e.unit);
        EXPECT_DOUBLE_EQ(item->enteredQuantity, e.entered);
        EXPECT_NEAR(item->unitCost, e.unitCost, 1e-12);
        EXPECT_DOUBLE_EQ(item->totalCost, e.lineTotal) << "the line keeps its amount before the discount";

        const auto move = std::find_if(moves.begin(), moves.end(), [&](const auto& r) { return r.materialId == e.material; });
        ASSERT_NE(move, moves.end());
        EXPECT_EQ(move->movementType, u"PURCHASE"_qs);
        EXPECT_DOUBLE_EQ(move->quantity, e.quantity);
        EXPECT_NEAR(move->unitCost.value_or(-1), e.unitCost, 1e-12);
        EXPECT_EQ(move->warehouseId, u"w1"_qs);
        EXPECT_EQ(move->referenceType, u"purchase"_qs);
        EXPECT_EQ(move->referenceId, id);
        EXPECT_EQ(move->movementDate, p.date);
        EXPECT_EQ(move->createdBy, kBuyer);
        EXPECT_NEAR(averageOf(e.material).value_or(-1), e.unitCost, 1e-12) << "no stock before: the line's cost";
    }

    const auto audit = rows(db.localRsAudit());
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit.front().action, u"Purchase created"_qs);
    EXPECT_EQ(audit.front().entityType, u"purchase"_qs);
    EXPECT_EQ(audit.front().entityId, id);
    EXPECT_EQ(audit.front().newValue, u"2 items"_qs);
    EXPECT_EQ(audit.front().userId, kBuyer);
}

// The weighted average moves line by line against the stock on hand in
// every warehouse, and the discount ratio is clamped by the subtotal.
TEST_F(PurchaseTest, WeightedAverageAndNetRatio)
{
    const struct {
        const char* name;
        double onHand;
        std::optional<double> average;
        std::vector<RsPurchaseLine> lines; // all of material m1, in grams
        double discount;
        double expectedAverage;
    } cases[] = {
        {"stock 10 at 2, then 10 at 4", 10.0, 2.0, {{u"m1"_qs, 10.0, u"g"_qs, 40.0}}, 0.0, 3.0},
        {"a second line sees the first", 10.0, 2.0, {{u"m1"_qs, 10.0, u"g"_qs, 40.0}, {u"m1"_qs, 20.0, u"g"_qs, 20.0}}, 0.0, 2.0},
        {"negative stock: the purchase's cost", -5.0, 9.0, {{u"m1"_qs, 10.0, u"g"_qs, 40.0}}, 0.0, 4.0},
        {"discount equal to the subtotal: cost 0", 0.0, {}, {{u"m1"_qs, 10.0, u"g"_qs, 40.0}}, 40.0, 0.0},
        {"subtotal 0: ratio 1", 0.0, {}, {{u"m1"_qs, 10.0, u"g"_qs, 0.0}}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        await(db.customStatement(u"DELETE FROM local_rs_materials"_qs));
        await(db.customStatement(u"DELETE FROM local_rs_movements"_qs));
        unitMaterial(u"m1"_qs, u"g"_qs, 1000.0, c.average);
        if (c.onHand != 0.0)
            move({RsMovementType::adjustmentIn, c.onHand, 1.0, u"w2"_qs});
        await(service()->createPurchase(invoice(c.lines, c.discount), std::nullopt));
        EXPECT_NEAR(averageOf(u"m1"_qs).value_or(-1), c.expectedAverage, 1e-12);
    }
}

// An invoice is dated from 2020-01-01 to the day after the service's own
// today, whatever sent it; a day outside is refused in words before
// anything is written.
TEST_F(PurchaseTest, DatesRunFrom2020ToTomorrow)
{
    unitMaterial(u"m1"_qs, u"g"_qs);
    const auto ltr = [](const char16_t* day) { return QChar(0x2066) + QString::fromUtf16(day) + QChar(0x2069); };
    // The fixture's clock stands at 2025-03-01 10:00.
    const QString refusal =
        u"تاريخ الفاتورة خارج المدى المسموح: من "_qs + ltr(u"2020-01-01") + u" إلى "_qs + ltr(u"2025-03-02");
    const struct {
        const char* name;
        QDateTime date;
        bool posted;
    } cases[] = {
        {"the last second of 2019", QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59)), false},
        {"the first second of 2020", QDateTime(QDate(2020, 1, 1), QTime(0, 0)), true},
        {"the last second of tomorrow", QDateTime(QDate(2025, 3, 2), QTime(23, 59, 59)), true},
        {"the day after tomorrow", QDateTime(QDate(2025, 3, 3), QTime(0, 0)), false},
        {"a typed day slid into another month", QDateTime(QDate(2025, 5, 3), QTime(0, 0)), false},
    };
    size_t posted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RsPurchaseInput p = invoice({{u"m1"_qs, 1.0, u"g"_qs, 10.0}});
        p.date = c.date;
        try {
            await(service()->createPurchase(p, kBuyer));
            posted += 1;
            EXPECT_TRUE(c.posted) << "posted";
        } catch (const RsArgumentError& e) {
            EXPECT_FALSE(c.posted);
            EXPECT_EQ(e.message(), refusal);
        }
        EXPECT_EQ(rows(db.localRsPurchases()).size(), posted);
        EXPECT_EQ(rows(db.localRsMovements()).size(), posted);
    }
}

// A purchase that cannot be posted is refused with its reason and leaves
// nothing behind: no header, line, movement, audit entry or new average.
TEST_F(PurchaseTest, RefusedInvoicesWriteNothing)
{
    unitMaterial(u"m1"_qs, u"g"_qs, 1000.0, 5.0);
    unitMaterial(u"m0"_qs, u"g"_qs, 0.0);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const RsPurchaseLine good{u"m1"_qs, 1.0, u"kg"_qs, 10.0};
    const struct {
        const char* name;
        std::function<void(RsPurchaseInput&)> spoil;
        QString message;
    } cases[] = {
        {"no lines", [](RsPurchaseInput& p) { p.lines.clear(); }, u"لا توجد بنود في الفاتورة"_qs},
        {"a unit of another family", [](RsPurchaseInput& p) { p.lines.back().unit = u"L"_qs; },
         u"وحدة L غير متوافقة مع مادة مادة m1 (g)"_qs},
        {"a package of nothing", [](RsPurchaseInput& p) { p.lines.back() = {u"m0"_qs, 3.0, u"package"_qs, 10.0}; },
         u"كمية غير صالحة"_qs},
        {"a quantity of 0", [](RsPurchaseInput& p) { p.lines.back().quantity = 0.0; }, u"كمية غير صالحة"_qs},
        {"a negative quantity", [](RsPurchaseInput& p) { p.lines.back().quantity = -2.0; }, u"كمية غير صالحة"_qs},
        {"an unknown material", [](RsPurchaseInput& p) { p.lines.back().materialId = u"nope"_qs; },
         u"المادة غير موجودة"_qs},
        {"a negative discount", [](RsPurchaseInput& p) { p.discount = -1.0; }, u"قيمة الخصم غير صالحة"_qs},
        {"a discount above the subtotal", [](RsPurchaseInput& p) { p.discount = 20.01; }, u"قيمة الخصم غير صالحة"_qs},
        {"a negative tax", [](RsPurchaseInput& p) { p.tax = -0.5; }, u"قيمة الضريبة غير صالحة"_qs},
        {"a negative line total", [](RsPurchaseInput& p) { p.lines.back().lineTotal = -10.0; },
         u"مبلغ البند غير صالح"_qs},
        {"a quantity not a number", [=](RsPurchaseInput& p) { p.lines.back().quantity = nan; }, u"رقم غير صالح"_qs},
        {"an infinite line total", [=](RsPurchaseInput& p) { p.lines.back().lineTotal = inf; }, u"رقم غير صالح"_qs},
        {"a discount not a number", [=](RsPurchaseInput& p) { p.discount = nan; }, u"رقم غير صالح"_qs},
        {"an infinite tax", [=](RsPurchaseInput& p) { p.tax = inf; }, u"رقم غير صالح"_qs},
        {"a tax beyond any invoice", [](RsPurchaseInput& p) { p.tax = 1e308; }, u"قيمة الضريبة غير صالحة"_qs},
        {"line totals adding up to infinity",
         [](RsPurchaseInput& p) { p.lines.front().lineTotal = p.lines.back().lineTotal = 1e308; },
         u"مبلغ البند غير صالح"_qs},
        {"a quantity beyond any stock", [](RsPurchaseInput& p) { p.lines.back().quantity = 1e300; },
         u"كمية غير صالحة"_qs},
        {"a speck bought at the line's price", [](RsPurchaseInput& p) { p.lines.back().quantity = 1e-300; },
         u"كمية غير صالحة"_qs},
        {"no date", [](RsPurchaseInput& p) { p.date = QDateTime(); }, u"تاريخ غير صالح"_qs},
        {"an unknown warehouse", [](RsPurchaseInput& p) { p.warehouseId = u"w9"_qs; }, u"المخزن غير موجود"_qs},
        {"another tenant's warehouse", [](RsPurchaseInput& p) { p.warehouseId = u"w-other"_qs; },
         u"المخزن غير موجود"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good first line is written inside the transaction before the
        // bad last one is refused.
        RsPurchaseInput p = invoice({good, good});
        c.spoil(p);
        try {
            await(service()->createPurchase(p, kBuyer));
            ADD_FAILURE() << "the invoice was posted";
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(writtenRows(), 0u);
        EXPECT_EQ(averageOf(u"m1"_qs), 5.0);
    }
}

// Voiding takes each line's stock back out at the line's cost, once, and
// the line leaves the average.
TEST_F(PurchaseTest, VoidReversesStockOnceAndTheAverage)
{
    unitMaterial(u"m1"_qs, u"g"_qs, 1000.0);
    const auto restaurant = service();
    await(restaurant->createPurchase(invoice({{u"m1"_qs, 10.0, u"g"_qs, 20.0}}), kBuyer));
    const QString id = await(restaurant->createPurchase(invoice({{u"m1"_qs, 10.0, u"g"_qs, 40.0}}), kBuyer));
    ASSERT_DOUBLE_EQ(averageOf(u"m1"_qs).value_or(-1), 3.0);

    clock->set(stockMoment().addSecs(3600));
    await(restaurant->voidPurchase(id, u"emp-8"_qs));
    await(restaurant->voidPurchase(id, u"emp-8"_qs));

    EXPECT_DOUBLE_EQ(averageOf(u"m1"_qs).value_or(-1), 2.0) << "the mistyped invoice leaves no trace in the cost";
    for (const LocalRsPurchase& purchase : rows(db.localRsPurchases()))
        EXPECT_EQ(purchase.status, purchase.id == id ? u"voided"_qs : u"posted"_qs);
    std::vector<LocalRsMovement> voids;
    for (const auto& m : rows(db.localRsMovements())) {
        if (m.referenceType == u"purchase_void"_qs)
            voids.push_back(m);
    }
    ASSERT_EQ(voids.size(), 1u) << "a second void writes nothing";
    EXPECT_EQ(voids.front().movementType, u"ADJUSTMENT_OUT"_qs);
    EXPECT_DOUBLE_EQ(voids.front().quantity, -10.0);
    EXPECT_DOUBLE_EQ(voids.front().unitCost.value_or(-1), 4.0);
    EXPECT_EQ(voids.front().warehouseId, u"w1"_qs);
    EXPECT_EQ(voids.front().referenceId, id);
    EXPECT_EQ(voids.front().notes, u"إلغاء فاتورة شراء"_qs);
    EXPECT_EQ(voids.front().movementDate, stockMoment().addSecs(3600));
    EXPECT_EQ(voids.front().createdBy, u"emp-8"_qs);
    const auto audit = rows(db.localRsAudit());
    EXPECT_EQ(std::count_if(audit.begin(), audit.end(), [](const auto& a) { return a.action == u"Purchase voided"_qs; }), 1);
}

// A void leaves the average the material would have had without the voided
// purchases: the kept purchases averaged again in the order written, each
// against the stock the other movements left before it (not the voided
// purchases' stock, nor its return); stock at or below none makes a
// purchase's own cost the average, and with no purchase kept there is none.
TEST_F(PurchaseTest, VoidLeavesTheAverageAsIfThePurchaseWasNeverEntered)
{
    namespace T = RsMovementType;
    struct Step {
        std::vector<std::pair<double, double>> buy = {}; // a purchase: its lines' quantity and unit cost
        QString type = {};                               // else a movement of this type
        double quantity = 0.0;
        QString warehouse = QStringLiteral("w1");
        int voided = -1; // else a void of the n-th purchase of the case
    };
    const auto buy = [](std::vector<std::pair<double, double>> lines) { return Step{.buy = std::move(lines)}; };
    const auto take = [](const QString& type, double quantity, const QString& warehouse = u"w1"_qs) {
        return Step{.type = type, .quantity = quantity, .warehouse = warehouse};
    };
    const auto voidOf = [](int purchase) { return Step{.voided = purchase}; };
    const struct {
        const char* name;
        std::optional<double> packagePrice;
        std::vector<Step> steps;
        std::optional<double> expected;
    } cases[] = {
        {"a cheap purchase voided after waste", {},
         {buy({{10, 10}}), buy({{10, 1}}), take(T::waste, -9), voidOf(1)}, 10.0},
        {"a mistyped price voided at once", {}, {buy({{10, 10}}), buy({{10, 1000}}), voidOf(1)}, 10.0},
        {"sold below none after the voided purchase", {},
         {buy({{10, 10}}), buy({{10, 1000}}), take(T::saleTheoretical, -15), voidOf(1)}, 10.0},
        {"below none without the voided stock: the next purchase starts afresh", {},
         {buy({{10, 10}}), buy({{10, 1000}}), take(T::saleTheoretical, -15), buy({{10, 3}}), voidOf(1)}, 3.0},
        {"an earlier void stays out", {},
         {buy({{10, 10}}), buy({{10, 1000}}), buy({{10, 20}}), voidOf(1), voidOf(2)}, 10.0},
        {"two lines of one purchase average in turn", {},
         {buy({{10, 2}, {10, 4}}), buy({{10, 1000}}), voidOf(1)}, 3.0},
        {"stock before any purchase, in any warehouse, at the package price", 2000.0,
         {take(T::adjustmentIn, 10, u"w2"_qs), buy({{10, 4}}), buy({{10, 1000}}), voidOf(1)}, 3.0},
        {"the only purchase voided: no average, as before it", {}, {buy({{10, 4}}), voidOf(0)}, std::nullopt},
        {"the only purchase voided after sales", 2000.0,
         {take(T::adjustmentIn, 10), buy({{10, 5}}), take(T::saleTheoretical, -9), voidOf(0)}, std::nullopt},
    };
    // Without a tenant the stock spans every tenant's movements: the other
    // movements are then the tenant's, the purchases and voids nobody's.
    for (const std::optional<QString>& tenant : {std::optional(kStockTenant), std::optional<QString>()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tenant ? "" : ", without a tenant"));
            await(db.customStatement(u"DELETE FROM local_rs_materials"_qs));
            await(db.customStatement(u"DELETE FROM local_rs_movements"_qs));
            material(u"m1"_qs, std::nullopt, c.packagePrice, 1000.0);
            const auto restaurant = service(tenant);
            std::vector<QString> purchases;
            for (const Step& step : c.steps) {
                if (!step.buy.empty()) {
                    std::vector<RsPurchaseLine> lines;
                    for (const auto& [quantity, cost] : step.buy)
                        lines.push_back({u"m1"_qs, quantity, u"g"_qs, quantity * cost});
                    purchases.push_back(await(restaurant->createPurchase(invoice(lines), {})));
                } else if (step.voided >= 0) {
                    await(restaurant->voidPurchase(purchases.at(step.voided), {}));
                } else {
                    move({step.type, step.quantity, 1.0, step.warehouse});
                }
            }
            const std::optional<double> average = averageOf(u"m1"_qs);
            EXPECT_EQ(average.has_value(), c.expected.has_value());
            if (average && c.expected) {
                EXPECT_NEAR(*average, *c.expected, 1e-9);
            }
        }
    }
}

// A void averages the material's purchases again from the running figures:
// its transaction reads the few movements written since they were summed,
// not the material's whole history of sales.
TEST_F(PurchaseTest, VoidReadsOnlyWhatWasWrittenSinceTheFiguresWereSummed)
{
    unitMaterial(u"m1"_qs, u"g"_qs);
    const auto restaurant = service();
    await(restaurant->createPurchase(invoice({{u"m1"_qs, 100.0, u"g"_qs, 200.0}}), {}));
    for (int n = 0; n < 300; ++n)
        move({RsMovementType::saleTheoretical, -0.25, 2.0});
    const QString mistyped = await(restaurant->createPurchase(invoice({{u"m1"_qs, 25.0, u"g"_qs, 2500.0}}), {}));
    await(restaurant->warmUp());

    int rowsRead = 0;
    {
        LedgerRowsRead counter(db);
        await(restaurant->voidPurchase(mistyped, {}));
        rowsRead = counter.rows();
    }
    EXPECT_LE(rowsRead, 6) << "the void's own movement and the figures' check of their last rows";
    EXPECT_NEAR(averageOf(u"m1"_qs).value_or(0.0), 2.0, 1e-9);
}

// A purchase refused at its second line, after the first updated the
// material's average, writes nothing and rewrote nothing the figures
// follow: the till's next check and the next booking run cost what they
// cost after nothing, instead of summing the ledger and looking through
// every sale line again.
TEST_F(PurchaseTest, ARefusedPurchaseLeavesTheRunningFiguresAndTheBookingStanding)
{
    unitMaterial(u"m1"_qs, u"g"_qs, 1000.0, 2.0);
    const auto restaurant = service();
    await(restaurant->createPurchase(invoice({{u"m1"_qs, 100.0, u"g"_qs, 200.0}}), {}));
    for (int n = 0; n < 300; ++n)
        move({RsMovementType::saleTheoretical, -0.25, 2.0});
    await(restaurant->saveRecipe({{u"m1"_qs, 2, u"g"_qs, 0}}, u"شاي"_qs, u"tea"_qs, {}, 1));
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs}});
    settle(restaurant);
    await(restaurant->warmUp());

    // One trace at a time per connection: both counts from one.
    struct Cost {
        std::atomic<int> sums = 0;      // the ledger summed by the engine
        std::atomic<int> lineReads = 0; // sale lines read to find what is pending
    };
    const auto checkAndBook = [&](Cost& cost) {
        ConnectionTrace trace(db, SQLITE_TRACE_PROFILE, [&](sqlite3_stmt* statement) {
            const char* sql = sqlite3_sql(statement);
            cost.sums += strcasestr(sql, "total(") ? 1 : 0;
            cost.lineReads += strcasestr(sql, "json_each") ? 1 : 0;
        });
        await(restaurant->shortagesForCart({{u"tea"_qs, 1}}));
        await(restaurant->syncSales());
    };
    Cost afterNothing;
    checkAndBook(afterNothing);
    const double average = averageOf(u"m1"_qs).value_or(0.0);

    EXPECT_THROW(await(restaurant->createPurchase(
                     invoice({{u"m1"_qs, 10.0, u"g"_qs, 500.0}, {u"nope"_qs, 1.0, u"g"_qs, 1.0}}), kBuyer)),
                 RsArgumentError);
    EXPECT_EQ(averageOf(u"m1"_qs).value_or(0.0), average);
    Cost afterRefusal;
    checkAndBook(afterRefusal);
    EXPECT_EQ(afterRefusal.sums.load(), afterNothing.sums.load()) << "the staple's ledger is not summed again";
    EXPECT_EQ(afterRefusal.lineReads.load(), afterNothing.lineReads.load())
        << "the sale lines are not looked through again";
}

// Only the tenant's own purchases can be voided.
TEST_F(PurchaseTest, VoidOfAnUnknownPurchaseFails)
{
    unitMaterial(u"m1"_qs, u"g"_qs);
    const QString theirs = await(service(kStockOtherTenant)->createPurchase(
        [] {
            RsPurchaseInput p = invoice({{u"m1"_qs, 1.0, u"g"_qs, 1.0}});
            p.warehouseId = u"w-other"_qs;
            return p;
        }(),
        {}));
    for (const QString& id : {u"nope"_qs, theirs}) {
        try {
            await(service()->voidPurchase(id, {}));
            ADD_FAILURE() << "voided " << id.toStdString();
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), u"فاتورة الشراء غير موجودة"_qs);
        }
    }
    EXPECT_EQ(rows(db.localRsPurchases()).front().status, u"posted"_qs);
}
