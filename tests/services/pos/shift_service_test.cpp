/*
 * Checks ShiftService against the fixture's database: reports summed from sale-event rows, opening
 * and closing shifts, which open shift a tenant sees, and refusal of balances that are not finite
 * numbers. Sale events are mostly inserted directly with addEvent, so report inputs are exact; one
 * test records a real sale through SaleService against the shift ShiftService opened. The id
 * counter is shared by both services, so the first shift opened in a test gets id-1.
 */
#include "pos_fixture.h"
#include "services/pos/sale_service.h"
#include "services/pos/shift_service.h"
#include "util/money.h"

#include <limits>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::FullScanCounter;

namespace norvelle {
// Prints every report field, including each currency total, so a mismatch shows which sum differs.
void PrintTo(const ShiftReport& r, std::ostream* out)
{
    *out << "opening " << r.openingBalance << ", cash " << r.cashSales << ", bank " << r.bankSales << ", discounts "
         << r.totalDiscounts << ", invoices " << r.invoiceCount << ", by currency {";
    for (const auto& [code, total] : r.salesByCurrency)
        *out << code.toStdString() << ": " << total << " ";
    *out << "}";
}
} // namespace norvelle

namespace {

// Opening time for seeded shifts and events, earlier than the fake clock's sale moment.
const QDateTime kMorning(QDate(2025, 3, 1), QTime(8, 0));

class Shifts : public norvelle::testing::PosFixture {
protected:
    ShiftService& service(std::optional<QString> tenant = u"t1"_qs)
    {
        return make<ShiftService>(database, tenant, ids(), clock, host);
    }

    void addEvent(const QString& id, const QString& shift, const QString& method, const QString& currency, double rate,
                  double total, double discount, const QString& status = u"completed"_qs)
    {
        // Every seeded event shares sequence 1 and one invoice number, so reports must not depend
        // on them.
        auto row = LocalSaleEventsCompanion::insert(id, u"pos-1"_qs, 1, u"POS-POS1-1"_qs, shift, u"emp"_qs, total, method, kMorning);
        row.currencyCode = currency;
        row.exchangeRate = rate;
        // The base amount is the total at the rate, rounded to cents, as SaleService stores it.
        row.baseAmount = round2(total * rate);
        row.discountAmount = discount;
        row.status = status;
        await(db.insert(row));
    }

    std::vector<LocalShift> shiftRows()
    {
        auto& shifts = db.localShifts();
        return await(db.get(db::select(shifts).orderBy({shifts.id.asc()})));
    }
};

} // namespace

TEST_F(Shifts, ReportSumsTheShiftsCompletedSalesPerCurrency)
{
    // Only s1's completed events count: e6 belongs to s2 and e7 is voided.
    addShift(u"s1"_qs, u"t1"_qs, u"open"_qs, 100.0);
    addShift(u"s2"_qs, u"t1"_qs, u"closed"_qs);
    addEvent(u"e1"_qs, u"s1"_qs, u"cash"_qs, u"USD"_qs, 7000, 2.0, 0.5);   // 14000 cash, 3500 discount
    addEvent(u"e2"_qs, u"s1"_qs, u"cash"_qs, u"SDG"_qs, 1, 50.1, 0);
    addEvent(u"e3"_qs, u"s1"_qs, u"bank_transfer"_qs, u"SDG"_qs, 1, 30.2, 1.005); // discount rounds to 1.01
    addEvent(u"e4"_qs, u"s1"_qs, u"bank_transfer"_qs, u"USD"_qs, 7000, 1.5, 0);
    addEvent(u"e5"_qs, u"s1"_qs, u"voucher"_qs, u"SDG"_qs, 1, 5, 0);             // counted, in neither sum
    addEvent(u"e6"_qs, u"s2"_qs, u"cash"_qs, u"SDG"_qs, 1, 999, 9);              // another shift
    addEvent(u"e7"_qs, u"s1"_qs, u"cash"_qs, u"EUR"_qs, 2000, 999, 9, u"voided"_qs);

    // Cash sums base amounts, 14000 + 50.1; bank sums 30.2 + 1.5 × 7000 = 10530.2; discounts are
    // taken at the rate, 0.5 × 7000 = 3500, plus 1.01; per-currency totals stay in the sale
    // currency, USD 2 + 1.5 and SDG 50.1 + 30.2 + 5 with the voucher included.
    const ShiftReport expected{.openingBalance = 100.0,
                               .cashSales = 14050.1,
                               .bankSales = 10530.2,
                               .totalDiscounts = 3501.01,
                               .invoiceCount = 5,
                               .salesByCurrency = {{u"USD"_qs, 3.5}, {u"SDG"_qs, 85.3}}};
    EXPECT_EQ(await(service().generateShiftReport(u"s1"_qs)), expected);
}

TEST_F(Shifts, ReportReadsOnlyItsOwnShiftsSales)
{
    addShift(u"s1"_qs, u"t1"_qs, u"open"_qs, 10.0);
    // One event in four belongs to s1, 10 of 40.
    for (int n = 1; n <= 40; ++n)
        addEvent(QStringLiteral("e%1").arg(n), n % 4 == 0 ? u"s1"_qs : u"older"_qs, u"cash"_qs, u"SDG"_qs, 1, 2.0, 0);
    FullScanCounter scans(db, "local_sale_events");
    EXPECT_EQ(await(service().generateShiftReport(u"s1"_qs)).invoiceCount, 10);
    // No full-scan steps: the report reaches s1's events without reading the other 30 row by row.
    EXPECT_EQ(scans.rowsScanned(), 0);
}

TEST_F(Shifts, ReportOfAShiftWithoutSalesOrOfNoShift)
{
    addShift(u"s1"_qs, u"t1"_qs, u"open"_qs, 250.0);
    // A shift without sales reports only its opening balance; an unknown shift id gives an
    // all-default report.
    ShiftReport onlyOpening;
    onlyOpening.openingBalance = 250.0;
    EXPECT_EQ(await(service().generateShiftReport(u"s1"_qs)), onlyOpening);
    EXPECT_EQ(await(service().generateShiftReport(u"missing"_qs)), ShiftReport{});
}

TEST_F(Shifts, OpenSellCloseAndReport)
{
    ShiftService& shifts = service();
    SaleService& sales = make<SaleService>(database, u"t1"_qs, ids(), clock, host);
    // The new shift takes id-1 from the shared counter and the clock's time in whole seconds.
    ASSERT_TRUE(await(shifts.openShift(u"emp-1"_qs, 100.0)));

    const LocalShift opened{.beneficiaryId = u"t1"_qs,
                            .id = u"id-1"_qs,
                            .employeeId = u"emp-1"_qs,
                            .deviceId = u"pos-1"_qs,
                            .openedAt = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9)),
                            .closedAt = std::nullopt,
                            .openingBalance = 100.0,
                            .closingBalance = std::nullopt,
                            .status = u"open"_qs};
    EXPECT_EQ(await(shifts.getOpenShift()), opened);
    EXPECT_FALSE(await(shifts.openShift(u"emp-2"_qs, 5.0))); // one open shift per tenant
    EXPECT_EQ(shiftRows().size(), 1u);

    SaleRequest sale{.items = {CartItem{.productId = u"p"_qs, .unitPrice = 2.0, .quantity = 1}},
                     .employeeId = u"emp-1"_qs,
                     .paymentMethod = u"cash"_qs,
                     .discountAmount = 0.5,
                     .currencyCode = u"USD"_qs,
                     .currencyName = u"دولار أمريكي"_qs,
                     .exchangeRate = 7000};
    ASSERT_TRUE(await(sales.createSale(sale)).success);
    // The report sees the sale at once: (2 − 0.5) × 7000 = 10500 in cash and 0.5 × 7000 = 3500 in
    // discounts.
    EXPECT_EQ(await(shifts.generateShiftReport(u"id-1"_qs)),
              (ShiftReport{.openingBalance = 100.0, .cashSales = 10500.0, .totalDiscounts = 3500.0, .invoiceCount = 1,
                           .salesByCurrency = {{u"USD"_qs, 1.5}}}));

    // Moving the clock lets closedAt be told apart from openedAt and from the refused second
    // close.
    clock->set(QDateTime(QDate(2025, 3, 1), QTime(22, 0)));
    EXPECT_TRUE(await(shifts.closeShift(u"id-1"_qs, 10600.0)));
    clock->set(QDateTime(QDate(2025, 3, 1), QTime(23, 0)));
    EXPECT_FALSE(await(shifts.closeShift(u"id-1"_qs, 1.0))); // the first closing stays
    EXPECT_FALSE(await(shifts.closeShift(u"unknown"_qs, 1.0)));

    const LocalShift closed = shiftRows().front();
    EXPECT_EQ(closed.status, u"closed");
    EXPECT_EQ(closed.closedAt, QDateTime(QDate(2025, 3, 1), QTime(22, 0)));
    EXPECT_EQ(closed.closingBalance, 10600.0);
    EXPECT_FALSE(await(shifts.getOpenShift()));
    // Once its shift is closed the tenant may open a new one.
    EXPECT_TRUE(await(shifts.openShift(u"emp-2"_qs, 0.0)));
}

TEST_F(Shifts, WhichOpenShiftsCount)
{
    addShift(u"old"_qs, u"t1"_qs, u"open"_qs, 0, kMorning);
    addShift(u"new"_qs, u"t1"_qs, u"open"_qs, 0, kMorning.addSecs(60));
    addShift(u"later-closed"_qs, u"t1"_qs, u"closed"_qs, 0, kMorning.addSecs(120));
    addShift(u"other"_qs, u"t2"_qs, u"open"_qs, 0, kMorning.addSecs(180));

    EXPECT_EQ(await(service(u"t1"_qs).getOpenShift())->id, u"new"); // the newest of the tenant
    EXPECT_EQ(await(service(std::nullopt).getOpenShift())->id, u"other"); // no tenant: every row
    EXPECT_FALSE(await(service(u"t3"_qs).getOpenShift()));

    // Another tenant's open shift blocks only a device without a tenant.
    EXPECT_TRUE(await(service(u"t3"_qs).openShift(u"emp"_qs, 0)));
    EXPECT_FALSE(await(service(std::nullopt).openShift(u"emp"_qs, 0)));
    EXPECT_FALSE(await(service(u""_qs).openShift(u"emp"_qs, 0)));
    // Four seeded rows plus t3's new shift; the two refused openings added none.
    EXPECT_EQ(shiftRows().size(), 5u);
}

TEST_F(Shifts, OpeningsStartedTogetherLeaveOneOpenShift)
{
    ShiftService& cashier = service();
    ShiftService& secondDevice = service();
    // Two services start opening before either is awaited; exactly one succeeds, and which one is
    // not fixed.
    auto first = cashier.openShift(u"emp-1"_qs, 10.0);
    auto second = secondDevice.openShift(u"emp-2"_qs, 20.0);
    const bool a = await(std::move(first));
    const bool b = await(std::move(second));
    EXPECT_NE(a, b);
    EXPECT_EQ(shiftRows().size(), 1u);
}

TEST_F(Shifts, BalancesThatAreNotNumbersAreRefused)
{
    addShift(u"s1"_qs, u"t2"_qs);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ShiftService& shifts = service(u"t1"_qs);
    ShiftService& other = service(u"t2"_qs);
    // Non-finite balances throw invalid_argument out of the awaited call instead of returning
    // false.
    EXPECT_THROW(await(shifts.openShift(u"emp"_qs, nan)), std::invalid_argument);
    EXPECT_THROW(await(shifts.openShift(u"emp"_qs, inf)), std::invalid_argument);
    EXPECT_THROW(await(other.closeShift(u"s1"_qs, nan)), std::invalid_argument);
    EXPECT_THROW(await(other.closeShift(u"s1"_qs, -inf)), std::invalid_argument);

    // Nothing changed: s1 is still open with no closing balance.
    const auto rows = shiftRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, u"open");
    EXPECT_EQ(rows[0].closingBalance, std::nullopt);
}
