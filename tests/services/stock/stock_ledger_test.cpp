/*
 * Checks the stock ledger's reads and its one writer. stockMap sums the movements a filter picks
 * by warehouse, moment, material list and tenant. stock::writeMovement fills in tenant, total cost
 * and date, and refuses a non-finite number inside a transaction that then keeps nothing. Once the
 * first read has summed the running figures, FullScanCounter shows that later reads never step
 * through the whole movements table.
 */
#include "services/stock/stock_fixture.h"

#include "services/pos/pos_fixture.h"

#include <cmath>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using LedgerTest = StockFixture;

} // namespace

// On-hand quantities by filter. The ledger: m1 in two warehouses and on two
// days, a transfer of m1 between them, m2 in w1 only, and m1 of another tenant.
TEST_F(LedgerTest, StockMapSumsTheSelectedMovements)
{
    namespace T = RsMovementType;
    const QDateTime day1 = stockMoment();
    const QDateTime day2 = day1.addDays(1);
    // Worked sums for this tenant's m1: every warehouse 10+4-3-5+5 = 11; w1 10-3-5 = 2; w2 4+5 =
    // 9; up to day1 only the two purchases, 14. With no tenant, the other tenant's 100 joins in
    // for 111.
    move({T::purchase, 10, 2.0, u"w1"_qs, day1});
    move({T::purchase, 4, 2.0, u"w2"_qs, day1});
    move({T::saleTheoretical, -3, 2.0, u"w1"_qs, day2});
    move({T::transferOut, -5, 2.0, u"w1"_qs, day2});
    move({T::transferIn, 5, 2.0, u"w2"_qs, day2});
    move({T::purchase, 7, 1.0, u"w1"_qs, day1, {}, {}, kStockTenant, u"m2"_qs});
    move({T::purchase, 100, 1.0, u"w1"_qs, day1, {}, {}, kStockOtherTenant});

    const auto restaurant = service();
    const struct {
        const char* name;
        RsStockFilter filter;
        RsStockMap expected;
    } cases[] = {
        {"every warehouse: the transfer changes nothing", {}, {{u"m1"_qs, 11.0}, {u"m2"_qs, 7.0}}},
        {"one warehouse", {u"w1"_qs}, {{u"m1"_qs, 2.0}, {u"m2"_qs, 7.0}}},
        {"the other warehouse", {u"w2"_qs}, {{u"m1"_qs, 9.0}}},
        {"until a moment, which is included", {{}, day1}, {{u"m1"_qs, 14.0}, {u"m2"_qs, 7.0}}},
        {"before every movement", {{}, day1.addSecs(-1)}, {}},
        {"only some materials", {{}, {}, std::vector<QString>{u"m2"_qs, u"m9"_qs}}, {{u"m2"_qs, 7.0}}},
        {"an empty list of materials", {{}, {}, std::vector<QString>{}}, {}},
        {"all three together", {u"w1"_qs, day2, std::vector<QString>{u"m1"_qs}}, {{u"m1"_qs, 2.0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(await(restaurant->stockMap(c.filter)), c.expected) << c.name;

    EXPECT_EQ(await(service(std::nullopt)->stockMap()),
              (RsStockMap{{u"m1"_qs, 111.0}, {u"m2"_qs, 7.0}}))
        << "without a tenant every tenant's movements count";
    EXPECT_EQ(await(service(kStockOtherTenant)->stockMap()), (RsStockMap{{u"m1"_qs, 100.0}}));
}

// The one writer of the ledger: the row as later reads expect it.
TEST_F(LedgerTest, MovementWriterStampsCostsAndDates)
{
    const QDateTime earlier = stockMoment().addDays(-2);
    // Each job's id lambda hands out one fixed id, enough for the single row it writes; the
    // unscoped job stamps an empty tenant id.
    StockJob job{db, StockScope::of(kStockTenant), [] { return u"mv"_qs; }, stockMoment()};
    StockJob unscoped{db, StockScope::of(QString()), [] { return u"mv0"_qs; }, stockMoment()};
    await(db.transaction([job, unscoped, earlier](db::Session& s) {
        // Unit cost 0.5 with quantity -4.0 gives a total of 0.5 × 4 = 2.0, positive for a row that
        // takes stock out; with no date given, the job's moment is used.
        stock::writeMovement(s, job, {u"m1"_qs, RsReferenceType::waste, RsMovementType::waste, 0.5, u"w1"_qs, -4.0,
                                      std::nullopt, u"تالف"_qs, u"waste-1"_qs, u"emp"_qs});
        // With no unit cost, both cost columns stay null, and a date passed with the movement wins
        // over the job's moment.
        stock::writeMovement(s, unscoped, {u"m1"_qs, RsReferenceType::count, RsMovementType::countAdjustment,
                                           std::nullopt, u"w1"_qs, 3.0, earlier});
    }));
    const auto written = rows(db.localRsMovements());
    ASSERT_EQ(written.size(), 2u);
    // The rows are told apart by id rather than by their position in the read.
    const LocalRsMovement& waste = written[0].id == u"mv" ? written[0] : written[1];
    const LocalRsMovement& count = written[0].id == u"mv" ? written[1] : written[0];
    EXPECT_EQ(waste.beneficiaryId, kStockTenant);
    EXPECT_EQ(waste.totalCost, 2.0) << "the unit cost times the quantity taken";
    EXPECT_EQ(waste.movementDate, stockMoment());
    EXPECT_EQ(waste.referenceId, u"waste-1"_qs);
    EXPECT_EQ(waste.createdBy, u"emp"_qs);
    EXPECT_EQ(waste.notes, u"تالف"_qs);
    EXPECT_EQ(count.beneficiaryId, QString());
    EXPECT_EQ(count.unitCost, std::nullopt);
    EXPECT_EQ(count.totalCost, std::nullopt);
    EXPECT_EQ(count.movementDate, earlier);

    // A value SQLite would keep as NULL breaks every later read: refused, and
    // the transaction leaves nothing behind.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The bad value goes in as the unit cost; the throw rolls the transaction back, so two
        // rows remain.
        EXPECT_THROW(await(db.transaction([job, bad](db::Session& s) {
                         stock::writeMovement(s, job, {u"m1"_qs, RsReferenceType::adjustment,
                                                       RsMovementType::adjustmentIn, bad, u"w1"_qs, 1.0});
                     })),
                     RsArgumentError);
    }
    EXPECT_EQ(rows(db.localRsMovements()).size(), 2u);
}

// The ledger's reads find their rows through the indexes: once the running
// figures are summed (the first read after the database opens), none of them
// steps through the whole movements table, which grows with every sale.
TEST_F(LedgerTest, LedgerReadsNeverScanTheWholeTable)
{
    prefs->setString(u"rs_costing_method"_qs, u"FIFO"_qs);
    material(u"m1"_qs);
    // Ten purchases spread by i % 3 over w0, w1 and w2, at unit costs 1.0 to 10.0; the read that
    // follows sums the running figures.
    for (int i = 0; i < 10; ++i)
        move({RsMovementType::purchase, 1, 1.0 + i, QStringLiteral("w%1").arg(i % 3)});
    const auto restaurant = service();
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 10.0);
    for (int i = 10; i < 20; ++i)
        move({RsMovementType::purchase, 1, 1.0 + i, QStringLiteral("w%1").arg(i % 3)});
    // Counting starts after ten more rows, which the reads must find through the indexes: w1 holds
    // i = 1, 4, 7, 10, 13, 16, 19, so 7; w2 holds 2, 5, 8, 11, 14, 17, so 6.
    FullScanCounter scans(db, "local_rs_movements");
    RsStockFilter cart;
    cart.warehouseId = u"w1"_qs;
    cart.materialIds = std::vector<QString>{u"m1"_qs, u"m2"_qs};
    EXPECT_EQ(await(restaurant->stockMap(cart)).value(u"m1"_qs), 7.0);
    EXPECT_EQ(await(restaurant->stockMap({u"w2"_qs, stockMoment()})).value(u"m1"_qs), 6.0);
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 20.0);
    // Under FIFO with nothing taken out, the oldest lot, i = 0 at 1.0, gives the current cost.
    EXPECT_EQ(await(restaurant->currentUnitCost(u"m1"_qs)), 1.0);
    EXPECT_EQ(scans.rowsScanned(), 0);
}
