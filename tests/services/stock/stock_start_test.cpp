#include "services/stock/ledger_rows_read.h"
#include "services/stock/stock_fixture.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// The same file opened again, as a new process of the till would: its own
// connection and its own booking memory.
class StockStartTest : public StockFixture {
protected:
    std::shared_ptr<AppDatabase> reopened = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("stock.db")));

    std::shared_ptr<RestaurantService> afterStart()
    {
        return std::make_shared<RestaurantService>(reopened, prefs, kStockTenant,
                                                   [n = idCount] { return QStringLiteral("id-%1").arg(++*n); }, clock);
    }
    QHash<QString, double> consumedBySaleLine()
    {
        QHash<QString, double> out;
        for (const LocalRsTheoreticalData& row : rows(db.localRsTheoretical()))
            out[row.saleItemId] += row.quantity;
        return out;
    }
};

} // namespace

// The first booking after a start finds everything the process before would
// have, and what it never saw: a recipe given lines since, a sale not
// completed then and completed later, a new sale, and a line whose
// consumption went missing before the last one the file shows booked.
TEST_F(StockStartTest, FirstBookingAfterAStartFindsEveryPendingLine)
{
    const auto before = service();
    await(before->saveRecipe({{u"m1"_qs, 2, u"g"_qs, 0}}, u"شاي"_qs, u"tea"_qs, {}, 1));
    await(before->saveRecipe({}, u"ماء"_qs, u"water"_qs, {}, 1)); // no lines yet
    sale(u"open"_qs, stockMoment(), {{u"open-1"_qs, u"tea"_qs}}, u"pending"_qs);
    sale(u"water"_qs, stockMoment(), {{u"water-1"_qs, u"water"_qs}});
    sale(u"old-a"_qs, stockMoment(), {{u"old-1"_qs, u"tea"_qs}});
    sale(u"old-b"_qs, stockMoment(), {{u"old-2"_qs, u"tea"_qs}});
    settle(before);
    ASSERT_EQ(consumedBySaleLine().keys().size(), 2);
    await(db.customStatement(u"DELETE FROM local_rs_theoretical WHERE sale_item_id = 'old-1'"_qs));

    const auto started = afterStart();
    await(started->saveRecipe({{u"m3"_qs, 1, u"g"_qs, 0}}, u"ماء"_qs, u"water"_qs, {}, 1));
    settle(started);
    setSaleStatus(u"open"_qs, u"completed"_qs);
    sale(u"new"_qs, stockMoment(), {{u"new-1"_qs, u"tea"_qs}});
    settle(started);

    const QHash<QString, double> expected{{u"open-1"_qs, 2.0}, {u"water-1"_qs, 1.0}, {u"old-1"_qs, 2.0},
                                          {u"old-2"_qs, 2.0}, {u"new-1"_qs, 2.0}};
    EXPECT_EQ(consumedBySaleLine(), expected);
}

// The first stock check after a start reads the ledger rows of the cart's
// materials only, for the booking's FIFO costs and for what is on hand; the
// whole ledger is summed in steps in the background, and the figures summed
// that way, with the ledger changing between the steps, are the ledger's.
TEST_F(StockStartTest, FirstCheckReadsOnlyTheCartsMaterialsAndTheRestIsSummedInSteps)
{
    namespace T = RsMovementType;
    prefs->setString(u"rs_costing_method"_qs, u"FIFO"_qs);
    material(u"m1"_qs, 1.0, std::nullopt, 1000, kStockTenant, u"سكر"_qs);
    const auto before = service();
    const QString warehouse = await(before->defaultWarehouseId());
    for (int n = 0; n < 5; ++n)
        move({T::purchase, 1, 1.0 + n, warehouse});
    for (const char* other : {"m2", "m3", "m4"}) {
        for (int n = 0; n < 10; ++n)
            move({T::purchase, 1, 1.0, warehouse, stockMoment(), {}, {}, kStockTenant, QString::fromLatin1(other)});
    }
    // A staple's long history of sales and returns, which the first check
    // must not bring out of the engine row by row.
    for (int n = 0; n < 150; ++n) {
        move({T::saleTheoretical, -0.5, 1.0, warehouse});
        move({T::saleReturn, 0.5, 1.0, warehouse});
    }
    await(before->saveRecipe({{u"m1"_qs, 2, u"g"_qs, 0}}, u"شاي"_qs, u"tea"_qs, {}, 1));
    settle(before);
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs}});

    const auto started = afterStart();
    QStringList shortages;
    int rowsRead = 0;
    int sums = 0;
    {
        LedgerRowsRead counter(*reopened);
        StatementsRun summing(*reopened, "total(");
        shortages = await(started->shortagesForCart({{u"tea"_qs, 2}}));
        rowsRead = counter.rows();
        sums = summing.statements();
    }
    EXPECT_EQ(shortages, QStringList{u"سكر: المتاح 3 g والمطلوب 4 g"_qs});
    EXPECT_LE(rowsRead, 2 * 6) << "five purchases of m1 and sums, read for the cost and for the stock";
    EXPECT_EQ(sums, 1) << "m1 summed once, for the booking's cost, and kept for the stock";
    // The cold sum copies pages instead of mapping them; later reads map the file again.
    const qint64 mapped = await(reopened->run([](db::Session& s) {
        qint64 size = 0;
        s.connection().forEachRow(u"PRAGMA mmap_size"_qs, {}, [&](const db::SqliteConnection::RowView& row) { size = row.integer(0); });
        return size;
    }));
    EXPECT_GT(mapped, 0);
    const auto booked = rows(db.localRsTheoretical());
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].unitCost, 1.0) << "the first lot's cost";

    // Meanwhile another program appends a movement and this one deletes one.
    auto warming = started->warmUp(2);
    move({T::waste, -1, 1.0, warehouse, stockMoment(), {}, {}, kStockTenant, u"m2"_qs});
    await(reopened->customStatement(u"DELETE FROM local_rs_movements WHERE id = 'mv-0020'"_qs));
    await(std::move(warming));
    EXPECT_EQ(await(started->stockMap()), await(started->stockMap({{}, stockMoment().addYears(50)})));
    EXPECT_EQ(await(started->currentUnitCost(u"m1"_qs)), 3.0) << "two of five lots used";
}
