/*
 * Tests the table-closing flow in two layers: `CloseTableDialog` built alone over a bare host
 * widget and a product map, then the whole app through `TablesFixture`, where an open session is
 * closed from the orders screen. The dialog tests read its labels, due amount, chips and `args()`
 * directly. The fixture tests click the order panel's close button, answer the dialogs that open,
 * then check `sales()`, `sessions()`, `tableRows()`, the printer jobs, the router path and the
 * snack bar. Each fixture test starts from the same session: table "9", waiter "w1", two teas at
 * 2.5, so 5.00 is owed.
 */
#include "screens/tables/close_table_dialog.h"
#include "screens/tables/order_panel.h"
#include "tables_fixture.h"
#include "ui/confirm_dialog.h"
#include "ui/live_announcement.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "widgets/bank_payment_dialog.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace norvelle::testing {
namespace {

// Builds an order line from the given fields, with status "active" unless another is given; other
// fields keep their defaults.
LocalTableOrderItem line(const QString& id, const QString& productId, double quantity, double price,
                         const QString& status = QStringLiteral("active"))
{
    LocalTableOrderItem item;
    item.id = id;
    item.productId = productId;
    item.quantity = quantity;
    item.unitPrice = price;
    item.status = status;
    return item;
}

// Supplies only the product map and a parent widget, so a dialog can be built with no database;
// products holds tea alone.
class CloseTableDialogTest : public ::testing::Test {
protected:
    CloseTableDialogTest()
    {
        LocalProduct tea;
        tea.id = u"tea"_qs;
        tea.name = u"شاي"_qs;
        products.insert(tea.id, tea);
    }

    ProductsById products;
    QWidget host;
};

TEST_F(CloseTableDialogTest, ShowsEveryLineAndComputesTheAmountDue)
{
    // Line "a" is 2 × 5 = 10.00. Line "b" names a product missing from `products` and is
    // cancelled, so it shows the deleted-item text struck through and leaves the due at 10.00.
    CloseTableDialog dialog(&host, {line(u"a"_qs, u"tea"_qs, 2, 5), line(u"b"_qs, u"gone"_qs, 1, 3, u"cancelled"_qs)},
                            products);
    ASSERT_EQ(dialog.lineLabels().size(), 2u);
    EXPECT_EQ(dialog.lineLabels()[0].first->text(), u"2 × شاي");
    EXPECT_EQ(dialog.lineLabels()[0].second->text(), u"10.00");
    EXPECT_FALSE(dialog.lineLabels()[0].first->font().strikeOut());
    EXPECT_EQ(dialog.lineLabels()[1].first->text(), u"1 × صنف محذوف");
    EXPECT_TRUE(dialog.lineLabels()[1].first->font().strikeOut());
    EXPECT_TRUE(dialog.lineLabels()[1].second->font().strikeOut());
    ASSERT_NE(dialog.cancelledNote(), nullptr);
    EXPECT_EQ(dialog.cancelledNote()->text(), u"(1 صنف ملغى لن يُحتسب)");

    // Discount text against the due it leaves: "4" gives 10 − 4 = 6.00, "15" exceeds 10 and stops
    // at 0.00, and text that is not a finite number ("abc", empty, "nan") counts as no discount.
    // "-2" raises the due to 12.00.
    const struct {
        const char* discount;
        QString due;
    } cases[] = {
        {"0", u"10.00 ج"_qs}, {"4", u"6.00 ج"_qs}, {"15", u"0.00 ج"_qs},
        {"abc", u"10.00 ج"_qs}, {"", u"10.00 ج"_qs}, {"nan", u"10.00 ج"_qs}, {"-2", u"12.00 ج"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discount);
        dialog.discountField()->setText(QString::fromLatin1(c.discount));
        EXPECT_EQ(dialog.dueLabel()->text(), c.due);
    }
    // A negative discount is passed on for the sale to refuse.
    EXPECT_EQ(dialog.args().discount, -2.0);
}

// With one active line and none cancelled, no cancelled note is made, and cash starts chosen.
TEST_F(CloseTableDialogTest, OnePaymentChipIsAlwaysChosen)
{
    CloseTableDialog dialog(&host, {line(u"a"_qs, u"tea"_qs, 1, 5)}, products);
    EXPECT_EQ(dialog.cancelledNote(), nullptr);
    EXPECT_EQ(dialog.paymentMethod(), u"cash");
    EXPECT_TRUE(dialog.cashChip()->isChecked());
    for (int i = 0; i < 2; ++i) { // choosing the chosen chip keeps it
        dialog.bankChip()->click();
        EXPECT_EQ(dialog.paymentMethod(), u"bank_transfer");
        EXPECT_TRUE(dialog.bankChip()->isChecked());
        EXPECT_FALSE(dialog.cashChip()->isChecked());
    }
    dialog.cashChip()->click();
    EXPECT_EQ(dialog.args().paymentMethod, u"cash");
    EXPECT_TRUE(dialog.isDismissible());
}

// `SetUp` waits until the panel shows the saved tea line, so that a dialog opened later already
// holds it.
class TableClosingTest : public TablesFixture {
protected:
    void SetUp() override
    {
        table = addTable(u"9"_qs);
        signIn(kManager);
        openShift();
        session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs)).id;
        LocalProduct tea;
        tea.id = u"tea"_qs;
        tea.price = 2.5;
        await(tables().addOrderItem(session, tea, 2, u"w1"_qs));
        screen = openOrders(table, session);
        ASSERT_TRUE(waitUntil([&] { return screen->orderPanel()->savedRows().size() == 1; }));
    }

    // Returns nullptr when no close dialog opens; each caller asserts on it before use.
    CloseTableDialog* startClosing()
    {
        screen->orderPanel()->closeButton()->click();
        return openDialog<CloseTableDialog>();
    }

    QString table;
    QString session;
    TableOrdersScreen* screen = nullptr;
};

TEST_F(TableClosingTest, ClosingRecordsOneSaleAndLeavesForTheFloor)
{
    CloseTableDialog* dialog = startClosing();
    ASSERT_NE(dialog, nullptr);
    // A discount of 1 leaves 5 − 1 = 4.00 due; it is checked below in the session's
    // `discountAmount`.
    dialog->discountField()->setText(u"1"_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables"; }, 15000));

    const std::vector<LocalSaleEvent> recorded = sales();
    ASSERT_EQ(recorded.size(), 1u);
    // The sale carries the waiter who opened the session ("w1"), not the signed-in manager.
    EXPECT_EQ(recorded[0].tableSessionId, session);
    EXPECT_EQ(recorded[0].employeeId, u"w1");
    // The number with its sign, isolated left to right inside the Arabic text.
    EXPECT_EQ(snack().currentText(), u"تم إغلاق حساب الطاولة وطباعة الفاتورة \u2066#"_qs + recorded[0].invoiceNumber + u"\u2069"_qs);
    EXPECT_EQ(sessions()[0].status, u"closed");
    EXPECT_EQ(sessions()[0].discountAmount, 1.0);
    EXPECT_EQ(tableRows()[0].status, u"available");
    EXPECT_EQ(printers->jobs.size(), 1u); // the invoice
}

// Lines not saved yet are not in the account: closing asks before they go.
TEST_F(TableClosingTest, ClosingWithUnsavedLinesAsksFirst)
{
    // A tapped product card becomes an unsaved draft, which the close must ask about.
    Q_EMIT screen->productArea()->grid()->card()->tapped(u"tea"_qs);
    ASSERT_FALSE(screen->drafts().isEmpty());
    screen->orderPanel()->closeButton()->click();
    ConfirmDialog* asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr) << "closed without asking";
    EXPECT_EQ(asked->confirmButton()->text(), u"إغلاق الحساب دون حفظها");
    asked->cancelButton()->click();
    // Gives the event loop time, so that a close dialog opened wrongly after cancelling would be
    // found.
    QTest::qWait(50);
    EXPECT_EQ(openDialog<CloseTableDialog>(0), nullptr);
    EXPECT_FALSE(screen->drafts().isEmpty());

    screen->orderPanel()->closeButton()->click();
    asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr);
    asked->confirmButton()->click();
    CloseTableDialog* dialog = openDialog<CloseTableDialog>();
    ASSERT_NE(dialog, nullptr);
    // Cancelled so that no modal dialog is left open when the test ends.
    dialog->cancelButton()->click();
}

// The statement, the amount the bank dialog asks for and the recorded sale
// agree to the cent: each line is rounded before the lines are summed, as
// the sale records it (1.005 is a hair below a half in binary).
// A reader reaches every amount with Tab and hears what it is the amount of
// (a struck-through line says it is cancelled); the payment methods are
// choices that exclude each other.
TEST_F(TableClosingTest, TheStatementIsReadAmountByAmountAndPaysOneWay)
{
    // The cake is the second line, so `lines()[1]` cancels it: tea 5.00 stays, cake 5.00 is struck
    // out, and 5.00 is due.
    await(tables().addOrderItem(session, LocalProduct{.id = u"cake"_qs, .price = 5}, 1, u"w1"_qs));
    await(tables().cancelOrderItem(lines()[1].id, std::nullopt));
    CloseTableDialog* dialog = startClosing();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->lineLabels().size(), 2u);
    const struct {
        QLabel* figure;
        QString line;
    } figures[] = {
        {dialog->lineLabels()[0].second, u"2 × شاي: 5.00"_qs},
        {dialog->lineLabels()[1].second, u"1 × كعكة: 5.00، ملغى"_qs},
        {dialog->dueLabel(), u"الصافي المستحق: 5.00 ج"_qs},
    };
    for (const auto& [figure, line] : figures) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(figure->focusPolicy() & Qt::TabFocus);
        EXPECT_EQ(figure->accessibleName(), line);
    }
    // A discount typed is heard with the amount due it leaves.
    dialog->discountField()->setText(u"1.5"_qs);
    EXPECT_EQ(dialog->dueLabel()->accessibleName(), u"الصافي المستحق: 3.50 ج");
    // Waited for because the announcement may be posted after `setText` returns; it is looked for
    // among the screen's children.
    EXPECT_TRUE(waitUntil([&] {
        for (const LiveAnnouncement* announcement : screen->findChildren<LiveAnnouncement*>())
            if (announcement->text() == u"الخصم 1.50 ج، المستحق 3.50 ج")
                return true;
        return false;
    }));

    for (QPushButton* choice : {dialog->cashChip(), dialog->bankChip()})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(choice)->role(), QAccessible::RadioButton) << choice->text().toStdString();
    // Cancelled so that the session stays open and no dialog is left over.
    dialog->cancelButton()->click();
}

// The invoice is told printed only when the printer took it; a refused or
// cancelled print is told, in amber, as not printed.
TEST_F(TableClosingTest, TheClosingTellsWhetherTheInvoicePrinted)
{
    // Each ending closes the table once. Before the first, the session from `SetUp` is still open;
    // afterwards the session found is closed, so a new one with one tea is opened and its screen
    // shown first.
    for (const PrintEnding& ending : {kPrintTaken, kPrintRefused, kPrintCancelled}) {
        SCOPED_TRACE(ending.name);
        endPrintsAs(ending, *printers, *dialog);
        if (sessions().back().status != u"open") {
            session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs)).id;
            await(tables().addOrderItem(session, LocalProduct{.id = u"tea"_qs, .price = 2.5}, 1, u"w1"_qs));
            screen = openOrders(table, session);
            ASSERT_TRUE(waitUntil([&] { return screen->orderPanel()->savedRows().size() == 1; }));
        }
        CloseTableDialog* closing = startClosing();
        ASSERT_NE(closing, nullptr);
        closing->confirmButton()->click();
        ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables"; }, 15000));
        // The invoice number with its sign, wrapped in left-to-right isolate marks, as the snack
        // bar shows it.
        const QString number = u"\u2066#"_qs + sales().back().invoiceNumber + u"\u2069"_qs;
        if (ending.taken) {
            EXPECT_EQ(snack().currentText(), u"تم إغلاق حساب الطاولة وطباعة الفاتورة "_qs + number);
            EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Success);
        } else {
            EXPECT_EQ(snack().currentText(), u"تم إغلاق حساب الطاولة وتعذرت طباعة الفاتورة "_qs + number);
            EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Warning);
        }
    }
}

TEST_F(TableClosingTest, TheStatementTheBankAmountAndTheSaleAgree)
{
    LocalProduct biscuit;
    biscuit.id = u"biscuit"_qs;
    // One line of 1.005 rounds to 1.01, so the due is 5.00 + 1.01 = 6.01, and the bank dialog and
    // the sale must show the same figure.
    biscuit.price = 1.005;
    await(tables().addOrderItem(session, biscuit, 1, u"w1"_qs));
    // Waits for the second row so that the close dialog sees the biscuit.
    ASSERT_TRUE(waitUntil([&] { return screen->orderPanel()->savedRows().size() == 2; }));

    CloseTableDialog* dialog = startClosing();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->lineLabels().size(), 2u);
    EXPECT_EQ(dialog->lineLabels()[1].second->text(), u"1.01");
    EXPECT_EQ(dialog->dueLabel()->text(), u"6.01 ج");
    dialog->bankChip()->click();
    // With the bank chip chosen, confirming opens the bank dialog rather than closing the table at
    // once.
    dialog->confirmButton()->click();
    auto* bank = openDialog<BankPaymentDialog>();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->amountField()->text(), u"6.01");
    bank->referenceField()->setText(u"4455"_qs);
    // A manual confirmation with a reference completes the bank payment and lets the close go on.
    bank->confirmManualButton()->click();
    ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables"; }, 15000));

    const std::vector<LocalSaleEvent> recorded = sales();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].totalAmount, 6.01);
    EXPECT_EQ(recorded[0].paymentMethod, u"bank_transfer");
}

TEST_F(TableClosingTest, CancellingEitherDialogClosesNothing)
{
    CloseTableDialog* dialog = startClosing();
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton()->click();
    // Lets the cancelled dialog finish closing before the next one is opened.
    QTest::qWait(50);

    dialog = startClosing();
    ASSERT_NE(dialog, nullptr);
    dialog->bankChip()->click();
    dialog->confirmButton()->click();
    auto* bank = openDialog<BankPaymentDialog>();
    ASSERT_NE(bank, nullptr);
    // Cancelling the bank step must also back out of the close, leaving no sale.
    bank->cancelButton()->click();
    QTest::qWait(50);

    EXPECT_TRUE(sales().empty());
    EXPECT_EQ(sessions()[0].status, u"open");
    // The screen must not be left busy after either cancel, or its buttons would stay blocked.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(test.app->router().currentPath(), u"/tables/orders");
}

TEST_F(TableClosingTest, RefusedCloseKeepsTheTableAndSaysWhy)
{
    CloseTableDialog* dialog = startClosing();
    ASSERT_NE(dialog, nullptr);
    // A negative discount passes the dialog, which accepts it, and is refused by the sale.
    dialog->discountField()->setText(u"-1"_qs);
    dialog->confirmButton()->click();
    // Waits for the failure prefix first, so that the exact reason is compared only once the snack
    // shows it.
    ASSERT_TRUE(waitUntil([&] { return snack().currentText().startsWith(u"تعذّر إغلاق الحساب: "); }, 15000));
    EXPECT_EQ(snack().currentText(), u"تعذّر إغلاق الحساب: قيمة الخصم غير صالحة");
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->orderPanel()->closeButton()->isEnabled());
    EXPECT_TRUE(sales().empty());
    EXPECT_EQ(sessions()[0].status, u"open");
}

TEST_F(TableClosingTest, NoActiveLineStopsBeforeAnyDialog)
{
    // Cancelling the only line leaves the session without an active line.
    await(tables().cancelOrderItem(lines()[0].id, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return screen->orderPanel()->savedRows().empty(); }));
    screen->orderPanel()->closeButton()->click();
    EXPECT_EQ(snack().currentText(), u"لا توجد طلبات نشطة لإغلاق حساب هذه الطاولة");
    QTest::qWait(50);
    // Waits 100 so that a close dialog shown late would still be caught.
    EXPECT_EQ(openDialog<CloseTableDialog>(100), nullptr);
}

} // namespace
} // namespace norvelle::testing
