/*
 * Exercises ReportService's sales reports against the fixture's database. The Reports fixture
 * writes sale events and sale items through the generated companions, awaiting each insert. Each
 * test then builds a ReportService for a tenant, or for none, and compares the listed event ids,
 * totals and product quantities with figures worked out from the rows written. The sale rows
 * default to a completed cash sale of 10 by waiter w1 in shift s1 for tenant t1. A separate test
 * drives the free function topProducts directly.
 */
#include "services/reports/report_service.h"

#include "services/pos/pos_fixture.h"
#include "util/money.h"

#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;

namespace {

// The default report range is the seven whole days from kFirst to kLast.
const QDate kFirst(2025, 3, 1);
const QDate kLast(2025, 3, 7);

// The fields are filled positionally by aggregate initialisation. To change a later field such as
// status or tenant, a test must spell out every field before it, as the "void" and "other-tenant"
// sales do.
struct Sale {
    QString id;
    QDateTime at;
    double base = 10.0;
    QString method = QStringLiteral("cash");
    QString employee = QStringLiteral("w1");
    QString shift = QStringLiteral("s1");
    QString tenant = QStringLiteral("t1");
    QString status = QStringLiteral("completed");
};

class Reports : public norvelle::testing::PosFixture {
protected:
    // Passing std::nullopt builds a service with no tenant filter; the period test shows that
    // every tenant's sales then count.
    ReportService service(std::optional<QString> tenant = QStringLiteral("t1")) { return {database, tenant}; }

    void add(const Sale& sale)
    {
        // The pre-incremented counter gives every sale a distinct sequence number. The invoice
        // number is "POS-POS1-" followed by the sale id.
        auto row = LocalSaleEventsCompanion::insert(sale.id, QStringLiteral("pos-1"), ++m_sequence, QStringLiteral("POS-POS1-") + sale.id,
                                                    sale.shift, sale.employee, sale.base, sale.method, sale.at);
        // The base amount, tenant and status are set on the companion after it is built, because
        // insert takes none of them.
        row.baseAmount = sale.base;
        row.beneficiaryId = sale.tenant;
        row.status = sale.status;
        // Awaiting the insert makes the row visible before the test queries the service.
        await(db.insert(row));
    }
    void addItem(const QString& sale, const QString& product, double quantity)
    {
        // The item id joins the sale, the product and a fresh counter value, so the same product
        // twice in one sale still gets a distinct id. A unit price of 1.0 makes the line total
        // equal to the quantity.
        await(db.insert(LocalSaleItemsCompanion::insert(sale + product + QString::number(++m_sequence), sale, product,
                                                        quantity, 1.0, quantity)));
    }

    // Keeps the service's order, so a comparison checks the ordering as well as which sales were
    // listed.
    static QStringList idsOf(const std::vector<ListedSale>& events)
    {
        QStringList ids;
        for (const auto& e : events)
            ids << e.eventId;
        return ids;
    }

    // Shared by sale sequence numbers and item ids. gtest builds a new fixture for each test, so
    // the counter restarts at 0 each time.
    qint64 m_sequence = 0;
};

// A QDateTime built from a date and a time is in local time, matching the local moments the
// reports compare against.
QDateTime at(const QDate& day, int h, int m, int s) { return QDateTime(day, QTime(h, m, s)); }

} // namespace

// Both reports over days take the same whole days: the first day from its
// first second, the last day to its last second, nothing of the days around.
TEST_F(Reports, RangesCoverWholeLocalDays)
{
    // Each case sits one second inside or one second outside an end of the range.
    const struct {
        const char* id;
        QDateTime at;
        bool inside;
    } cases[] = {
        {"day-before-last-second", at(kFirst.addDays(-1), 23, 59, 59), false},
        {"first-day-first-second", at(kFirst, 0, 0, 0), true},
        {"last-day-last-second", at(kLast, 23, 59, 59), true},
        {"next-day-first-second", at(kLast.addDays(1), 0, 0, 0), false},
    };
    // Cases are inserted oldest first, so prepending the inside ones gives the reports'
    // newest-first order: last-day-last-second, then first-day-first-second.
    QStringList expected; // newest first
    for (const auto& c : cases) {
        add({QString::fromLatin1(c.id), c.at});
        if (c.inside)
            expected.prepend(QString::fromLatin1(c.id));
    }
    const DayRange range = DayRange::wholeDays(kFirst, kLast);
    // The period report and the waiter's period report must agree on the same range. Every sale
    // here defaults to waiter w1.
    EXPECT_EQ(idsOf(await(service().periodSales(range)).events), expected);
    EXPECT_EQ(idsOf(await(service().waiterPeriodSales(QStringLiteral("w1"), range)).events), expected);

    // Only the calendar day of the chosen moments counts.
    const DayRange fromMoments = DayRange::wholeDays(at(kFirst, 15, 0, 0).date(), at(kLast, 1, 0, 0).date());
    // A 15:00 moment on the first day still widens to that day's midnight.
    EXPECT_EQ(fromMoments.from, at(kFirst, 0, 0, 0));
    EXPECT_EQ(fromMoments.to, at(kLast, 23, 59, 59));
}

// The lists read only what they show: each of those fields comes from its
// own column, whichever report reads it, and the time is the local moment
// the sale was recorded at.
TEST_F(Reports, ListedSalesCarryWhatTheListShows)
{
    // A local afternoon moment; the last check below confirms the list keeps it as local time.
    const QDateTime moment = at(kFirst, 14, 30, 15);
    // Sequence 7 and the invoice number are given explicitly, so the test can tell them apart from
    // generated ones.
    auto row = LocalSaleEventsCompanion::insert(u"e1"_qs, u"pos-1"_qs, 7, u"POS-POS1-0007"_qs, u"s1"_qs, u"w1"_qs, 25.0,
                                                u"bank_transfer"_qs, moment);
    row.beneficiaryId = u"t1"_qs;
    row.currencyCode = u"USD"_qs;
    row.exchangeRate = 7000.0;
    // The base amount is 25 × 7000 = 175000. The listed sale carries both this and the 25 in the
    // sale's own currency.
    row.baseAmount = 175000.0;
    await(db.insert(row));

    const DayRange range = DayRange::wholeDays(kFirst, kFirst);
    // shiftSales returns the list itself, while the other three return a result whose events hold
    // it. All four must show the same single sale.
    const std::vector<std::vector<ListedSale>> lists{
        await(service().shiftSales(u"s1"_qs)), await(service().periodSales(range)).events,
        await(service().waiterShiftSales(u"s1"_qs, u"w1"_qs)).events,
        await(service().waiterPeriodSales(u"w1"_qs, range)).events};
    for (const std::vector<ListedSale>& list : lists) {
        ASSERT_EQ(list.size(), 1u);
        const ListedSale& sale = list.front();
        EXPECT_EQ(sale.eventId, u"e1");
        EXPECT_EQ(sale.invoiceNumber, u"POS-POS1-0007");
        EXPECT_EQ(sale.employeeId, u"w1");
        EXPECT_EQ(sale.paymentMethod, u"bank_transfer");
        EXPECT_EQ(sale.currencyCode, u"USD");
        EXPECT_EQ(sale.totalAmount, 25.0);
        EXPECT_EQ(sale.baseAmount, 175000.0);
        EXPECT_EQ(sale.createdAt(), moment);
        EXPECT_EQ(sale.createdAt().timeSpec(), Qt::LocalTime);
    }
}

TEST_F(Reports, AStartAfterTheEndFindsNothing)
{
    add({QStringLiteral("a"), at(kFirst, 12, 0, 0)});
    addItem(QStringLiteral("a"), QStringLiteral("p1"), 1);
    // The range runs from the first day back to the day before it, so its start lies after its
    // end.
    const DayRange backwards = DayRange::wholeDays(kFirst, kFirst.addDays(-1));
    const PeriodSales period = await(service().periodSales(backwards));
    EXPECT_TRUE(period.events.empty());
    EXPECT_TRUE(period.productQuantities.empty());
    // An empty range gives zero, not a missing total.
    EXPECT_EQ(period.total, 0.0);
    EXPECT_TRUE(await(service().waiterPeriodSales(QStringLiteral("w1"), backwards)).events.empty());
}

// Cash is "cash" alone; every other method is bank. Sales that are not
// completed, and other tenants' sales, count nowhere.
TEST_F(Reports, PeriodTotalsSplitCashFromEveryOtherMethod)
{
    // Cash 100.10, bank transfer 50.20 and card 7.05 make a total of 157.35, of which 57.25 counts
    // as bank.
    add({QStringLiteral("cash"), at(kFirst, 9, 0, 0), 100.10});
    add({QStringLiteral("bank"), at(kFirst, 10, 0, 0), 50.20, QStringLiteral("bank_transfer")});
    add({QStringLiteral("card"), at(kFirst, 11, 0, 0), 7.05, QStringLiteral("card")});
    // A cancelled sale of 999 would swell every figure if it were counted.
    add({QStringLiteral("void"), at(kFirst, 12, 0, 0), 999, QStringLiteral("cash"), QStringLiteral("w1"), QStringLiteral("s1"),
         QStringLiteral("t1"), QStringLiteral("cancelled")});
    // Another tenant's 888 cash sale would show up in the cash figure if the tenant filter were
    // lost.
    add({QStringLiteral("other-tenant"), at(kFirst, 13, 0, 0), 888, QStringLiteral("cash"), QStringLiteral("w1"),
         QStringLiteral("s1"), QStringLiteral("t2")});

    const PeriodSales period = await(service().periodSales(DayRange::wholeDays(kFirst, kLast)));
    // Newest first: card at 11:00, bank at 10:00, cash at 9:00.
    EXPECT_EQ(idsOf(period.events), (QStringList{u"card"_qs, u"bank"_qs, u"cash"_qs}));
    EXPECT_DOUBLE_EQ(period.total, 157.35);
    EXPECT_DOUBLE_EQ(period.cash, 100.10);
    EXPECT_DOUBLE_EQ(period.bank, 57.25);

    // Without a tenant every tenant's sales count.
    EXPECT_EQ(await(service(std::nullopt).periodSales(DayRange::wholeDays(kFirst, kLast))).events.size(), 4u);
}

// Quantities add up per product over the range's completed sales of the
// tenant only, in the order the products were first met.
TEST_F(Reports, PeriodQuantitiesAddUpPerProduct)
{
    add({QStringLiteral("a"), at(kFirst, 9, 0, 0)});
    add({QStringLiteral("b"), at(kFirst, 10, 0, 0)});
    add({QStringLiteral("void"), at(kFirst, 11, 0, 0), 1, QStringLiteral("cash"), QStringLiteral("w1"), QStringLiteral("s1"),
         QStringLiteral("t1"), QStringLiteral("cancelled")});
    add({QStringLiteral("outside"), at(kLast.addDays(1), 0, 0, 0)});
    add({QStringLiteral("other-tenant"), at(kFirst, 12, 0, 0), 1, QStringLiteral("cash"), QStringLiteral("w1"),
         QStringLiteral("s1"), QStringLiteral("t2")});
    // Tea comes to 2.5 from sale a plus 0.5 from sale b, giving 3.0. Cake is 1 from sale a only.
    addItem(QStringLiteral("a"), QStringLiteral("tea"), 2.5);
    addItem(QStringLiteral("a"), QStringLiteral("cake"), 1);
    addItem(QStringLiteral("b"), QStringLiteral("tea"), 0.5);
    // Each excluded sale carries 40 of a product, so any leak changes the quantities visibly.
    addItem(QStringLiteral("void"), QStringLiteral("tea"), 40);
    addItem(QStringLiteral("outside"), QStringLiteral("cake"), 40);
    addItem(QStringLiteral("other-tenant"), QStringLiteral("juice"), 40);

    const PeriodSales period = await(service().periodSales(DayRange::wholeDays(kFirst, kLast)));
    const std::vector<std::pair<QString, double>> expected{{u"tea"_qs, 3.0}, {u"cake"_qs, 1.0}};
    EXPECT_EQ(period.productQuantities, expected);
}

TEST(TopProducts, KeepsTheFiveLargestWithTiesInFirstMetOrder)
{
    using List = std::vector<std::pair<QString, double>>;
    // Each case pairs its input, in first-met order, with the expected output.
    const struct {
        const char* name;
        List in;
        List out;
    } cases[] = {
        {"none", {}, {}},
        {"largest first", {{u"a"_qs, 1}, {u"b"_qs, 3}, {u"c"_qs, 2}}, {{u"b"_qs, 3}, {u"c"_qs, 2}, {u"a"_qs, 1}}},
        {"seven keep five",
         {{u"a"_qs, 1}, {u"b"_qs, 7}, {u"c"_qs, 2}, {u"d"_qs, 6}, {u"e"_qs, 3}, {u"f"_qs, 5}, {u"g"_qs, 4}},
         {{u"b"_qs, 7}, {u"d"_qs, 6}, {u"f"_qs, 5}, {u"g"_qs, 4}, {u"e"_qs, 3}}},
        {"ties at the cut keep the first met",
         {{u"a"_qs, 2}, {u"b"_qs, 2}, {u"c"_qs, 9}, {u"d"_qs, 2}, {u"e"_qs, 2}, {u"f"_qs, 2}, {u"g"_qs, 2}},
         {{u"c"_qs, 9}, {u"a"_qs, 2}, {u"b"_qs, 2}, {u"d"_qs, 2}, {u"e"_qs, 2}}},
    };
    // The case name is streamed into the failure message to show which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(topProducts(c.in), c.out) << c.name;
}

// A waiter's sales are the completed ones under their own id: in the chosen
// shift, or in the range whatever the tenant.
TEST_F(Reports, WaiterSalesAreTheirOwnCompletedSales)
{
    // An amount with three decimals, so the total depends on rounding.
    add({QStringLiteral("mine"), at(kFirst, 9, 0, 0), 12.345});
    add({QStringLiteral("mine-later"), at(kFirst, 10, 0, 0), 1.0, QStringLiteral("bank_transfer")});
    add({QStringLiteral("other-shift"), at(kFirst, 11, 0, 0), 5, QStringLiteral("cash"), QStringLiteral("w1"), QStringLiteral("s2")});
    // The same shift and tenant but cashier c1, so it never counts for waiter w1.
    add({QStringLiteral("cashier"), at(kFirst, 12, 0, 0), 5, QStringLiteral("cash"), QStringLiteral("c1")});
    add({QStringLiteral("void"), at(kFirst, 13, 0, 0), 5, QStringLiteral("cash"), QStringLiteral("w1"), QStringLiteral("s1"),
         QStringLiteral("t1"), QStringLiteral("cancelled")});
    add({QStringLiteral("other-tenant"), at(kFirst, 14, 0, 0), 5, QStringLiteral("cash"), QStringLiteral("w1"), QStringLiteral("s3"),
         QStringLiteral("t2")});

    const SalesList inShift = await(service().waiterShiftSales(QStringLiteral("s1"), QStringLiteral("w1")));
    EXPECT_EQ(idsOf(inShift.events), (QStringList{u"mine-later"_qs, u"mine"_qs}));
    // 12.345 + 1.0 = 13.345. The expected total is that sum passed through round2.
    EXPECT_DOUBLE_EQ(inShift.total, round2(13.345));

    const SalesList inRange = await(service().waiterPeriodSales(QStringLiteral("w1"), DayRange::wholeDays(kFirst, kFirst)));
    // By range the waiter's sales from shift s2 and tenant t2 join in: 12.345 + 1 + 5 + 5 =
    // 23.345. The cashier's sale and the cancelled sale stay out.
    EXPECT_EQ(idsOf(inRange.events), (QStringList{u"other-tenant"_qs, u"other-shift"_qs, u"mine-later"_qs, u"mine"_qs}));
    EXPECT_DOUBLE_EQ(inRange.total, round2(23.345));

    // An id with no sales gives an empty list rather than an error.
    EXPECT_TRUE(await(service().waiterShiftSales(QStringLiteral("s1"), QStringLiteral("nobody"))).events.empty());
}
