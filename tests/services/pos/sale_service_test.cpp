/*
 * Drives SaleService end to end against the fixture's fresh database, fake clock and fixed host
 * name, then reads the rows back to check what one sale writes: an event row, one item row per
 * cart line, a stock-cache change per product and one pending sync-queue entry. The helpers build
 * a valid cash request in SDG at rate 1, and each test changes only the fields it is about.
 * Further tests cover refused input, a missing open shift, rollback after a database error, how
 * invoice numbers are counted and shortened, totals and stock. Ids come from the shared counter,
 * so in the first test the event takes id-1, the items id-2 and id-3 and the queue entry id-4.
 */
#include "pos_fixture.h"
#include "services/pos/sale_service.h"

#include <cmath>
#include <limits>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::FullScanCounter;
using norvelle::testing::saleMoment;

namespace norvelle {
// Lets gtest print a SaleResult as recorded or failed, followed by invoice number and message,
// with an absent value printed as empty, so a failing EXPECT_EQ shows which part differs.
void PrintTo(const SaleResult& r, std::ostream* out)
{
    *out << (r.success ? "recorded " : "failed ") << r.invoiceNumber.value_or(QString()).toStdString()
         << r.message.value_or(QString()).toStdString();
}
} // namespace norvelle

namespace {

// Builds one cart line whose name is a fixed prefix plus the product id and whose unit is piece;
// only product id, quantity and price vary between tests.
CartItem line(const QString& productId, double quantity, double unitPrice)
{
    return CartItem{.productId = productId, .name = u"صنف "_qs + productId, .unitPrice = unitPrice, .quantity = quantity, .unit = u"piece"_qs};
}

// A valid cash sale by emp-1 in SDG at rate 1 with no discount; tests overwrite the one field
// under test, so a failure points at that field alone.
SaleRequest cashSale(std::vector<CartItem> items)
{
    return SaleRequest{.items = std::move(items),
                       .employeeId = u"emp-1"_qs,
                       .paymentMethod = u"cash"_qs,
                       .currencyCode = u"SDG"_qs,
                       .currencyName = u"جنيه سوداني"_qs,
                       .exchangeRate = 1.0};
}

// Each service() call makes a new SaleService on the same database and clock and draws ids from
// the same counter, so ids keep counting across all services of one test.
class SaleRecording : public norvelle::testing::PosFixture {
protected:
    SaleService& service(std::optional<QString> tenant = u"t1"_qs)
    {
        // The current host pointer is passed in, so replacing host later changes only services
        // made afterwards; the sequence test relies on older services keeping pos-1.
        return make<SaleService>(database, tenant, ids(), clock, host);
    }

    // Nothing of any sale reached the database.
    void expectNothingWritten()
    {
        // All four tables are checked because a refused or failed sale must leave neither its
        // event nor its items, stock changes or queue entry behind.
        EXPECT_EQ(count(db.localSaleEvents()), 0u);
        EXPECT_EQ(count(db.localSaleItems()), 0u);
        EXPECT_EQ(count(db.localStockCache()), 0u);
        EXPECT_EQ(count(db.syncQueue()), 0u);
    }

    std::optional<double> stockOf(const QString& productId)
    {
        // Returns nullopt when the product has no cache row, so a test can tell an untouched
        // product from one standing at zero.
        auto& stock = db.localStockCache();
        const auto row = await(db.getSingleOrNull(db::select(stock).where(stock.productId.equals(productId))));
        return row ? std::optional(row->quantity) : std::nullopt;
    }
};

} // namespace

TEST_F(SaleRecording, WritesTheEventItemsStockAndSyncEntryOfOneSale)
{
    // The sale needs an open shift of tenant t1; without one createSale fails, as a later test
    // shows.
    addShift(u"sh-1"_qs, u"t1"_qs);
    SaleService& sales = service();
    // Worked numbers: 3 × 0.335 = 1.005 and 1 × 1.005 both round to 1.01, the subtotal 2.02 minus
    // the 0.5 discount gives 1.52, and 1.52 × 7000 gives the base amount 10640.
    SaleRequest request{.items = {line(u"p1"_qs, 3, 0.335), line(u"p2"_qs, 1, 1.005)},
                        .employeeId = u"emp-7"_qs,
                        .paymentMethod = u"bank_transfer"_qs,
                        .discountAmount = 0.5,
                        .bankAccount = u"بنك النيل 1234"_qs,
                        .currencyCode = u"USD"_qs,
                        .currencyName = u"دولار أمريكي"_qs,
                        .exchangeRate = 7000,
                        .tableId = u"tbl-3"_qs,
                        .tableSessionId = u"ses-9"_qs};

    // The invoice number joins POS, the short id of host pos-1 (POS1) and sequence number 1.
    EXPECT_EQ(await(sales.createSale(request)), SaleResult::recorded(u"POS-POS1-1"_qs));

    const auto events = await(db.get(db::select(db.localSaleEvents())));
    ASSERT_EQ(events.size(), 1u);
    const LocalSaleEvent& e = events[0];
    const LocalSaleEvent expected{.beneficiaryId = u"t1"_qs,
                                  .eventId = u"id-1"_qs,
                                  .deviceId = u"pos-1"_qs,
                                  .sequenceNumber = 1,
                                  .invoiceNumber = u"POS-POS1-1"_qs,
                                  .shiftId = u"sh-1"_qs,
                                  .employeeId = u"emp-7"_qs,
                                  .totalAmount = 1.52, // round2(1.01 + 1.01 - 0.5)
                                  .discountAmount = 0.5,
                                  .paymentMethod = u"bank_transfer"_qs,
                                  .bankAccount = u"بنك النيل 1234"_qs,
                                  .transactionRef = std::nullopt,
                                  .status = u"completed"_qs,
                                  .currencyCode = u"USD"_qs,
                                  .currencyName = u"دولار أمريكي"_qs,
                                  .exchangeRate = 7000,
                                  .baseAmount = 10640,
                                  .createdAt = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9)), // whole seconds
                                  .syncedAt = std::nullopt,
                                  .tableId = u"tbl-3"_qs,
                                  .tableSessionId = u"ses-9"_qs};
    // The stored row is compared field by field, so any column written differently, including a
    // table id or the truncated time, fails here.
    EXPECT_EQ(e, expected);

    // Both item rows point at event id-1 and store the rounded line total, 1.01 each; ordering by
    // id keeps the comparison independent of the order rows come back in.
    const std::vector<LocalSaleItem> items{{u"id-2"_qs, u"id-1"_qs, u"p1"_qs, 3, 0.335, 1.01},
                                           {u"id-3"_qs, u"id-1"_qs, u"p2"_qs, 1, 1.005, 1.01}};
    auto& itemTable = db.localSaleItems();
    EXPECT_EQ(await(db.get(db::select(itemTable).orderBy({itemTable.id.asc()}))), items);
    // Besides the rows, the service keeps the event and items of its last successful sale in
    // memory.
    EXPECT_EQ(sales.lastItems(), items);
    ASSERT_TRUE(sales.lastEvent());
    EXPECT_EQ(sales.lastEvent()->invoiceNumber, u"POS-POS1-1");
    // The event kept in memory holds the clock's milliseconds, while the stored createdAt was cut
    // to whole seconds.
    EXPECT_EQ(sales.lastEvent()->createdAt, saleMoment().toDateTime()); // keeps the milliseconds

    // Products without a cache row start from zero, so selling 3 and 1 leaves -3 and -1.
    EXPECT_EQ(stockOf(u"p1"_qs), -3.0);
    EXPECT_EQ(stockOf(u"p2"_qs), -1.0);

    // Exactly one queue entry per sale, taking the next id after the two items.
    const auto queue = await(db.get(db::select(db.syncQueue())));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].id, u"id-4");
    EXPECT_EQ(queue[0].entityType, u"sale_event");
    EXPECT_EQ(queue[0].status, u"pending");
    EXPECT_EQ(queue[0].retryCount, 0);
    EXPECT_EQ(queue[0].createdAt, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9)));
    // No table ids, the discount as given, the moment to the microsecond.
    EXPECT_EQ(queue[0].payloadJson,
              u"{\"eventId\":\"id-1\",\"deviceId\":\"pos-1\",\"sequenceNumber\":1,\"invoiceNumber\":\"POS-POS1-1\","
              "\"shiftId\":\"sh-1\",\"employeeId\":\"emp-7\",\"beneficiaryId\":\"t1\",\"totalAmount\":1.52,"
              "\"baseAmount\":10640.0,\"discountAmount\":0.5,\"paymentMethod\":\"bank_transfer\","
              "\"bankAccount\":\"بنك النيل 1234\",\"transactionRef\":null,\"currencyCode\":\"USD\","
              "\"currencyName\":\"دولار أمريكي\",\"exchangeRate\":7000.0,\"createdAt\":\"2025-03-01T14:05:09.123456\","
              "\"items\":[{\"productId\":\"p1\",\"quantity\":3.0,\"unitPrice\":0.335,\"lineTotal\":1.01},"
              "{\"productId\":\"p2\",\"quantity\":1.0,\"unitPrice\":1.005,\"lineTotal\":1.01}]}"_qs);
}

TEST_F(SaleRecording, RefusedRequestsWriteNothing)
{
    addShift(u"sh-1"_qs, u"t1"_qs);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each helper returns a change that sets one field; quantity and price changes hit the last
    // line, p2.
    const auto withRate = [](double rate) { return [rate](SaleRequest& r) { r.exchangeRate = rate; }; };
    const auto withDiscount = [](double d) { return [d](SaleRequest& r) { r.discountAmount = d; }; };
    const auto withQuantity = [](double q) { return [q](SaleRequest& r) { r.items.back().quantity = q; }; };
    const auto withPrice = [](double p) { return [p](SaleRequest& r) { r.items.back().unitPrice = p; }; };

    const QString emptyCart = u"السلة فارغة"_qs;
    const QString badRate = u"سعر الصرف غير صالح"_qs;
    const QString badDiscount = u"قيمة الخصم غير صالحة"_qs;
    const QString badQuantity = u"كمية الصنف غير صالحة"_qs;
    const QString badPrice = u"سعر الصنف غير صالح"_qs;
    // The two overflow cases use finite inputs whose product is infinite, 1e300 × 1e300 for a line
    // or a line total times rate 1e300 for the base amount, so they are refused by amount rather
    // than by field.
    const QString badAmount = u"مبلغ الفاتورة غير صالح"_qs;
    // Each case breaks a valid two-line request; the cases that break two fields at once also pin
    // the order of checks, since only the first failing check's message may appear: the cart
    // before the rate, the rate before the discount.
    const struct {
        const char* name;
        std::function<void(SaleRequest&)> change;
        QString message;
    } cases[] = {
        {"empty cart, checked first", [](SaleRequest& r) { r.items.clear(); r.exchangeRate = 0; }, emptyCart},
        {"rate 0", withRate(0), badRate},
        {"negative rate", withRate(-1), badRate},
        {"NaN rate", withRate(nan), badRate},
        {"infinite rate", withRate(inf), badRate},
        {"rate before discount", [](SaleRequest& r) { r.exchangeRate = 0; r.discountAmount = -1; }, badRate},
        {"discount below 0", withDiscount(-0.01), badDiscount},
        {"NaN discount would make the sale free", withDiscount(nan), badDiscount},
        {"infinite discount", withDiscount(inf), badDiscount},
        {"quantity 0", withQuantity(0), badQuantity},
        {"negative quantity", withQuantity(-2), badQuantity},
        {"NaN quantity", withQuantity(nan), badQuantity},
        {"infinite quantity", withQuantity(inf), badQuantity},
        {"NaN price", withPrice(nan), badPrice},
        {"infinite price", withPrice(-inf), badPrice},
        {"a line that overflows", [](SaleRequest& r) { r.items.back() = line(u"p"_qs, 1e300, 1e300); }, badAmount},
        {"a base amount that overflows", [](SaleRequest& r) { r.items.back() = line(u"p"_qs, 1, 1e300); r.exchangeRate = 1e300; }, badAmount},
    };
    // One service runs every case, so after all of them it must still hold no last event.
    SaleService& sales = service();
    for (const auto& c : cases) {
        SaleRequest request = cashSale({line(u"p1"_qs, 1, 10), line(u"p2"_qs, 2, 5)});
        c.change(request);
        EXPECT_EQ(await(sales.createSale(request)), SaleResult::failed(c.message)) << c.name;
    }
    expectNothingWritten();
    EXPECT_FALSE(sales.lastEvent());
}

TEST_F(SaleRecording, WithoutAnOpenShiftOfTheTenantNothingIsWritten)
{
    // Neither a closed shift of t1 nor an open shift of t2 lets t1 sell.
    addShift(u"closed"_qs, u"t1"_qs, u"closed"_qs);
    addShift(u"other-tenant"_qs, u"t2"_qs);
    SaleService& sales = service(u"t1"_qs);
    // The shift failure comes back as a failed result whose message carries an Exception: prefix,
    // not as a thrown error.
    EXPECT_EQ(await(sales.createSale(cashSale({line(u"p1"_qs, 1, 10)}))),
              SaleResult::failed(u"Exception: لا توجد وردية مفتوحة. الرجاء فتح وردية أولاً."_qs));
    expectNothingWritten();
}

TEST_F(SaleRecording, AFailedSaleKeepsTheLastSuccessfulOne)
{
    addShift(u"sh-1"_qs, u"t1"_qs);
    SaleService& sales = service();
    ASSERT_TRUE(await(sales.createSale(cashSale({line(u"p1"_qs, 1, 10)}))).success);
    // Closing the shift after one good sale makes the next sale fail.
    markClosed(u"sh-1"_qs);

    EXPECT_FALSE(await(sales.createSale(cashSale({line(u"p2"_qs, 1, 10)}))).success);
    // A failure leaves lastEvent and lastItems pointing at the earlier successful sale.
    ASSERT_TRUE(sales.lastEvent());
    EXPECT_EQ(sales.lastEvent()->invoiceNumber, u"POS-POS1-1");
    ASSERT_TRUE(sales.lastItems());
    EXPECT_EQ(sales.lastItems()->front().productId, u"p1");
}

TEST_F(SaleRecording, ADatabaseErrorMidwayRollsBackEveryRow)
{
    addShift(u"sh-1"_qs, u"t1"_qs);
    // Every id the same: the second sale line collides with the first.
    SaleService& sales = make<SaleService>(database, u"t1"_qs, [] { return u"same"_qs; }, clock, host);
    const SaleResult result = await(sales.createSale(cashSale({line(u"p1"_qs, 1, 10), line(u"p2"_qs, 1, 5)})));
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message && result.message->contains(u"UNIQUE"_qs)) << result.message.value_or(QString()).toStdString();
    // The sale is written as a whole: rows inserted before the unique-constraint error are gone
    // too.
    expectNothingWritten();
}

TEST_F(SaleRecording, SequenceNumbersCountPerTenantOrOverAllRows)
{
    addShift(u"a"_qs, u"t1"_qs);
    addShift(u"b"_qs, u"t2"_qs);
    SaleService& t1 = service(u"t1"_qs);
    SaleService& t2 = service(u"t2"_qs);
    SaleService& noTenant = service(std::nullopt);
    SaleService& emptyTenant = service(u""_qs);
    // Returns only the invoice number, which is enough to read the sequence.
    const auto sell = [](SaleService& s) { return await(s.createSale(cashSale({line(u"p"_qs, 1, 1)}))).invoiceNumber; };

    EXPECT_EQ(sell(t1), u"POS-POS1-1");
    EXPECT_EQ(sell(t1), u"POS-POS1-2");
    EXPECT_EQ(sell(t2), u"POS-POS1-1"); // another tenant counts on its own
    // Numbers go on in a new shift, on another device.
    markClosed(u"a"_qs);
    addShift(u"c"_qs, u"t1"_qs);
    host = std::make_shared<FixedHostInfo>(u"cashier-01"_qs);
    SaleService& t1Elsewhere = service(u"t1"_qs);
    // Sequence 3 continues t1's count (1, 2) across the new shift and the new host, whose short id
    // is CASH.
    EXPECT_EQ(sell(t1Elsewhere), u"POS-CASH-3");
    EXPECT_EQ(t1Elsewhere.lastEvent()->shiftId, u"c");
    // Without a tenant every row counts, whoever's it is.
    EXPECT_EQ(sell(noTenant), u"POS-POS1-4");
    EXPECT_EQ(sell(emptyTenant), u"POS-POS1-5");
    // A sale without a tenant is stored with an empty beneficiary id.
    EXPECT_EQ(noTenant.lastEvent()->beneficiaryId, u"");
}

TEST_F(SaleRecording, TheNextNumberIsFoundWithoutReadingEverySale)
{
    // A history of sales of this tenant, another one and none.
    addShift(u"sh"_qs, u"t1"_qs);
    await(db.transaction([](db::Session& s) {
        // Seeds sequence numbers 1 to 60, every third row in t1 (1, 4, …, 58), t2 (3, 6, …, 60) or
        // no tenant.
        for (int n = 1; n <= 60; ++n)
            s.customStatement(u"INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                              "invoice_number, shift_id, employee_id, total_amount, payment_method, created_at) "
                              "VALUES (?1, ?2, 'pos-1', ?3, 'POS', 'old', 'emp', 1.0, 'cash', 0)"_qs,
                              {QString(n % 3 == 0 ? u"t2"_qs : n % 3 == 1 ? u"t1"_qs : QString()),
                               QStringLiteral("old-%1").arg(n), qint64(n)});
    }));
    SaleService& t1 = service(u"t1"_qs);
    SaleService& noTenant = service(std::nullopt);
    // The counter starts after seeding, so only the statements of the two sales are measured.
    FullScanCounter scans(db, "local_sale_events");
    // 58 is t1's highest number, so 59; counting t1's 20 rows would have given 21.
    EXPECT_EQ(await(t1.createSale(cashSale({line(u"p"_qs, 1, 1)}))).invoiceNumber, u"POS-POS1-59");
    // The highest over all rows is 60, so 61.
    EXPECT_EQ(await(noTenant.createSale(cashSale({line(u"p"_qs, 1, 1)}))).invoiceNumber, u"POS-POS1-61");
    // Zero full-scan steps means both highest numbers were found without walking the table row by
    // row.
    EXPECT_EQ(scans.rowsScanned(), 0);
}

TEST_F(SaleRecording, SalesStartedTogetherGetTheirOwnNumbers)
{
    addShift(u"sh-1"_qs, u"t1"_qs);
    SaleService& sales = service();
    // Both calls start before either is awaited, so the second must not take the number the first
    // has not yet written.
    auto first = sales.createSale(cashSale({line(u"p"_qs, 1, 1)}));
    auto second = sales.createSale(cashSale({line(u"p"_qs, 2, 1)}));
    EXPECT_EQ(await(std::move(first)).invoiceNumber, u"POS-POS1-1");
    EXPECT_EQ(await(std::move(second)).invoiceNumber, u"POS-POS1-2");
    // Both sales' lines reached the stock: 1 + 2 units sold.
    EXPECT_EQ(stockOf(u"p"_qs), -3.0);
}

TEST_F(SaleRecording, DeviceShortIdOfHostNames)
{
    // Short ids keep ASCII letters and digits, upper-cased, take the first four and pad with X:
    // a.b keeps A and B then XX, and Ärzte 9 loses Ä and has four letters before the 9.
    const struct {
        QString host;
        QString shortId;
    } cases[] = {
        {u"pos-1"_qs, u"POS1"_qs},
        {u"a.b"_qs, u"ABXX"_qs},
        {u"cashier-01"_qs, u"CASH"_qs},
        {u"كاشير-الفرع"_qs, u"XXXX"_qs},
        {u""_qs, u"XXXX"_qs},
        {u"ab١٢"_qs, u"ABXX"_qs},   // Arabic-Indic digits are not kept
        {u"Ärzte 9"_qs, u"RZTE"_qs}, // nor accented letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaleService::shortIdOf(c.host), c.shortId) << c.host.toStdString();

    host = std::make_shared<FixedHostInfo>(u"مكتب"_qs);
    // The shift has an empty tenant and the service has none, yet the sale still finds the open
    // shift.
    addShift(u"sh-1"_qs, u""_qs);
    SaleService& sales = service(std::nullopt);
    EXPECT_EQ(sales.deviceShortId(), u"XXXX");
    // A host name without any ASCII letter or digit still yields an invoice number, XXXX.
    EXPECT_EQ(await(sales.createSale(cashSale({line(u"p"_qs, 1, 1)}))).invoiceNumber, u"POS-XXXX-1");
    EXPECT_EQ(sales.lastEvent()->deviceId, u"مكتب"); // the whole host name
}

TEST_F(SaleRecording, TotalsAndBaseAmounts)
{
    addShift(u"sh-1"_qs, u"t1"_qs);
    // Worked numbers: a subtotal of 10 less a discount of 15 gives 0 rather than a negative total;
    // 2.5 × 7000 = 17500; 10 − 0.005 = 9.995 rounds to 10.
    const struct {
        const char* name;
        std::vector<CartItem> items;
        double discount;
        double rate;
        double total;
        double base;
    } cases[] = {
        {"rounded lines add up", {line(u"a"_qs, 3, 0.335), line(u"b"_qs, 1, 1.005)}, 0, 1, 2.02, 2.02},
        {"discount above the subtotal gives 0", {line(u"a"_qs, 1, 10)}, 15, 1, 0, 0},
        {"base amount at the rate", {line(u"a"_qs, 1, 2.5)}, 0, 7000, 2.5, 17500},
        {"total rounded after the discount", {line(u"a"_qs, 1, 10)}, 0.005, 1, 10, 10},
    };
    SaleService& sales = service();
    // One service records the cases in turn, so each check reads lastEvent right after its own
    // sale.
    for (const auto& c : cases) {
        SaleRequest request = cashSale(c.items);
        request.discountAmount = c.discount;
        request.exchangeRate = c.rate;
        ASSERT_TRUE(await(sales.createSale(request)).success) << c.name;
        EXPECT_EQ(sales.lastEvent()->totalAmount, c.total) << c.name;
        EXPECT_EQ(sales.lastEvent()->baseAmount, c.base) << c.name;
        EXPECT_EQ(sales.lastEvent()->discountAmount, c.discount) << c.name; // as given, not capped
    }
}

TEST_F(SaleRecording, StockCacheFollowsEveryLine)
{
    addShift(u"sh-1"_qs, u"t1"_qs);
    // Seeds a cache row of 5 for counted, with an old lastUpdated that the sale must replace.
    auto counted = LocalStockCacheCompanion::insert(u"counted"_qs, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    counted.quantity = 5.0;
    await(db.insert(counted));
    SaleService& sales = service();
    ASSERT_TRUE(await(sales.createSale(cashSale({line(u"counted"_qs, 2, 1), line(u"new"_qs, 1, 1), line(u"new"_qs, 2.5, 1)}))).success);

    EXPECT_EQ(stockOf(u"counted"_qs), 3.0);
    EXPECT_EQ(stockOf(u"new"_qs), -3.5); // a missing row starts below zero; both lines count
    // Every touched row gets the sale time in whole seconds, the seeded row included.
    for (const auto& row : await(db.get(db::select(db.localStockCache()))))
        EXPECT_EQ(row.lastUpdated, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9))) << row.productId.toStdString();
}
