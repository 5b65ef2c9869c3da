#include "services/stock/stock_fixture.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using CostingTest = StockFixture;

const QString kFifo = QStringLiteral("FIFO");
const QString kAverage = QStringLiteral("WEIGHTED_AVERAGE");

} // namespace

// The unit cost of one material by the costing method. Every case costs a
// material of its own in one shared ledger; lots are written in the listed
// order, all on the same date unless a case says otherwise.
TEST_F(CostingTest, UnitCostByMethodLotsAndFallbacks)
{
    namespace T = RsMovementType;
    const QDateTime day = stockMoment();
    const QDateTime earlier = day.addDays(-1);
    const QString ref = RsReferenceType::purchase;
    const QString voidRef = RsReferenceType::purchaseVoid;
    struct Lot {
        QString type;
        double quantity;
        std::optional<double> cost = std::nullopt;
        std::optional<QString> referenceType = std::nullopt;
        std::optional<QString> referenceId = std::nullopt;
        QDateTime date = stockMoment();
    };
    const struct {
        const char* name;
        QString method;
        std::optional<double> average;
        std::optional<double> packagePrice;
        double packageQuantity;
        std::vector<Lot> ledger;
        std::optional<double> expected;
    } cases[] = {
        {"first lot used up exactly", kFifo, 9.0, {}, 1000,
         {{T::purchase, 10, 2.0}, {T::purchase, 10, 3.0}, {T::saleTheoretical, -10}}, 3.0},
        {"first lot not yet used up", kFifo, 9.0, {}, 1000,
         {{T::purchase, 10, 2.0}, {T::purchase, 10, 3.0}, {T::saleTheoretical, -9.5}}, 2.0},
        {"every lot used up: the last one", kFifo, 9.0, {}, 1000,
         {{T::purchase, 10, 2.0}, {T::purchase, 10, 3.0}, {T::waste, -25}}, 3.0},
        {"each consumption type counts", kFifo, {}, {}, 1000,
         {{T::purchase, 1, 1.0}, {T::purchase, 1, 2.0}, {T::purchase, 1, 3.0}, {T::purchase, 1, 4.0},
          {T::purchase, 1, 5.0}, {T::purchase, 1, 6.0}, {T::saleTheoretical, -1}, {T::waste, -1},
          {T::adjustmentOut, -1, {}, RsReferenceType::adjustment}, {T::countAdjustment, -1},
          {T::productionConsumption, -1}}, 6.0},
        {"incoming adjustments and production are lots", kFifo, {}, {}, 1000,
         {{T::adjustmentIn, 5, 1.5}, {T::production, 5, 2.5}, {T::saleTheoretical, -5}}, 2.5},
        {"lots are taken by date, not by writing", kFifo, {}, {}, 1000,
         {{T::purchase, 10, 3.0}, {T::purchase, 10, 2.0, {}, {}, earlier}}, 2.0},
        {"transfers, counts up and lots without cost are no lots", kFifo, {}, {}, 1000,
         {{T::transferIn, 10, 7.0}, {T::countAdjustment, 10, 8.0}, {T::purchase, 10, {}}, {T::purchase, 10, 2.0},
          {T::transferOut, -10, 2.0}}, 2.0},
        {"no lot: the average cost", kFifo, 2.5, 500.0, 1000, {}, 2.5},
        {"no lot and no average: the package price per base unit", kFifo, {}, 500.0, 1000, {}, 0.5},
        {"a package of nothing gives no cost", kFifo, {}, 500.0, 0, {}, std::nullopt},
        {"no cost at all", kFifo, {}, {}, 1000, {{T::saleTheoretical, -1}}, std::nullopt},
        {"the average ignores the lots", kAverage, 2.25, 500.0, 1000, {{T::purchase, 10, 2.0}}, 2.25},
        {"any other method text costs by average", QStringLiteral("fifo"), 2.25, {}, 1000,
         {{T::purchase, 10, 2.0}}, 2.25},
        // A voided purchase takes its own lot away: the older lot is still there.
        {"a purchase void removes its own lot", kFifo, {}, {}, 1000,
         {{T::purchase, 10, 2.0, ref, u"p1"_qs}, {T::purchase, 10, 3.0, ref, u"p2"_qs},
          {T::adjustmentOut, -10, 3.0, voidRef, u"p2"_qs}}, 2.0},
        {"a void of two lines of one purchase removes both", kFifo, {}, {}, 1000,
         {{T::purchase, 10, 2.0, ref, u"p1"_qs}, {T::purchase, 4, 3.0, ref, u"p2"_qs},
          {T::purchase, 6, 3.5, ref, u"p2"_qs}, {T::adjustmentOut, -4, 3.0, voidRef, u"p2"_qs},
          {T::adjustmentOut, -6, 3.5, voidRef, u"p2"_qs}, {T::saleTheoretical, -5}}, 2.0},
        {"every lot voided: the average", kFifo, 4.5, {}, 1000,
         {{T::purchase, 10, 2.0, ref, u"p1"_qs}, {T::adjustmentOut, -10, 2.0, voidRef, u"p1"_qs}}, 4.5},
        {"a void without its lot still consumes", kFifo, {}, {}, 1000,
         {{T::purchase, 10, 2.0, ref, u"p1"_qs}, {T::purchase, 10, 3.0, ref, u"p2"_qs},
          {T::adjustmentOut, -10, 4.0, voidRef, u"p9"_qs}}, 3.0},
        // A reversed sale gives its quantity back to the oldest lot.
        {"a return gives consumption back", kFifo, {}, {}, 1000,
         {{T::purchase, 10, 2.0}, {T::purchase, 10, 3.0}, {T::saleTheoretical, -10},
          {T::saleReturn, 4, 2.0, RsReferenceType::saleReturn, u"s1"_qs}}, 2.0},
        {"returns never make consumption negative", kFifo, {}, {}, 1000,
         {{T::purchase, 10, 2.0}, {T::purchase, 10, 3.0}, {T::saleReturn, 30, 9.0}}, 2.0},
    };

    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("m%1").arg(++n);
        material(id, c.average, c.packagePrice, c.packageQuantity);
        for (const Lot& lot : c.ledger) {
            Move m{lot.type, lot.quantity, lot.cost};
            m.referenceType = lot.referenceType;
            m.referenceId = lot.referenceId;
            m.date = lot.date;
            m.material = id;
            move(m);
        }
        prefs->setString(u"rs_costing_method"_qs, c.method);
        const std::optional<double> cost = await(service()->currentUnitCost(id));
        EXPECT_EQ(cost, c.expected) << c.name;
    }
    EXPECT_EQ(await(service()->currentUnitCost(u"unknown"_qs)), std::nullopt);

    // Costed all at once, as a count costs its materials (in one pass over
    // the ledger once they are many), each material costs what it costs alone.
    std::vector<QString> ids{u"unknown"_qs};
    for (int i = 1; i <= n; ++i)
        ids.push_back(QStringLiteral("m%1").arg(i));
    ASSERT_GT(ids.size(), 17u) << "too few materials to be read in one pass";
    for (const QString& method : {kFifo, kAverage}) {
        const RsUnitCosts together = await(db.run([&](db::Session& s) { return stock::currentUnitCosts(s, db, ids, method); }));
        ASSERT_EQ(together.size(), ids.size());
        for (const QString& id : ids) {
            const std::optional<double> alone =
                await(db.run([&](db::Session& s) { return stock::currentUnitCost(s, db, id, method); }));
            EXPECT_EQ(together.value(id, -1.0), alone) << id.toStdString() << " by " << method.toStdString();
        }
    }
}

// Lots of one date come in the order they were written, whatever their ids
// say, and over every warehouse and tenant: material ids are unique.
TEST_F(CostingTest, LotsOfOneDateInWrittenOrder)
{
    prefs->setString(u"rs_costing_method"_qs, kFifo);
    material(u"m1"_qs);
    move({RsMovementType::purchase, 10, 5.0, u"w1"_qs, stockMoment(), {}, {}, kStockTenant, u"m1"_qs, u"zz"_qs});
    move({RsMovementType::purchase, 10, 1.0, u"w2"_qs, stockMoment(), {}, {}, kStockOtherTenant, u"m1"_qs, u"aa"_qs});
    move({RsMovementType::purchase, 10, 3.0, u"w1"_qs, stockMoment(), {}, {}, kStockTenant, u"m1"_qs, u"mm"_qs});
    const auto restaurant = service();
    EXPECT_EQ(await(restaurant->currentUnitCost(u"m1"_qs)), 5.0);
    move({RsMovementType::waste, -10, 5.0});
    EXPECT_EQ(await(restaurant->currentUnitCost(u"m1"_qs)), 1.0);
    move({RsMovementType::waste, -10, 1.0, u"w2"_qs, stockMoment(), {}, {}, kStockOtherTenant});
    EXPECT_EQ(await(restaurant->currentUnitCost(u"m1"_qs)), 3.0);
}

// The weighted average as purchase lines move it, driven line by line in one
// transaction as a purchase does. The tally is the on-hand quantity over
// every warehouse of the tenant before the purchase, kept up to date line by
// line; the previous cost is the stored average, else the package price per
// base unit, else the line's own cost.
TEST_F(CostingTest, WeightedAverageOfPurchaseLines)
{
    struct Line {
        double quantity;
        double cost;
        double average; // after the line
    };
    const struct {
        const char* name;
        std::optional<double> average;
        std::optional<double> packagePrice;
        std::vector<Move> before;
        std::vector<Line> lines;
    } cases[] = {
        {"first purchase: the line's cost, whatever the package price", {}, 9000.0, {}, {{10, 4.0, 4.0}}},
        {"negative stock: the line's cost", 2.0, {}, {{RsMovementType::waste, -5}}, {{10, 4.0, 4.0}}},
        {"two lines of one material", 2.0, {},
         {{RsMovementType::purchase, 6, 2.0, u"w1"_qs}, {RsMovementType::purchase, 4, 2.0, u"w2"_qs}},
         {{10, 4.0, 3.0}, {20, 1.0, 2.0}}},
        {"no average: the package price per base unit", {}, 3000.0,
         {{RsMovementType::adjustmentIn, 10, 3.0}}, {{10, 1.0, 2.0}}},
        {"another tenant's stock is not on hand", 2.0, {},
         {{RsMovementType::purchase, 10, 2.0, u"w1"_qs, stockMoment(), {}, {}, kStockOtherTenant}},
         {{10, 4.0, 4.0}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("m%1").arg(++n);
        material(id, c.average, c.packagePrice);
        for (Move m : c.before) {
            m.material = id;
            move(m);
        }
        clock->advance(std::chrono::minutes(1));
        StockJob job{db, StockScope::of(kStockTenant), newUuid, clock->now()};
        const auto lines = c.lines;
        const auto averages = await(db.transaction([job, id, lines](db::Session& s) {
            stock::RsAverageCostUpdate update(s, job, {id});
            std::vector<std::optional<double>> found;
            for (const Line& line : lines)
                found.push_back(update.apply(id, line.quantity, line.cost));
            return found;
        }));
        const auto stored = await(db.getSingleOrNull(db::select(db.localRsMaterials()).where(db.localRsMaterials().id.equals(id))));
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_DOUBLE_EQ(averages[i].value_or(-1), lines[i].average) << c.name << ", line " << i + 1;
        EXPECT_DOUBLE_EQ(stored->averageCost.value_or(-1), lines.back().average) << c.name;
        EXPECT_EQ(stored->updatedAt, clock->now()) << c.name;
    }
}
