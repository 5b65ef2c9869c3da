#include "services/inventory/inventory_service.h"

#include "services/pos/pos_fixture.h"
#include "services/pos/sale_service.h"

#include <QHash>
#include <gtest/gtest.h>

#include <limits>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::waitUntil;

namespace norvelle {
inline void PrintTo(const InventoryProfitEntry& e, std::ostream* out)
{
    *out << e.itemId.toStdString() << " {" << e.summary.sales << ", " << e.summary.expenses << "}";
}
} // namespace norvelle

namespace {

const QString kTenant = QStringLiteral("t1");
const QString kOther = QStringLiteral("t2");
const QDate kFirst(2025, 3, 1);
const QDate kLast(2025, 3, 7);

QDateTime at(const QDate& day, int h, int m, int s)
{
    return QDateTime(day, QTime(h, m, s));
}

// Ledger rows and sales written straight into the tables, so a report reads
// exactly what a test laid down.
class Ledger : public norvelle::testing::PosFixture {
protected:
    InventoryService& service(std::optional<QString> tenant = kTenant)
    {
        return make<InventoryService>(database, tenant, ids(), clock);
    }

    void rawSale(const QString& item, double quantity, double price, const QDateTime& when,
                 const QString& shift = QStringLiteral("s1"), const QString& tenant = kTenant)
    {
        auto row = LocalRawSalesCompanion::insert(QStringLiteral("rs-%1").arg(++m_sequence), item, quantity, price,
                                                  quantity * price, when, shift, QStringLiteral("emp"), when);
        row.beneficiaryId = tenant;
        await(db.insert(row));
    }
    void rawExpense(const QString& item, double cost, const QDateTime& when, const QString& shift = QStringLiteral("s1"),
                    const QString& tenant = kTenant)
    {
        auto row = LocalRawExpensesCompanion::insert(QStringLiteral("re-%1").arg(++m_sequence), item,
                                                     QStringLiteral("type"), 1.0, cost, when, shift,
                                                     QStringLiteral("emp"), when);
        row.beneficiaryId = tenant;
        await(db.insert(row));
    }
    // A sale with one line per (product, line total), each of quantity 1.
    void sale(const QString& id, const QDateTime& when, std::vector<std::pair<QString, double>> lines,
              const QString& shift = QStringLiteral("s1"), const QString& tenant = kTenant,
              const QString& status = QStringLiteral("completed"))
    {
        double total = 0.0;
        for (const auto& line : lines)
            total += line.second;
        auto row = LocalSaleEventsCompanion::insert(id, QStringLiteral("pos-1"), ++m_sequence, QStringLiteral("INV-") + id,
                                                    shift, QStringLiteral("emp"), total, QStringLiteral("cash"), when);
        row.beneficiaryId = tenant;
        row.status = status;
        row.baseAmount = total; // in the base currency, without a discount
        await(db.insert(row));
        for (const auto& [product, total] : lines)
            await(db.insert(LocalSaleItemsCompanion::insert(id + product, id, product, 1.0, total, total)));
    }

    qint64 m_sequence = 0;
};

} // namespace

// One small ledger read by period and by shift. Sales are manual sales plus
// the lines of completed sales; ids with sales come first in the order they
// were met (manual sales, then sale lines), then ids with expenses only.
// Another tenant's rows, rows outside the period or shift and sales that are
// not completed never count.
TEST_F(Ledger, ProfitReportsSumSalesAndExpensesPerItem)
{
    const QDateTime mid = at(kFirst, 12, 0, 0);
    rawSale(QStringLiteral("raw"), 3, 5, at(kFirst, 0, 0, 0));             // start bound: counts
    rawSale(QStringLiteral("prod"), 2, 3, mid);
    rawSale(QStringLiteral("raw"), 1, 2.5, at(kLast, 23, 59, 59));         // end bound: counts
    rawSale(QStringLiteral("raw"), 1, 100, at(kFirst.addDays(-1), 23, 59, 59), QStringLiteral("s0"));
    rawSale(QStringLiteral("late"), 1, 100, at(kLast.addDays(1), 0, 0, 0), QStringLiteral("s1"));
    rawSale(QStringLiteral("raw"), 1, 100, mid, QStringLiteral("s1"), kOther);
    sale(QStringLiteral("e1"), mid, {{QStringLiteral("pos"), 10}, {QStringLiteral("prod"), 20}});
    sale(QStringLiteral("e2"), mid, {{QStringLiteral("prod"), 100}}, QStringLiteral("s1"), kTenant,
         QStringLiteral("voided"));
    sale(QStringLiteral("e3"), mid, {{QStringLiteral("prod"), 100}}, QStringLiteral("s1"), kOther);
    sale(QStringLiteral("e4"), at(kLast.addDays(1), 0, 0, 0), {{QStringLiteral("late-pos"), 9}},
         QStringLiteral("s0"));
    rawExpense(QStringLiteral("cost-only"), 7, mid);
    rawExpense(QStringLiteral("raw"), 4, mid);
    rawExpense(QStringLiteral("raw"), 50, at(kFirst.addDays(-1), 23, 59, 59), QStringLiteral("s0"));
    rawExpense(QStringLiteral("other"), 50, mid, QStringLiteral("s1"), kOther);

    InventoryService& ledger = service();
    const InventoryProfitReport byPeriod = await(ledger.getProfitReportByItem(DayRange::wholeDays(kFirst, kLast)));
    EXPECT_EQ(byPeriod, (InventoryProfitReport{{QStringLiteral("raw"), {17.5, 4}},
                                               {QStringLiteral("prod"), {26, 0}},
                                               {QStringLiteral("pos"), {10, 0}},
                                               {QStringLiteral("cost-only"), {0, 7}}}));

    // The shift ignores dates: the sale after the period is in it.
    const InventoryProfitReport byShift = await(ledger.getProfitReportByItemForShift(QStringLiteral("s1")));
    EXPECT_EQ(byShift, (InventoryProfitReport{{QStringLiteral("raw"), {17.5, 4}},
                                              {QStringLiteral("prod"), {26, 0}},
                                              {QStringLiteral("late"), {100, 0}},
                                              {QStringLiteral("pos"), {10, 0}},
                                              {QStringLiteral("cost-only"), {0, 7}}}));

    // Without a tenant every tenant's rows count.
    const InventoryProfitReport everyTenant =
        await(service(std::nullopt).getProfitReportByItemForShift(QStringLiteral("s1")));
    ASSERT_FALSE(everyTenant.empty());
    EXPECT_EQ(everyTenant.front(), (InventoryProfitEntry{QStringLiteral("raw"), {117.5, 4}}));
    EXPECT_EQ(everyTenant.back(), (InventoryProfitEntry{QStringLiteral("other"), {0, 50}}));
}

// The item's figures in a shift: a product adds its completed sale lines to
// its manual sales; the lines come newest first with their invoice numbers.
TEST_F(Ledger, ShiftSummaryOfAProductCountsItsSaleLines)
{
    rawSale(QStringLiteral("prod"), 2, 3, at(kFirst, 9, 0, 0));
    sale(QStringLiteral("old"), at(kFirst, 10, 0, 0), {{QStringLiteral("prod"), 20}});
    sale(QStringLiteral("new"), at(kFirst, 11, 0, 0), {{QStringLiteral("prod"), 5}});
    sale(QStringLiteral("void"), at(kFirst, 11, 0, 0), {{QStringLiteral("prod"), 90}}, QStringLiteral("s1"), kTenant,
         QStringLiteral("voided"));
    sale(QStringLiteral("other-shift"), at(kFirst, 11, 0, 0), {{QStringLiteral("prod"), 90}}, QStringLiteral("s2"));
    rawExpense(QStringLiteral("prod"), 4, at(kFirst, 9, 0, 0));

    InventoryService& ledger = service();
    const auto lines = await(ledger.getPosSaleLinesForProduct(QStringLiteral("prod"), QStringLiteral("s1")));
    EXPECT_EQ(lines, (std::vector<InventoryPosSaleLine>{{QStringLiteral("INV-new"), 1, 5, 5, 5},
                                                        {QStringLiteral("INV-old"), 1, 20, 20, 20}}));
    EXPECT_EQ(await(ledger.getProfitSummaryForItemInShift(QStringLiteral("prod"), QStringLiteral("s1"))),
              (InventoryProfitSummary{31, 4}));
}

// A sale's lines enter the profit in the base currency: each line takes its
// share of the sale's base amount, after the discount, and the shares of one
// sale add up to that amount to the cent.
TEST_F(Ledger, SaleLinesCountInTheBaseCurrencyAfterTheDiscount)
{
    addShift(QStringLiteral("s1"), kTenant);
    SaleService& sales = make<SaleService>(database, kTenant, ids(), clock, host);
    const auto record = [&](std::vector<CartItem> items, const QString& currency, double rate, double discount) {
        SaleRequest request{.items = std::move(items), .employeeId = QStringLiteral("emp"),
                            .paymentMethod = QStringLiteral("cash"), .discountAmount = discount,
                            .currencyCode = currency, .currencyName = currency, .exchangeRate = rate};
        ASSERT_TRUE(await(sales.createSale(request)).success);
    };
    const auto line = [](const char* product, double quantity, double price) {
        return CartItem{.productId = QString::fromLatin1(product), .unitPrice = price, .quantity = quantity};
    };
    record({line("tea", 1, 0.10), line("cake", 1, 0.04)}, QStringLiteral("USD"), 7000, 0); // 980 ج
    record({line("tea", 1, 10), line("cake", 1, 20)}, QStringLiteral("SDG"), 1, 3);       // 27 ج
    record({line("a", 1, 1), line("b", 1, 1), line("c", 1, 1)}, QStringLiteral("EUR"), 3.335, 0); // 10.01 ج

    InventoryService& ledger = service();
    // Sales made at one moment come in no fixed order: compare by item.
    const auto byItemOf = [](const InventoryProfitReport& report) {
        QHash<QString, InventoryProfitSummary> sums;
        for (const InventoryProfitEntry& entry : report)
            sums.insert(entry.itemId, entry.summary);
        return sums;
    };
    const auto byItem = byItemOf(await(ledger.getProfitReportByItemForShift(QStringLiteral("s1"))));
    ASSERT_EQ(byItem.size(), 5);
    EXPECT_EQ(byItem.value(QStringLiteral("tea")), (InventoryProfitSummary{700 + 9, 0}));
    EXPECT_EQ(byItem.value(QStringLiteral("cake")), (InventoryProfitSummary{280 + 18, 0}));
    // 10.01 in three equal parts: no cent lost or made.
    double split = 0;
    for (const char* item : {"a", "b", "c"}) {
        const double part = byItem.value(QString::fromLatin1(item)).sales;
        EXPECT_TRUE(part == 3.33 || part == 3.34) << item << ": " << part;
        split += part;
    }
    EXPECT_NEAR(split, 10.01, 1e-9);
    EXPECT_EQ(byItemOf(await(ledger.getProfitReportByItem(DayRange::wholeDays(kFirst, kFirst)))), byItem);

    // The shift figures of one product agree with the report.
    EXPECT_EQ(await(ledger.getProfitSummaryForItemInShift(QStringLiteral("tea"), QStringLiteral("s1"))),
              (InventoryProfitSummary{709, 0}));
}

// Writes stamp the tenant and compute totals unrounded; a number that is not
// finite is refused and nothing is written.
TEST_F(Ledger, RecordsComputeTotalsAndRefuseNonFiniteNumbers)
{
    InventoryService& ledger = service();
    const QDateTime when = at(kFirst, 9, 0, 0);
    ASSERT_TRUE(await(ledger.recordExpense(QStringLiteral("emp"), when, QStringLiteral("type"), QStringLiteral("item"),
                                           QStringLiteral("s1"), 3, 0.1))
                    .success);
    const auto expenses = await(db.get(db::select(db.localRawExpenses())));
    ASSERT_EQ(expenses.size(), 1u);
    EXPECT_EQ(expenses[0].totalCost, 3 * 0.1);
    EXPECT_EQ(expenses[0].beneficiaryId, kTenant);
    EXPECT_EQ(expenses[0].expenseDate, when);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    const QString item = QStringLiteral("item");
    const QString shift = QStringLiteral("s1");
    const QString emp = QStringLiteral("emp");
    const struct {
        const char* what;
        std::function<QCoro::Task<WriteResult>()> write;
    } refused[] = {
        {"sale quantity NaN", [&] { return ledger.recordSale(emp, item, when, shift, nan, 1); }},
        {"sale price infinite", [&] { return ledger.recordSale(emp, item, when, shift, 1, -inf); }},
        {"sale total overflows", [&] { return ledger.recordSale(emp, item, when, shift, huge, 10); }},
        {"expense price NaN", [&] { return ledger.recordExpense(emp, when, item, item, shift, 1, nan); }},
        {"expense total overflows", [&] { return ledger.recordExpense(emp, when, item, item, shift, huge, huge); }},
        {"item price NaN", [&] { return ledger.addItem(QStringLiteral("x"), nan); }},
        {"item edit price infinite", [&] { return ledger.updateItem(item, QStringLiteral("x"), inf); }},
        {"type price NaN", [&] { return ledger.addExpenseType(item, QStringLiteral("x"), nan); }},
        {"type edit price infinite", [&] { return ledger.updateExpenseType(item, QStringLiteral("x"), inf); }},
    };
    for (const auto& c : refused) {
        const WriteResult result = await(c.write());
        EXPECT_FALSE(result.success) << c.what;
        EXPECT_EQ(result.message, u"رقم غير صالح") << c.what;
    }
    EXPECT_EQ(count(db.localRawSales()), 0u);
    EXPECT_EQ(count(db.localRawExpenses()), 1u);
    EXPECT_EQ(count(db.localRawItems()), 0u);
    EXPECT_EQ(count(db.localRawExpenseTypes()), 0u);
}

// The item list merges the tenant's products and raw items that are not
// deleted, by name; deleting a raw item hides it and its expense types, while
// its recorded money still counts.
TEST_F(Ledger, ItemListAndDeletion)
{
    const auto product = [&](const QString& id, const QString& name, const QString& tenant, bool deleted) {
        auto row = LocalProductsCompanion::insert(id, name, 4.5, at(kFirst, 8, 0, 0));
        row.beneficiaryId = tenant;
        row.isDeleted = deleted;
        await(db.insert(row));
    };
    product(QStringLiteral("p-b"), QStringLiteral("ب"), kTenant, false);
    product(QStringLiteral("p-gone"), QStringLiteral("أ"), kTenant, true);
    product(QStringLiteral("p-other"), QStringLiteral("أ"), kOther, false);

    InventoryService& ledger = service();
    ASSERT_TRUE(await(ledger.addItem(QStringLiteral("  ب  "), 2)).success);
    ASSERT_TRUE(await(ledger.addItem(QStringLiteral("ا"), 1)).success);
    const auto items = ledger.watchItems();
    ASSERT_TRUE(waitUntil([&] { return items->value().has_value(); }));
    EXPECT_EQ(*items->value(), (std::vector<InventoryItemView>{{QStringLiteral("id-2"), QStringLiteral("ا"), 1, false},
                                                               {QStringLiteral("p-b"), QStringLiteral("ب"), 4.5, true},
                                                               {QStringLiteral("id-1"), QStringLiteral("ب"), 2, false}}));

    ASSERT_TRUE(await(ledger.addExpenseType(QStringLiteral("id-1"), QStringLiteral("غاز"), 3)).success);
    ASSERT_TRUE(await(ledger.addExpenseType(QStringLiteral("p-b"), QStringLiteral("تغليف"), 1)).success);
    const auto types = ledger.watchExpenseTypes(QStringLiteral("id-1"));
    ASSERT_TRUE(waitUntil([&] { return types->value() && types->value()->size() == 1; }));
    rawSale(QStringLiteral("id-1"), 1, 8, at(kFirst, 9, 0, 0));

    ASSERT_TRUE(await(ledger.deleteItem(QStringLiteral("id-1"))).success);
    ASSERT_TRUE(waitUntil([&] { return types->value()->empty() && items->value()->size() == 2; }));
    EXPECT_EQ(count(db.localRawExpenseTypes()), 2u); // soft-deleted, and the product's type untouched
    EXPECT_EQ(await(ledger.getProfitReportByItemForShift(QStringLiteral("s1"))),
              (InventoryProfitReport{{QStringLiteral("id-1"), {8, 0}}}));
}

// Deleting a manual sale or expense removes it for good.
TEST_F(Ledger, DeletedSalesAndExpensesNoLongerCount)
{
    InventoryService& ledger = service();
    const QDateTime when = at(kFirst, 9, 0, 0);
    const QString item = QStringLiteral("item");
    ASSERT_TRUE(await(ledger.recordSale(QStringLiteral("emp"), item, when, QStringLiteral("s1"), 2, 5)).success);
    ASSERT_TRUE(await(ledger.recordExpense(QStringLiteral("emp"), when, QStringLiteral("t"), item, QStringLiteral("s1"), 1, 3))
                    .success);
    EXPECT_EQ(await(ledger.getProfitSummaryForItemInShift(item, QStringLiteral("s1"))), (InventoryProfitSummary{10, 3}));
    const auto sales = await(ledger.watchSalesForItemInShift(item, QStringLiteral("s1")));
    const auto expenses = await(ledger.watchExpensesForItemInShift(item, QStringLiteral("s1")));
    ASSERT_EQ(sales.size(), 1u);
    ASSERT_EQ(expenses.size(), 1u);
    ASSERT_TRUE(await(ledger.deleteSale(sales[0].id)).success);
    ASSERT_TRUE(await(ledger.deleteExpense(expenses[0].id)).success);
    EXPECT_EQ(await(ledger.getProfitSummaryForItemInShift(item, QStringLiteral("s1"))), (InventoryProfitSummary{0, 0}));
}
