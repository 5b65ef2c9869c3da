// What a screen reader finds on the cashier's pages: every control it can
// reach is named in Arabic, by itself or by its label, and the buttons in the
// rows of the tables are there to be reached.

#include "printing/printing_fakes.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/count/rs_count_sheet_model.h"
#include "screens/restaurant/count/rs_count_tab.h"
#include "screens/restaurant/master/rs_master_tab.h"
#include "screens/restaurant/restaurant_panel.h"
#include "screens/restaurant/restaurant_screen.h"
#include "screens/restaurant/waste/rs_expenses_section.h"
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"
#include "screens/restaurant/waste/rs_waste_section.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/sale/sale_screen.h"
#include "screens/settings/clear_data_dialog.h"
#include "screens/settings/data_management_card.h"
#include "screens/settings/settings_screen.h"
#include "screens/staff_pages.h"
#include "screens/users/users_panel.h"
#include "screens/users/users_screen.h"
#include "screens/users/users_table_card.h"
#include "services/stock/restaurant_service.h"
#include "support/open_dialog.h"
#include "ui/choice_row.h"
#include "ui/state_view.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "widgets/bank_payment_dialog.h"
#include "widgets/cart_panel.h"
#include "widgets/printer_settings_card.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

bool holdsArabic(const QString& text)
{
    // True as soon as one UTF-16 unit lies in the Arabic block U+0600–U+06FF. A name such as "حذف:
    // x" passes on its Arabic part, and an empty string fails.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

bool isControl(QAccessible::Role role)
{
    // Only these roles are checked for a name. Nodes with any other role are not recorded, but
    // walkControls still visits their children.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
        return true;
    default:
        return false; // scroll bars are named by their role alone
    }
}

// The name a reader speaks for a control: its own, then its labels' (a
// field takes its label's text as its name: said once).
QString spokenName(QAccessibleInterface* control)
{
    // The control's own name comes first, even when empty. A label is added only if its text is
    // not already there, so a field whose name is its label's text is spoken once. Example: own
    // name "" and label "قيمة الخصم" join to " قيمة الخصم", which trims to the label text.
    QStringList parts{control->text(QAccessible::Name)};
    for (const auto& [label, relation] : control->relations(QAccessible::Label))
        if (!parts.contains(label->text(QAccessible::Name)))
            parts << label->text(QAccessible::Name);
    return parts.join(u' ').trimmed();
}

struct ControlsFound {
    // One descriptive entry per control whose spoken name holds no Arabic; the tests expect this
    // list to be empty.
    QStringList unnamed; // what the reader cannot tell by name
    // The spoken name of each control in walk order, with duplicates kept so tests can count
    // repeats.
    QStringList names;
    // Parallel to names: the interface of each control found.
    std::vector<QAccessibleInterface*> controls;
};

void walkControls(QAccessibleInterface* node, ControlsFound& found, int depth = 0)
{
    // An invisible node is skipped together with its whole subtree. The depth cap stops the
    // recursion on a tree that loops or is very deep.
    if (!node || !node->isValid() || node->state().invisible || depth > 64)
        return;
    if (isControl(node->role())) {
        const QString name = spokenName(node);
        found.names << name;
        found.controls.push_back(node);
        if (!holdsArabic(name))
            found.unnamed << QStringLiteral("%1 %2 \"%3\"")
                                 .arg(node->object() ? QString::fromLatin1(node->object()->metaObject()->className())
                                                     : QStringLiteral("item"))
                                 .arg(int(node->role()))
                                 .arg(name);
    }
    for (int i = 0; i < node->childCount(); ++i)
        walkControls(node->child(i), found, depth + 1);
}

ControlsFound controlsOf(QWidget* window)
{
    ControlsFound found;
    // The walk starts at the window's own interface, so only what is reachable from it is found.
    walkControls(QAccessible::queryAccessibleInterface(window), found);
    return found;
}

QAccessibleInterface* controlFor(const ControlsFound& found, QObject* widget)
{
    // Returns nullptr when the widget was not recorded as a control, for example because it was
    // hidden or has a role outside isControl.
    for (QAccessibleInterface* control : found.controls)
        if (control->object() == widget)
            return control;
    return nullptr;
}

class AccessibleNamesTest : public ::testing::Test {
protected:
    // printers is declared before test, so it is already constructed when TestApp calls this
    // lambda and reads it.
    AccessibleNamesTest()
        : test({}, [this](PlatformServices& platform) { platform.printerBackend = printers; })
    {
        printers->printers = {{u"Kitchen-80mm"_qs, true}, {u"Front"_qs, false}};
        // The admin signs in last. The admin's employee row, kept as me, opens the shift below.
        signIn(test, u"cashier"_qs, u"[]"_qs, u"c1"_qs);
        const LocalEmployee me = signIn(test, u"admin"_qs);
        AppDatabase& db = *test.app->providers().database.read();
        const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
        auto category = LocalCategoriesCompanion::insert(u"drinks"_qs, u"مشروبات"_qs, then);
        category.beneficiaryId = kTenant;
        await(db.insert(category));
        // Two products at 2.5 in the "drinks" category, each with a barcode made from a fixed
        // prefix and its id.
        for (const auto& [id, name] : {std::pair{u"tea"_qs, u"شاي"_qs}, {u"coffee"_qs, u"قهوة"_qs}}) {
            auto product = LocalProductsCompanion::insert(id, name, 2.5, then);
            product.beneficiaryId = kTenant;
            product.categoryId = u"drinks"_qs;
            product.barcode = u"6281"_qs + id;
            await(db.insert(product));
        }
        auto shift = LocalShiftsCompanion::insert(u"s1"_qs, me.id, u"pos-1"_qs, then);
        shift.beneficiaryId = kTenant;
        await(db.insert(shift));
        QWidget& window = test.app->window();
        window.resize(1280, 800);
        // The window must be shown, because walkControls skips invisible nodes and would otherwise
        // find no controls at all.
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget* page() { return test.app->router().currentPage(); }
    QWidget& window() { return test.app->window(); }

    std::shared_ptr<FakePrinterBackend> printers = std::make_shared<FakePrinterBackend>();
    TestApp test;
};

} // namespace

TEST_F(AccessibleNamesTest, SalePageCartLinesAndBankDialog)
{
    test.app->router().go(u"/sale"_qs);
    auto* sale = qobject_cast<SaleScreen*>(page());
    ASSERT_NE(sale, nullptr);
    ProductGrid* grid = sale->productArea()->grid();
    ASSERT_TRUE(waitUntil([&] { return grid->model()->rowCount() == 2; }));
    QAccessibleInterface* cards = QAccessible::queryAccessibleInterface(grid);
    // Each grid card is pressed through its accessible press action, which puts one line per
    // product in the cart.
    for (int i = 0; i < 2; ++i)
        cards->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(sale->cart().size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return sale->cartPanel()->line(1).plus->isVisible(); }));

    const ControlsFound found = controlsOf(&window());
    EXPECT_EQ(found.unnamed, QStringList());
    // Each line's buttons say whose they are.
    for (const QString& name : {u"حذف الصنف: شاي"_qs, u"زيادة الكمية: قهوة"_qs, u"إنقاص الكمية: شاي"_qs})
        EXPECT_TRUE(found.names.contains(name)) << name.toStdString();
    // The discount field's spoken name is its label's text alone, with no repetition.
    EXPECT_EQ(spokenName(controlFor(found, sale->cartPanel()->discountField())), u"قيمة الخصم"_qs);

    sale->cartPanel()->bankOption()->click();
    // With bank chosen, pay opens the bank dialog instead of paying at once.
    sale->cartPanel()->payButton()->click();
    auto* bank = openDialog<BankPaymentDialog>();
    ASSERT_NE(bank, nullptr);
    const ControlsFound inDialog = controlsOf(bank);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bank)->text(QAccessible::Name), u"تفاصيل التحويل البنكي / الشبكة"_qs);
    EXPECT_EQ(inDialog.unnamed, QStringList());
    bank->cancelButton()->click();
    // The dialog is cancelled and the test waits until the sale stops submitting, so no payment is
    // still pending when the test ends.
    ASSERT_TRUE(waitUntil([&] { return !sale->isSubmitting(); }));
}

TEST_F(AccessibleNamesTest, LoginPageFieldsAndTheirButtons)
{
    test.app->router().go(u"/login"_qs);
    const ControlsFound found = controlsOf(&window());
    EXPECT_EQ(found.unnamed, QStringList());
    // The icon inside a field is a picture, not a second control.
    EXPECT_EQ(found.names.count(u"رقم الهاتف"_qs), 1);
    EXPECT_EQ(found.names.count(u"كلمة السر"_qs), 1);
}

// The rows' edit and delete buttons are reached through their tables, each
// saying the row it acts on by its name and price.
TEST_F(AccessibleNamesTest, TablesOfProductsAndStaffHoldTheirRowButtons)
{
    test.app->router().go(u"/products"_qs);
    auto* products = qobject_cast<ProductsScreen*>(page())->panel();
    ASSERT_TRUE(waitUntil([&] { return products->productsTable()->model()->rowCount() == 2; }));
    ControlsFound found = controlsOf(&window());
    EXPECT_EQ(found.unnamed, QStringList());
    // Each row button is named by its action, then the product's name and price, and each name
    // must appear exactly once.
    for (const QString& name : {u"تعديل: شاي، 2.50 ج"_qs, u"حذف: شاي، 2.50 ج"_qs, u"تعديل: قهوة، 2.50 ج"_qs,
                                u"حذف: قهوة، 2.50 ج"_qs})
        EXPECT_EQ(found.names.count(name), 1) << name.toStdString();
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(products->productsTable()->listView()->table())->tableInterface();
    ASSERT_NE(table, nullptr);
    // Row 1 is the coffee row, as the next check on column 0 confirms.
    QAccessibleInterface* actions = table->cellAt(1, ProductsTableCard::kActionColumn);
    EXPECT_EQ(actions->text(QAccessible::Name), u"الإجراء"_qs);
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), u"قهوة"_qs);
    const QList<QAccessibleInterface*> headers = table->cellAt(1, 0)->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0]->text(QAccessible::Name), u"اسم المنتج"_qs);
    // The row's buttons are reachable as a single child of the action cell.
    EXPECT_EQ(actions->childCount(), 1) << "the row's buttons, under the cell that shows them";

    test.app->router().go(u"/users"_qs);
    auto* users = qobject_cast<UsersScreen*>(page())->panel();
    ASSERT_TRUE(waitUntil([&] { return users->usersTable()->model()->rowCount() == 2; }));
    found = controlsOf(&window());
    EXPECT_EQ(found.unnamed, QStringList());
    // Two users exist, the cashier and the admin signed in by the fixture, so each pattern must
    // match twice.
    EXPECT_EQ(found.names.filter(QRegularExpression(u"^تعديل: "_qs)).size(), 2);
    EXPECT_EQ(found.names.filter(QRegularExpression(u"^حذف: "_qs)).size(), 2);
}

// The printer choosers say what they choose for; the clearing dialog's field
// is named.
TEST_F(AccessibleNamesTest, SettingsPrinterChoosersAndTheClearingDialog)
{
    test.app->router().go(u"/settings"_qs);
    SettingsScreen* settings = nullptr;
    // settings is assigned inside the wait, so it is usable afterwards. The wait ends only when
    // the printer list has loaded and both choosers are visible.
    ASSERT_TRUE(waitUntil([&] {
        settings = qobject_cast<SettingsScreen*>(page());
        if (!settings || !settings->printerCard() || settings->printerCard()->isLoadingPrinters())
            return false;
        const QList<QComboBox*> choosers = settings->printerCard()->findChildren<QComboBox*>();
        return choosers.size() == 2 && std::all_of(choosers.cbegin(), choosers.cend(), [](QComboBox* c) { return c->isVisible(); });
    }));
    const ControlsFound found = controlsOf(&window());
    EXPECT_EQ(found.unnamed, QStringList());
    // Named by what they choose for, the printer each shows as its value.
    QStringList choosers;
    for (QComboBox* chooser : settings->printerCard()->findChildren<QComboBox*>()) {
        QAccessibleInterface* control = controlFor(found, chooser);
        ASSERT_NE(control, nullptr);
        choosers << control->text(QAccessible::Name);
        // The value is the printer shown, which differs from the name checked above.
        EXPECT_EQ(control->text(QAccessible::Value), u"الطابعة الافتراضية"_qs);
    }
    // The order is the one in which findChildren returned the choosers.
    EXPECT_EQ(choosers, (QStringList{u"طابعة مشروبات"_qs, u"طابعة فاتورة الزبون"_qs}));

    settings->dataManagementCard()->clearButton()->click();
    auto* dialog = openDialog<ClearDataDialog>();
    ASSERT_NE(dialog, nullptr);
    const ControlsFound inDialog = controlsOf(dialog);
    EXPECT_EQ(inDialog.unnamed, QStringList());
    // The clearing dialog's field is named by its prompt.
    EXPECT_TRUE(inDialog.names.contains(u"للتأكيد اكتب كلمة: تفريغ"_qs));
    dialog->cancelButton()->click();
}

namespace {

// Every list of the page has come (or failed): no ring turns.
bool listsSettled(QWidget* page)
{
    // Hidden state views are ignored, so a page with no visible StateView, or none at all, counts
    // as settled.
    const QList<StateView*> states = page->findChildren<StateView*>();
    return std::none_of(states.cbegin(), states.cend(), [](StateView* state) {
        return state->isVisible() && state->state() == StateView::State::Loading;
    });
}

} // namespace

// Every tab of the stock page, each section of its tabs, with rows in its
// tables: the rows' buttons are reached under Arabic names, the count
// sheet's fields under their materials' names, and a drop-down is named by
// what it chooses, not by the entry it shows.
TEST_F(AccessibleNamesTest, StockPageTabsRowsAndDropDowns)
{
    RestaurantService& stock = *test.app->providers().restaurantService.read();
    // Seeds a supplier, a material, a purchase, an expense and a waste record, so each stock table
    // has at least one row to name.
    const QString store = await(stock.defaultWarehouseId());
    await(stock.saveSupplier({std::nullopt, u"المورد الأول"_qs, {}, {}, {}, {}}));
    RsMaterialInput flour;
    flour.name = u"دقيق"_qs;
    flour.packagePrice = 1000;
    const QString flourId = await(stock.saveMaterial(flour, std::nullopt));
    RsPurchaseInput purchase;
    purchase.warehouseId = store;
    purchase.date = QDateTime::currentDateTime();
    purchase.lines = {{flourId, 2, u"kg"_qs, 50}};
    await(stock.createPurchase(purchase, std::nullopt));
    await(stock.addExpense(u"rent"_qs, std::nullopt, std::nullopt, 100));
    await(stock.recordWaste(flourId, std::nullopt, u"expired"_qs, std::nullopt, store, 100));

    test.app->router().go(u"/restaurant"_qs);
    auto* screen = qobject_cast<RestaurantScreen*>(page());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->panel(), nullptr);
    QTabBar* tabs = screen->panel()->tabBar();
    QStringList names;
    // A fatal assertion inside this lambda returns only from the lambda. A failed wait therefore
    // ends that one walk, and the loop goes on to the next tab or section.
    const auto walk = [&](const QString& where) {
        ASSERT_TRUE(waitUntil([&] { return listsSettled(screen); })) << where.toStdString();
        const ControlsFound found = controlsOf(&window());
        EXPECT_EQ(found.unnamed, QStringList()) << where.toStdString();
        // Names are gathered across every tab, so the final prefix check can pass on any tab.
        names << found.names;
    };
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QWidget* shown = screen->panel()->currentPage();
        // shown is captured by reference from this iteration and is read on each poll.
        ASSERT_TRUE(waitUntil([&] { return shown->isVisible(); })) << tab;
        if (auto* master = qobject_cast<RsMasterTab*>(shown)) {
            // The master tab has four sections; each is chosen and walked in turn.
            for (int section = 0; section < 4; ++section) {
                master->sectionChoice()->button(section)->click();
                walk(u"master "_qs + QString::number(section));
            }
        } else if (auto* count = qobject_cast<RsCountTab*>(shown)) {
            count->loadButton()->click();
            // Loading the count sheet gives one row, for the single material seeded above.
            ASSERT_TRUE(waitUntil([&] { return count->sheet()->rowCount() == 1; }));
            walk(u"count"_qs);
        } else if (auto* waste = qobject_cast<RsWasteExpensesTab*>(shown)) {
            walk(u"waste"_qs);
            // Walked again to get the interfaces of the three drop-downs, each of which must be
            // named by its label rather than by the entry it shows.
            const ControlsFound found = controlsOf(&window());
            for (const auto& [box, label] : {std::pair{static_cast<QWidget*>(waste->wasteSection()->reasonBox()), u"السبب"_qs},
                                             {waste->wasteSection()->unitBox(), u"وحدة الإدخال"_qs},
                                             {waste->wasteSection()->warehouseChooser()->comboBox(), u"المخزن"_qs}}) {
                QAccessibleInterface* control = controlFor(found, box);
                ASSERT_NE(control, nullptr) << label.toStdString();
                EXPECT_EQ(control->text(QAccessible::Name), label);
            }
            // Section button 1 switches the tab to expenses.
            waste->sectionChoice()->button(1)->click();
            walk(u"expenses"_qs);
        } else {
            walk(tabs->tabText(tab));
        }
    }
    // Each action prefix must start at least one name somewhere on the page. The prefix is escaped
    // because characters such as "(" are special in a regular expression.
    for (const QString& button : {u"تعديل: "_qs, u"حذف: "_qs, u"عرض البنود: "_qs, u"إلغاء (حركة عكسية): "_qs, u"إلغاء: "_qs})
        EXPECT_FALSE(names.filter(QRegularExpression(u"^"_qs + QRegularExpression::escape(button))).isEmpty())
            << button.toStdString();
}
