/*
 * Drives the inventory and report pages through a TestApp. The tests navigate with the router,
 * click real widgets, reach modal dialogs through openDialog, and poll with waitUntil for models
 * that load asynchronously. Fixture helpers reach the provider graph for the database, the
 * inventory ledger service and the current shift. The tests cover who may open the pages, item and
 * expense-type editing, sales and expenses in an open shift, how failed reads and writes show, and
 * the inventory profit report.
 */
#include "screens/inventory/expense_entry_card.h"
#include "screens/inventory/expense_types_card.h"
#include "screens/inventory/inventory_items_panel.h"
#include "screens/inventory/inventory_items_screen.h"
#include "screens/inventory/inventory_transactions_screen.h"
#include "screens/inventory/items_card.h"
#include "screens/inventory/name_price_dialog.h"
#include "screens/inventory/transaction_history_card.h"
#include "screens/inventory/transactions_page.h"
#include "screens/inventory/transactions_panel.h"
#include "screens/reports/inventory_profit_tab.h"
#include "screens/reports/list_choice.h"
#include "screens/reports/reports_panel.h"
#include "screens/reports/reports_screen.h"
#include "screens/reports/report_rows.h"
#include "screens/staff_pages.h"
#include "support/open_dialog.h"
#include "ui/confirm_dialog.h"
#include "ui/form_row.h"
#include "ui/lock_card.h"
#include "ui/number_field.h"
#include "ui/state_view.h"
#include "util/bidi_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class InventoryScreensTest : public ::testing::Test {
protected:
    ProviderGraph& providers() { return test.app->providers(); }
    AppDatabase& db() { return *providers().database.read(); }
    InventoryService& ledger() { return *providers().inventoryService.read(); }

    // This returns nullptr when the page the router shows is not a Screen, which lets callers
    // assert on the type.
    template <typename Screen>
    Screen* open(const QString& path)
    {
        test.app->router().go(path);
        return qobject_cast<Screen*>(test.app->router().currentPage());
    }

    QString addItem(const QString& name, double price)
    {
        EXPECT_TRUE(await(ledger().addItem(name, price)).success);
        auto& t = db().localRawItems();
        // The ledger reports only success, so the new id is looked up by name. Names must be
        // unique for at(0) to pick the right row.
        return await(db().get(db::select(t).where(t.name.equals(name)))).at(0).id;
    }

    void openShift(const LocalEmployee& user)
    {
        // Because this ASSERT sits in a void helper, a failure returns only from the helper, and
        // the calling test goes on.
        ASSERT_TRUE(await(providers().currentShift.read()->open(user.id, 0)));
    }

    // Breaks every read and write of the ledger's sales.
    void dropSales()
    {
        // The table is dropped with raw SQL behind the service's back, so every later query on
        // sales fails inside the app.
        await(db().run([](db::Session& s) { s.customStatement(QStringLiteral("DROP TABLE local_raw_sales")); }));
    }

    TestApp test;
};

} // namespace

// Both pages open, on a main cashier, to holders of "pos.inventory.manage"
// only; everyone else, a client device included, sees the lock card, whose
// button goes home.
TEST_F(InventoryScreensTest, PagesOpenOnlyWithLedgerAccess)
{
    // Each case gives a role, a JSON permission list, whether the device is a client, and whether
    // the pages should open.
    const struct {
        const char* role;
        const char* permissions;
        bool client;
        bool allowed;
    } cases[] = {
        {"cashier", "[]", false, false},
        {"cashier", R"(["pos.product.manage"])", false, false},
        {"cashier", R"(["pos.inventory.manage"])", false, true},
        {"admin", "[]", false, true},
        {"admin", "[]", true, false},
    };
    // This numbers the sign-ins u1, u2 and so on, so each case signs in under a fresh user id.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + c.permissions + (c.client ? " client" : ""));
        if (c.client) {
            // The role is read through a provider, so it is invalidated to pick up the new
            // preference. The client case comes last, so no other case inherits it.
            test.preferences->setString(u"device_role"_qs, u"client"_qs);
            providers().deviceRole.invalidate();
        }
        signIn(test, QString::fromLatin1(c.role), QString::fromLatin1(c.permissions), u"u%1"_qs.arg(++n));
        auto* items = open<InventoryItemsScreen>(u"/inventory/items"_qs);
        ASSERT_NE(items, nullptr);
        // Exactly one of the panel and the lock card exists on each screen.
        EXPECT_EQ(items->panel() != nullptr, c.allowed);
        EXPECT_EQ(items->lockCard() == nullptr, c.allowed);
        auto* transactions = open<InventoryTransactionsScreen>(u"/inventory/transactions"_qs);
        ASSERT_NE(transactions, nullptr);
        EXPECT_EQ(transactions->page() != nullptr, c.allowed);
        EXPECT_EQ(transactions->lockCard() == nullptr, c.allowed);
    }

    // Back on a main cashier with the right, the open page follows the user.
    test.preferences->remove(u"device_role"_qs);
    providers().deviceRole.invalidate();
    signIn(test, u"admin"_qs, u"[]"_qs, u"boss"_qs);
    auto* screen = open<InventoryItemsScreen>(u"/inventory/items"_qs);
    ASSERT_NE(screen->panel(), nullptr);
    signIn(test, u"cashier"_qs, u"[]"_qs, u"clerk"_qs);
    // The page already on screen swaps to the lock card when the user changes, without navigating,
    // and it does so asynchronously.
    ASSERT_TRUE(waitUntil([&] { return screen->lockCard() != nullptr; }));
    EXPECT_EQ(screen->panel(), nullptr);
    screen->lockCard()->button()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/home");
}

// Adding an item through its dialog, giving it an expense type, and deleting
// it again, as a manager would.
TEST_F(InventoryScreensTest, ItemsPageAddsItemsAndExpenseTypes)
{
    signIn(test, u"admin"_qs);
    auto product = LocalProductsCompanion::insert(u"p1"_qs, u"خبز"_qs, 2.5, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    // The product belongs to the signed-in tenant, so it is the one row the list loads.
    product.beneficiaryId = kTenant;
    await(db().insert(product));
    auto* screen = open<InventoryItemsScreen>(u"/inventory/items"_qs);
    InventoryItemsPanel* panel = screen->panel();
    ASSERT_NE(panel, nullptr);
    ItemsCard* items = panel->itemsCard();
    ExpenseTypesCard* types = panel->expenseTypesCard();
    ASSERT_TRUE(waitUntil([&] { return items->model()->rowCount() == 1; }));
    // While no item is chosen, the types card shows its hint and hides its add button.
    EXPECT_TRUE(types->showsHint());
    EXPECT_FALSE(types->addButton()->isVisibleTo(types));
    // A product is listed for choosing only: no buttons in its row.
    EXPECT_EQ(columnTexts(*items->model(), 1), QStringList{u"من الأصناف"_qs});
    for (const QString& name : {u"تعديل"_qs, u"حذف"_qs}) {
        QToolButton* button = rowButton(items->listView(), 0, ItemsCard::kActionColumn, name);
        // The check passes whether the button is missing or only hidden.
        EXPECT_FALSE(button && button->isVisibleTo(items)) << name.toStdString();
    }

    // A blank name keeps the dialog open; a price that is not a number adds 0.
    items->addButton()->click();
    auto* add = openDialog<NamePriceDialog>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->priceField()->text(), u"0");
    // A name made only of spaces counts as blank.
    add->nameField()->setText(u"   "_qs);
    add->confirmButton()->click();
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->nameRow()->errorText(), u"مطلوب");
    // The name is trimmed before saving, and the price "abc" is stored as 0.0 instead of being
    // refused.
    add->nameField()->setText(u" سكر "_qs);
    add->priceField()->setText(u"abc"_qs);
    add->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return items->model()->rowCount() == 2; }));
    const int sugar = 1; // after "خبز", by name
    EXPECT_EQ(items->model()->rowAt(sugar).name, u"سكر");
    EXPECT_EQ(items->model()->rowAt(sugar).price, 0.0);

    // Choosing the row offers its expense types; a type needs a number.
    items->listView()->table()->clicked(items->model()->index(sugar, 0));
    EXPECT_FALSE(types->showsHint());
    ASSERT_TRUE(types->addButton()->isVisibleTo(types));
    types->addButton()->click();
    auto* addType = openDialog<NamePriceDialog>();
    ASSERT_NE(addType, nullptr);
    addType->nameField()->setText(u"غاز"_qs);
    // Unlike the item dialog, the expense-type dialog refuses its price field as left and keeps
    // the dialog open.
    addType->confirmButton()->click();
    EXPECT_TRUE(addType->isVisible());
    EXPECT_EQ(addType->priceRow()->errorText(), u"رقم غير صالح");
    addType->priceField()->setText(u"2.5"_qs);
    addType->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return types->model()->rowCount() == 1; }));
    // Prices are shown with two decimals: 2.5 shows as "2.50".
    EXPECT_EQ(columnTexts(*types->model(), 1), QStringList{u"2.50"_qs});

    // Deleting the chosen item clears the choice.
    rowButton(items->listView(), sugar, ItemsCard::kActionColumn, u"حذف"_qs)->click();
    auto* confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->textLabel()->text(), u"هل أنت متأكد من حذف \"سكر\"؟ سيتم حذف بنود مصروفاته أيضاً.");
    confirm->confirmButton()->click();
    // Deleting the chosen item clears the selection, so the types card falls back to its hint.
    ASSERT_TRUE(waitUntil([&] { return types->showsHint(); }));
    EXPECT_EQ(panel->selectedId(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return items->model()->rowCount() == 1; }));
}

// The page waits for an open shift; then a sale and an expense of the chosen
// raw item are recorded, summed and listed, and a sale is removed again.
TEST_F(InventoryScreensTest, TransactionsPageRecordsSalesAndExpensesInTheOpenShift)
{
    const LocalEmployee me = signIn(test, u"admin"_qs);
    const QString item = addItem(u"دقيق"_qs, 5);
    // The expense type costs 0.5 per unit. Later, 3 units of it give the 1.50 expense.
    ASSERT_TRUE(await(ledger().addExpenseType(item, u"نقل"_qs, 0.5)).success);
    auto* screen = open<InventoryTransactionsScreen>(u"/inventory/transactions"_qs);
    TransactionsPage* page = screen->page();
    ASSERT_NE(page, nullptr);
    // Without an open shift, the page shows only a card asking for one.
    EXPECT_FALSE(page->showsPanel());
    EXPECT_EQ(page->noShiftCard()->textLabel()->text(), u"افتح وردية من الشريط العلوي أولاً لتسجيل معاملات المخزن.");
    openShift(me);
    // The page notices the shift opening on its own, with no reload.
    ASSERT_TRUE(waitUntil([&] { return page->showsPanel(); }));

    TransactionsPanel* panel = page->panel();
    ASSERT_TRUE(waitUntil([&] { return panel->itemChooser()->count() == 1; }));
    EXPECT_EQ(panel->body()->message(), u"اختر صنفاً لبدء تسجيل معاملاته");
    await(panel->selectItem(item));
    EXPECT_EQ(panel->body()->state(), StateView::State::Content);
    // The sale price is filled in from the item's price of 5 as "5.00".
    EXPECT_EQ(panel->salePrice()->text(), u"5.00");
    EXPECT_FALSE(panel->productCard()->isVisibleTo(panel));
    EXPECT_EQ(panel->summary()->value(u"صافي الربح"_qs), u"0.00");
    EXPECT_EQ(panel->history()->titles(), QStringList{});

    // Quantity 0 is refused in red and writes nothing.
    panel->saleQuantity()->setText(u"0"_qs);
    await(panel->recordSale());
    EXPECT_TRUE(snackShows(test, u"الرجاء إدخال كمية وسعر صحيحين"_qs));
    EXPECT_EQ(await(db().get(db::select(db().localRawSales()))).size(), 0u);

    panel->saleQuantity()->setText(u"2"_qs);
    // 2 units at 5.00 make a sale of 10.00. Afterwards only the quantity is cleared, and the price
    // stays for the next sale.
    await(panel->recordSale());
    EXPECT_TRUE(snackShows(test, u"تم تسجيل البيع"_qs));
    EXPECT_TRUE(panel->saleQuantity()->text().isEmpty());
    EXPECT_EQ(panel->salePrice()->text(), u"5.00");

    const auto types = await(db().get(db::select(db().localRawExpenseTypes())));
    ASSERT_EQ(types.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return panel->expenseCard()->addButton(types[0].id) != nullptr; }));
    // Rows a reader may sit on stay while their lists change: the sale's
    // while an expense is recorded, the type's while another type comes.
    const QPointer<QToolButton> saleDelete = panel->history()->deleteButton(0);
    const QPointer<QToolButton> typeAdd = panel->expenseCard()->addButton(types[0].id);
    ASSERT_TRUE(await(ledger().addExpenseType(item, u"تغليف"_qs, 0.25)).success);
    // The second type arrives through the ledger, not the UI, so the card must refresh itself. It
    // then has two add buttons.
    ASSERT_TRUE(waitUntil([&] { return panel->expenseCard()->stateView()->findChildren<QToolButton*>().size() == 2; }));
    EXPECT_TRUE(typeAdd && panel->expenseCard()->addButton(types[0].id) == typeAdd);
    panel->expenseCard()->quantityField(types[0].id)->setText(u"3"_qs);
    panel->expenseCard()->addButton(types[0].id)->click();
    ASSERT_TRUE(snackShows(test, u"تم تسجيل المصروف"_qs));
    ASSERT_TRUE(waitUntil([&] { return panel->history()->titles().size() == 2; }));
    EXPECT_TRUE(saleDelete && panel->history()->deleteButton(0) == saleDelete);
    EXPECT_EQ(saleDelete ? saleDelete->accessibleName() : QString(), u"حذف: بيع: 10.00"_qs)
        << "it says the row it deletes";
    EXPECT_TRUE(panel->expenseCard()->quantityField(types[0].id)->text().isEmpty());
    // The net profit is sales minus expenses: 10.00 - 1.50 = 8.50.
    EXPECT_EQ(panel->summary()->value(u"إجمالي المبيعات"_qs), u"10.00");
    EXPECT_EQ(panel->summary()->value(u"إجمالي المصروفات"_qs), u"1.50");
    EXPECT_EQ(panel->summary()->value(u"صافي الربح"_qs), u"8.50");
    EXPECT_EQ(panel->history()->titles(), (QStringList{u"بيع: 10.00"_qs, u"مصروف: 1.50"_qs}));

    // A sale is removed at once, without a question.
    panel->history()->deleteButton(0)->click();
    ASSERT_TRUE(waitUntil([&] { return panel->history()->titles() == QStringList{u"مصروف: 1.50"_qs}; }));
    // With no sales left the net is 0 - 1.50 = -1.50. Negative numbers are wrapped by
    // isolateLeftToRight.
    EXPECT_EQ(panel->summary()->value(u"صافي الربح"_qs), isolateLeftToRight(u"-1.50"_qs));
}

// A read or a write that fails says so in red and leaves no ring turning.
TEST_F(InventoryScreensTest, FailuresShowInRedAndLeaveNoSpinner)
{
    const LocalEmployee me = signIn(test, u"admin"_qs);
    const QString item = addItem(u"دقيق"_qs, 5);
    openShift(me);
    auto* screen = open<InventoryTransactionsScreen>(u"/inventory/transactions"_qs);
    TransactionsPanel* panel = screen->page()->panel();
    ASSERT_TRUE(waitUntil([&] { return panel->itemChooser()->count() == 1; }));
    // The sales table is dropped after the item list has loaded, so only reads and writes of sales
    // fail.
    dropSales();

    await(panel->selectItem(item));
    EXPECT_EQ(panel->body()->state(), StateView::State::Error);
    EXPECT_TRUE(panel->body()->message().startsWith(u"خطأ: "));

    panel->saleQuantity()->setText(u"1"_qs);
    await(panel->recordSale());
    EXPECT_TRUE(waitUntil([&] { return test.app->window().snackBar().currentText().startsWith(u"تعذّر حفظ التغييرات"); }));
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    // A failed save must not leave the body stuck in its loading state.
    EXPECT_NE(panel->body()->state(), StateView::State::Loading);

    test.app->router().go(u"/reports"_qs);
    auto* reports = qobject_cast<ReportsScreen*>(test.app->router().currentPage());
    ASSERT_NE(reports->panel(), nullptr);
    // Tab 4 is the inventory profit report, and its items read fails on the same dropped table.
    reports->panel()->tabBar()->setCurrentIndex(4);
    auto* tab = qobject_cast<InventoryProfitTab*>(reports->panel()->pages()->widget(4));
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->itemsState()->state() != StateView::State::Loading; }));
    EXPECT_EQ(tab->itemsState()->state(), StateView::State::Error);
}

// The profit tab: the last seven days at first, then one shift; totals over
// all items, one line per item, a deleted item named as such.
TEST_F(InventoryScreensTest, ProfitTabSumsTheLedgerByPeriodAndByShift)
{
    const LocalEmployee me = signIn(test, u"admin"_qs);
    openShift(me);
    const QString shift = providers().currentShift.read()->state()->id;
    const QString flour = addItem(u"دقيق"_qs, 5);
    const QString gone = addItem(u"زيت"_qs, 5);
    const QDateTime now = test.clock->now();
    // The two numbers recorded here give flour the 100.00 in row 0 of the table.
    ASSERT_TRUE(await(ledger().recordSale(me.id, flour, now, shift, 20, 5)).success);
    // The recorded expense gives oil -130.00. The item is then deleted, but its ledger rows stay
    // and are listed under a deleted-item name.
    ASSERT_TRUE(await(ledger().recordExpense(me.id, now, u"t"_qs, gone, shift, 1, 130)).success);
    ASSERT_TRUE(await(ledger().deleteItem(gone)).success);

    test.app->router().go(u"/reports"_qs);
    auto* reports = qobject_cast<ReportsScreen*>(test.app->router().currentPage());
    ASSERT_NE(reports->panel(), nullptr);
    auto* tab = qobject_cast<InventoryProfitTab*>(reports->panel()->pages()->widget(4));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(reports->panel()->tabBar()->tabText(4), u"تقرير مخزن المواد الأولية");
    reports->panel()->tabBar()->setCurrentIndex(4);
    // The tab opens in period mode.
    EXPECT_TRUE(tab->periodButton()->isChecked());
    ASSERT_TRUE(waitUntil([&] { return tab->itemsTable()->rowCount() == 2; }));
    EXPECT_EQ(tab->totalsCard()->title(), u"إجماليات المخزن للفترة");
    QTableWidget* table = tab->itemsTable();
    EXPECT_EQ(table->item(0, 0)->text(), u"دقيق");
    EXPECT_EQ(table->item(0, 3)->text(), u"100.00");
    EXPECT_EQ(table->item(1, 0)->text(), u"صنف محذوف");
    EXPECT_EQ(table->item(1, 3)->text(), isolateLeftToRight(u"-130.00"_qs));
    // The net over both items is 100.00 - 130.00 = -30.00.
    EXPECT_TRUE(tab->totals()->value(u"صافي الربح:"_qs).startsWith(isolateLeftToRight(u"-30.00"_qs)));
    const auto net = tab->totals()->lines().back();
    // A negative net is shown in the error tone.
    EXPECT_EQ(net.tone, ReportLine::Tone::Error);

    // Shift mode without a shift: nothing; with the shift: the same items.
    tab->shiftButton()->click();
    EXPECT_EQ(tab->totalsCard()->title(), u"إجماليات المخزن للوردية");
    // Shift mode starts with no shift chosen, so the tab shows its empty state and a net of 0.00.
    ASSERT_TRUE(waitUntil([&] { return tab->itemsState()->state() == StateView::State::Empty; }));
    EXPECT_EQ(tab->itemsState()->message(), u"لا توجد معاملات مخزن مسجلة في هذه الفترة");
    EXPECT_TRUE(tab->totals()->value(u"صافي الربح:"_qs).startsWith(u"0.00"));
    ASSERT_TRUE(waitUntil([&] { return tab->shiftChoice()->comboBox()->count() > 0; }));
    tab->shiftChoice()->comboBox()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which is the signal the tab reacts to, so the test
    // emits it by hand.
    tab->shiftChoice()->comboBox()->activated(0);
    ASSERT_TRUE(waitUntil([&] { return tab->report().size() == 2; }));
    // The shift report holds the same two items as the period report, with flour first.
    EXPECT_EQ(tab->report().front(), (InventoryProfitEntry{flour, {100, 0}}));
}
