#include "sale_fixture.h"
#include "tables_fixture.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "screens/reports/reports_panel.h"
#include "screens/reports/reports_screen.h"
#include "screens/staff_pages.h"
#include "screens/tables/order_line_row.h"
#include "screens/tables/order_panel.h"
#include "screens/tables/table_orders_screen.h"
#include "screens/users/user_form_card.h"
#include "screens/users/users_panel.h"
#include "screens/users/users_screen.h"
#include "screens/users/users_table_card.h"
#include "support/in_sight.h"
#include "support/screenshots.h"
#include "support/scrolling_panes.h"
#include "ui/page_frame.h"
#include "ui/panes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>

using namespace norvelle;
using norvelle::testing::SaleScreenFixture;
using norvelle::testing::TestApp;
using norvelle::testing::await;
using norvelle::testing::inWindow;
using norvelle::testing::scrollBarsInsideOthers;
using norvelle::testing::shownPart;
using norvelle::testing::shownWhole;
using norvelle::testing::waitUntil;

namespace {

// Scrolls every list the widget lies in until it shows, as a person would,
// and tells whether it is then wholly in sight: nothing of it cut by the
// window or by what holds it, and a label's text not cut either.
::testing::AssertionResult wholeInSight(QWidget* widget, const char* what)
{
    if (!widget->isVisible())
        return ::testing::AssertionFailure() << what << " is hidden";
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(widget, 0, 0);
    QCoreApplication::processEvents();
    const QRect whole = inWindow(widget);
    const QRect shown = shownPart(widget);
    if (shown != whole)
        return ::testing::AssertionFailure() << what << " is cut: " << shown.width() << "×" << shown.height()
                                             << " of " << whole.width() << "×" << whole.height() << " shows";
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->width() < label->sizeHint().width())
        return ::testing::AssertionFailure() << what << "'s text is cut";
    return ::testing::AssertionSuccess();
}

// How many of the widgets are shown whole at once.
template <typename Widgets>
int shownWholeCount(const Widgets& widgets)
{
    return int(std::count_if(widgets.begin(), widgets.end(), [](const QWidget* w) { return shownWhole(w); }));
}

} // namespace

// At 800×600 the cart shows every figure and every button of its lines
// whole, with big amounts, a typed discount and a bank transfer chosen: the
// products give way first.
TEST_F(SaleScreenFixture, TheCartShowsEveryFigureAndButtonAt800)
{
    await(db().insert(norvelle::testing::product(u"feast"_qs, u"وجبة عائلية كبيرة"_qs, 15000)));
    open({800, 600});
    tap(u"feast"_qs);
    tap(u"tea"_qs);
    panel()->discountField()->setFocus();
    QTest::keyClicks(panel()->discountField(), u"1500"_qs);
    QTest::mouseClick(panel()->bankOption(), Qt::LeftButton);
    ASSERT_EQ(panel()->lineCount(), 2);
    ASSERT_EQ(panel()->discountText(), u"\u2066-1500.00\u2069 ج"_qs);
    QCoreApplication::processEvents();
    for (int row = 0; row < panel()->lineCount(); ++row) {
        SCOPED_TRACE(row);
        const CartPanel::LineControls line = panel()->line(row);
        EXPECT_TRUE(wholeInSight(line.computation, "the line's amounts"));
        EXPECT_TRUE(wholeInSight(line.remove, "×"));
        EXPECT_TRUE(wholeInSight(line.minus, "−"));
        EXPECT_TRUE(wholeInSight(line.plus, "+"));
    }
    EXPECT_TRUE(wholeInSight(panel()->discountField(), "the discount field"));
    EXPECT_TRUE(wholeInSight(panel()->cashOption(), "نقدي"));
    EXPECT_TRUE(wholeInSight(panel()->bankOption(), "تحويل بنكي"));
    for (QLabel* label : panel()->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text == panel()->subtotalText() || text == panel()->discountText() || text == panel()->netText()
            || text.startsWith(u"الصافي"_qs)) {
            EXPECT_TRUE(wholeInSight(label, text.toUtf8().constData()));
        }
    }
    EXPECT_TRUE(wholeInSight(panel()->payButton(), "the pay button"));
    EXPECT_EQ(test.app->window().size(), QSize(800, 600));
    renderAt(test.app->window(), {800, 600}, u"sale-big-amounts"_qs);
}

// With ten lines in the cart, on a small screen as on a wide one, what a
// cashier needs to take the payment stays in view without scrolling: the
// cart's title and its clear button, the discount, the payment method, the
// customer's invoice, the amount due and the pay button. Only the lines
// scroll, under one scroll bar, four of them at least in view. Narrow, the
// cart shown alone does the same.
TEST_F(SaleScreenFixture, ThePayAreaStaysInViewAndOnlyTheLinesScroll)
{
    for (int i = 0; i < 8; ++i)
        await(db().insert(norvelle::testing::product(u"extra-%1"_qs.arg(i), u"صنف إضافي رقم %1"_qs.arg(i), 1 + i)));
    open({800, 600});
    ASSERT_TRUE(waitUntil([&] { return grid()->model()->rowCount() == 14; }));
    for (int row = 0; row < 10; ++row)
        tap(grid()->model()->index(row, 0).data(ProductCard::IdRole).toString());
    ASSERT_EQ(panel()->lineCount(), 10);
    QLabel* title = nullptr;
    QLabel* net = nullptr;
    for (QLabel* label : panel()->findChildren<QLabel*>()) {
        if (label->text() == u"سلة البيع"_qs)
            title = label;
        if (label->text() == panel()->netText())
            net = label;
    }
    ASSERT_TRUE(title && net);
    QWidget& window = test.app->window();
    for (const QSize size : {QSize(420, 800), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        if (size.width() < 600)
            screen->cartToggle()->click();
        const std::pair<QWidget*, const char*> needed[] = {
            {title, "the title"},
            {panel()->clearButton(), "مسح"},
            {panel()->discountField(), "the discount"},
            {panel()->cashOption(), "نقدي"},
            {panel()->bankOption(), "تحويل بنكي"},
            {panel()->customerReceiptBox(), "the customer's invoice"},
            {net, "the amount due"},
            {panel()->payButton(), "the pay button"},
        };
        for (const auto& [widget, what] : needed)
            EXPECT_TRUE(waitUntil([&] { return shownWhole(widget); })) << what << " is out of view";
        int bars = 0;
        EXPECT_TRUE(waitUntil([&] {
            bars = 0;
            for (QScrollBar* bar : panel()->findChildren<QScrollBar*>())
                bars += bar->isVisible() && bar->orientation() == Qt::Vertical;
            return bars == 1;
        })) << bars << " scroll bars: the lines' alone";
        std::vector<QWidget*> lines;
        for (int row = 0; row < panel()->lineCount(); ++row)
            lines.push_back(panel()->line(row).computation->parentWidget());
        EXPECT_TRUE(waitUntil([&] { return shownWholeCount(lines) >= 4; })) << shownWholeCount(lines) << " lines";
        EXPECT_EQ(window.size(), size);
        renderAt(window, size, u"sale-ten-lines"_qs);
    }
}

using SmallTableOrders = norvelle::testing::TablesFixture;

// The same for a table's order at 800×600: saved lines and a draft with
// their amounts and buttons, and the running total.
TEST_F(SmallTableOrders, TheOrderShowsEveryFigureAndButtonAt800)
{
    signIn({u"pos.table.order.cancel"_qs, u"pos.table.session.close"_qs});
    openShift();
    const QString table = addTable(u"12"_qs);
    const LocalTableSession session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    LocalProduct feast;
    feast.id = u"cake"_qs;
    feast.price = 15000;
    await(tables().addOrderItem(session.id, feast, 2, u"w1"_qs));
    TableOrdersScreen* orders = openOrders(table, session.id, {800, 600});
    ASSERT_TRUE(waitUntil([&] { return orders->orderPanel()->savedRows().size() == 1; }));
    Q_EMIT orders->productArea()->grid()->card()->tapped(u"juice"_qs);
    OrderPanel* panel = orders->orderPanel();
    ASSERT_EQ(panel->draftRows().size(), 1u);
    QCoreApplication::processEvents();
    for (OrderLineRow* row : {panel->draftRows().front(), panel->savedRows().front()}) {
        SCOPED_TRACE(row->nameLabel()->text().toStdString());
        EXPECT_TRUE(wholeInSight(row->sumLabel(), "the line's amounts"));
        EXPECT_TRUE(wholeInSight(row->dropButton(), "×"));
        EXPECT_TRUE(wholeInSight(row->minusButton(), "−"));
        EXPECT_TRUE(wholeInSight(row->plusButton(), "+"));
    }
    EXPECT_TRUE(wholeInSight(panel->totalLabel(), "the total"));
    EXPECT_TRUE(wholeInSight(panel->saveButton(), "حفظ الطلب"));
    EXPECT_EQ(test.app->window().size(), QSize(800, 600));
    renderAt(test.app->window(), {800, 600}, u"table-orders-big-amounts"_qs);
}

// Lines added to the cart scroll in their list: the window keeps the size of
// the screen and the pay button stays wholly in view, on a true 800×600
// screen and on a narrow one showing the cart.
TEST_F(SaleScreenFixture, TheWindowNeverOutgrowsTheScreenAsTheCartFills)
{
    for (int i = 0; i < 10; ++i)
        await(db().insert(norvelle::testing::product(u"extra-%1"_qs.arg(i), u"صنف إضافي رقم %1"_qs.arg(i), 1 + i)));
    open({800, 600});
    ASSERT_TRUE(waitUntil([&] { return grid()->model()->rowCount() == 16; }));
    QWidget& window = test.app->window();
    for (int row = 0; row < grid()->model()->rowCount(); ++row) {
        tap(grid()->model()->index(row, 0).data(ProductCard::IdRole).toString());
        QTest::qWait(5);
        ASSERT_EQ(window.size(), QSize(800, 600)) << "after line " << row + 1;
        EXPECT_LE(window.minimumSizeHint().height(), 600) << "after line " << row + 1;
    }
    ASSERT_EQ(panel()->lineCount(), 16);
    EXPECT_TRUE(window.rect().contains(inWindow(panel()->payButton())));

    window.resize(420, 600);
    screen->cartToggle()->click();
    QTest::qWait(20);
    EXPECT_EQ(window.size(), QSize(420, 600));
    EXPECT_TRUE(window.rect().contains(inWindow(panel()->payButton())));
}

// At 420 the staff form is far too narrow for two fields a line: each stands
// on its own line, the role drop-down across the form; a wide page pairs them.
TEST(SmallScreens, TheStaffFormPutsOneFieldALineOnANarrowPage)
{
    TestApp test;
    norvelle::testing::signIn(test, u"admin"_qs);
    test.app->router().go(u"/users"_qs);
    QWidget& window = test.app->window();
    window.show();
    UserFormCard* form = qobject_cast<UsersScreen*>(test.app->router().currentPage())->panel()->userForm();
    for (const auto& [width, oneALine] : {std::pair{420, true}, std::pair{1280, false}}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        QTest::qWait(20);
        // One a line: the second field starts below the first one's end.
        EXPECT_EQ(inWindow(form->pinEdit()).top() > inWindow(form->usernameEdit()).bottom(), oneALine);
        EXPECT_EQ(inWindow(form->roleBox()).top() > inWindow(form->phoneEdit()).bottom(), oneALine);
        if (oneALine) {
            EXPECT_EQ(form->roleBox()->width(), form->fullNameEdit()->width()) << "the drop-down has the whole line";
        }
    }
}

// On an 800×600 screen the rows' edit and delete buttons are in view without
// scrolling sideways (long names give way), and the save button is reached
// by scrolling the forms' own area.
TEST(SmallScreens, TheCatalogueKeepsItsButtonsWithinReachAt800)
{
    TestApp test;
    norvelle::testing::signIn(test, u"admin"_qs);
    AppDatabase& db = *test.app->providers().database.read();
    const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
    auto category = LocalCategoriesCompanion::insert(u"c1"_qs, u"مشروبات ساخنة وباردة من كل الأنواع والأحجام"_qs, then);
    category.beneficiaryId = norvelle::testing::kTenant;
    await(db.insert(category));
    auto row = LocalProductsCompanion::insert(u"p1"_qs, u"قهوة تركية بالهيل والمستكة وماء الورد"_qs, 12.5, then);
    row.beneficiaryId = norvelle::testing::kTenant;
    row.categoryId = u"c1"_qs;
    row.barcode = u"6281000012345"_qs;
    await(db.insert(row));

    test.app->router().go(u"/products"_qs);
    QWidget& window = test.app->window();
    window.resize(800, 600);
    window.show();
    auto* page = qobject_cast<ProductsScreen*>(test.app->router().currentPage());
    ProductsTableCard* table = page->panel()->productsTable();
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == 1; }));
    QTest::qWait(20);
    QTableView* view = table->listView()->table();
    EXPECT_LE(view->horizontalHeader()->length(), view->viewport()->width()) << "no sideways scrolling needed";
    QWidget* buttons = table->listView()->cellWidget(0, ProductsTableCard::kActionColumn);
    ASSERT_NE(buttons, nullptr);
    const QRect cell(buttons->mapTo(view->viewport(), QPoint()), buttons->size());
    EXPECT_TRUE(view->viewport()->rect().contains(cell)) << "the row's buttons are in view";

    QPushButton* save = page->panel()->productForm()->saveButton();
    QScrollArea* scroll = nullptr;
    for (QWidget* up = save->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(scroll, nullptr);
    // The page may be laid out again after the first scroll (later under the
    // sanitizers): scroll to the button again until it holds.
    EXPECT_TRUE(waitUntil([&] {
        scroll->ensureWidgetVisible(save);
        return window.rect().contains(inWindow(save));
    })) << "scrolled to, the save button is wholly in view";
}

// The report tabs' titles are read whole at every width: where they do not
// all fit, the bar scrolls instead of cutting them.
TEST(SmallScreens, ReportTabTitlesAreNeverCut)
{
    TestApp test;
    norvelle::testing::signIn(test, u"admin"_qs);
    test.app->router().go(u"/reports"_qs);
    QWidget& window = test.app->window();
    window.show();
    QTabBar* tabs = qobject_cast<ReportsScreen*>(test.app->router().currentPage())->panel()->tabBar();
    for (const int width : {420, 800, 1280}) {
        window.resize(width, 600);
        QTest::qWait(10);
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                << width << ": " << tabs->tabText(i).toStdString();
    }
}

// At 800×600 the cart keeps four lines in view, the header, discount and
// payment giving way first, and each line added or changed comes into view.
TEST_F(SaleScreenFixture, TheCartShowsFourLinesAndFollowsTheLineAt800)
{
    for (int i = 0; i < 5; ++i)
        await(db().insert(norvelle::testing::product(u"extra-%1"_qs.arg(i), u"صنف إضافي رقم %1"_qs.arg(i), 1 + i)));
    open({800, 600});
    ASSERT_TRUE(waitUntil([&] { return grid()->model()->rowCount() == 11; }));
    const auto lineWidgets = [&] {
        std::vector<QWidget*> lines;
        for (int row = 0; row < panel()->lineCount(); ++row)
            lines.push_back(panel()->line(row).computation->parentWidget());
        return lines;
    };
    const QStringList ids = {u"tea"_qs, u"coffee"_qs, u"extra-0"_qs, u"extra-1"_qs, u"extra-2"_qs, u"extra-3"_qs};
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        tap(id);
        EXPECT_TRUE(waitUntil([&] {
            return shownWhole(lineWidgets().back()) &&
                   shownWholeCount(lineWidgets()) >= std::min(4, panel()->lineCount());
        })) << "the line added, among four in view";
    }
    tap(u"tea"_qs);
    EXPECT_TRUE(waitUntil([&] { return shownWhole(lineWidgets().front()) && shownWholeCount(lineWidgets()) >= 4; }))
        << "the line whose quantity grew, among four in view";
    EXPECT_TRUE(shownWhole(panel()->payButton()));
    EXPECT_EQ(test.app->window().size(), QSize(800, 600));
    renderAt(test.app->window(), {800, 600}, u"sale-six-lines"_qs);
}

// The same on a table's order at 800×600: four lines in view under their
// headings, the draft just added followed, saving in view.
TEST_F(SmallTableOrders, TheOrderShowsFourLinesAndFollowsTheLineAt800)
{
    signIn({u"pos.table.order.cancel"_qs, u"pos.table.session.close"_qs});
    openShift();
    const QString table = addTable(u"12"_qs);
    const LocalTableSession session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    for (int i = 0; i < 5; ++i) {
        LocalProduct dish;
        dish.id = u"dish-%1"_qs.arg(i);
        dish.name = u"طبق رقم %1"_qs.arg(i);
        dish.price = 100 + i;
        await(tables().addOrderItem(session.id, dish, 1, u"w1"_qs));
    }
    TableOrdersScreen* orders = openOrders(table, session.id, {800, 600});
    OrderPanel* panel = orders->orderPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->savedRows().size() == 5; }));
    EXPECT_TRUE(waitUntil([&] { return shownWholeCount(panel->savedRows()) >= 4; }));
    for (const QString& id : {u"juice"_qs, u"tea"_qs}) {
        SCOPED_TRACE(id.toStdString());
        Q_EMIT orders->productArea()->grid()->card()->tapped(id);
        EXPECT_TRUE(waitUntil([&] {
            std::vector<QWidget*> rows(panel->draftRows().begin(), panel->draftRows().end());
            rows.insert(rows.end(), panel->savedRows().begin(), panel->savedRows().end());
            return shownWhole(panel->draftRows().back()) && shownWholeCount(rows) >= 4;
        })) << "the draft added, among four lines in view";
    }
    EXPECT_TRUE(shownWhole(panel->printOnSaveBox()));
    EXPECT_TRUE(shownWhole(panel->saveButton()));
    EXPECT_EQ(test.app->window().size(), QSize(800, 600));
    renderAt(test.app->window(), {800, 600}, u"table-orders-seven-lines"_qs);
}

// With a catalogue of thousands of products the page still fits the window
// and nothing scrolls around the table: it scrolls within itself, its header
// in view. Its names and prices read whole, however far down the longest
// stands. The forms scroll in an area of their own, beside the table from
// 700 pixels of content, the product form first: from 800×600 it shows
// whole at open, after "تعديل" on a row far down and after the save. On a
// window too short for it whole over the table the forms and the table show
// one at a time: the product form's fields from the name on at open,
// "تعديل" brings them back from the table, and Tab brings the save button
// into view.
TEST(SmallScreens, ALongCatalogueKeepsTheFormsInView)
{
    constexpr int kProducts = 3000;
    constexpr int kLongName = 2600;
    constexpr int kEdited = 2900;
    TestApp test;
    norvelle::testing::signIn(test, u"admin"_qs);
    AppDatabase& db = *test.app->providers().database.read();
    await(db.transaction([](db::Session& s) {
        const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
        for (int i = 0; i < kProducts; ++i) {
            auto row = LocalProductsCompanion::insert(
                u"p%1"_qs.arg(i, 4, 10, QLatin1Char('0')),
                i == kLongName ? u"قهوة تركية بالهيل والمستكة"_qs : u"منتج %1"_qs.arg(i), i == kLongName ? 98765.5 : 5,
                then);
            row.beneficiaryId = norvelle::testing::kTenant;
            s.insert(row);
        }
    }));
    QWidget& window = test.app->window();
    window.show();
    QApplication::setActiveWindow(&window);
    test.app->router().go(u"/products"_qs);
    auto* page = qobject_cast<ProductsScreen*>(test.app->router().currentPage());
    ProductsPanel* panel = page->panel();
    Panes* panes = panel->panels();
    ProductsTableCard* table = panel->productsTable();
    ProductFormCard* form = panel->productForm();
    QTableView* view = table->listView()->table();
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == kProducts; }));

    const struct {
        QSize size;
        bool beside;
        bool together; // the product form shows whole beside the table
    } cases[] = {
        {{420, 600}, false, false},
        {{800, 600}, true, true},
        {{1280, 600}, true, true},
        {{1280, 800}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width() * 10000 + c.size.height());
        window.resize(c.size);
        form->reset();
        for (QWidget* up = form->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->verticalScrollBar()->setValue(0);
        QTest::qWait(20);
        EXPECT_EQ(panes->isSideBySide(), c.beside);
        ASSERT_TRUE(waitUntil([&] { return panes->isOneAtATime() != c.together; }));
        renderAt(window, c.size, u"products-long-catalogue"_qs);
        EXPECT_TRUE(shownWhole(form->nameEdit())) << "at open";
        EXPECT_TRUE(shownWhole(form) || !c.together) << "at open";

        if (!c.together)
            panes->partChoice()->button(1)->click();
        for (const QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up)) {
                EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the page scrolls around the table";
            }
        }
        EXPECT_LE(inWindow(panel).bottom(), window.height()) << "the page is taller than the window";
        EXPECT_TRUE(waitUntil([&] { return shownWhole(view->horizontalHeader()); }));
        EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << "the table scrolls within itself";

        rowButton(table->listView(), kEdited, ProductsTableCard::kActionColumn, kEdit)->click();
        ASSERT_EQ(form->nameEdit()->text(), u"منتج %1"_qs.arg(kEdited));
        EXPECT_TRUE(waitUntil([&] {
            return shownWhole(form->nameEdit()) && shownWhole(form->priceEdit()) && (!c.together || shownWhole(form));
        })) << "after تعديل: the name field " << (shownWhole(form->nameEdit()) ? "shows" : "is cut") << ", the price field "
            << (shownWhole(form->priceEdit()) ? "shows" : "is cut") << ", the save button "
            << (shownWhole(form->saveButton()) ? "shows" : "is cut");
        if (!c.together) {
            renderAt(window, c.size, u"products-long-catalogue-editing"_qs);
            EXPECT_TRUE(norvelle::testing::reachable(form->saveButton())) << "Tab brings the save button into view";
        }
        form->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !form->isEditing(); }));
        QTest::qWait(20);
        EXPECT_TRUE(shownWhole(form) || !c.together) << "after the save";
    }

    // Every name and price reads whole, the longest far down included.
    const auto whole = [&](int column) {
        const QModelIndex index = table->model()->index(kLongName, column);
        return view->columnWidth(column) >= static_cast<QAbstractItemView*>(view)->sizeHintForIndex(index).width();
    };
    EXPECT_TRUE(whole(0)) << "the name column is " << view->columnWidth(0) << " wide";
    EXPECT_TRUE(whole(2)) << "the price column is " << view->columnWidth(2) << " wide";
}

// From 800×600 up the form a page is for shows whole without scrolling, at
// open and after "تعديل" on a row: the product form down to its save button
// (the category form gives way), and the staff form down to its own, its
// permissions in the form rather than in a list that scrolls inside it.
// On a narrower window its first field shows at open and after "تعديل",
// and Tab brings its save button into view.
TEST(SmallScreens, TheFormAPageIsForShowsWholeFrom800)
{
    TestApp test;
    norvelle::testing::signIn(test, u"admin"_qs);
    AppDatabase& db = *test.app->providers().database.read();
    auto product = LocalProductsCompanion::insert(u"p1"_qs, u"قهوة"_qs, 12.5, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    product.beneficiaryId = norvelle::testing::kTenant;
    await(db.insert(product));
    QWidget& window = test.app->window();
    window.show();
    QApplication::setActiveWindow(&window);
    struct Page {
        QString path;
        QString picture;
    };
    for (const QSize size : {QSize(420, 600), QSize(800, 600), QSize(1280, 800)}) {
        const bool whole = size.width() >= 800;
        for (const Page& page : {Page{u"/products"_qs, u"products-form"_qs}, Page{u"/users"_qs, u"staff-form"_qs}}) {
            SCOPED_TRACE(page.path.toStdString() + " at " + std::to_string(size.width()));
            window.resize(size);
            test.app->router().go(page.path);
            Card* form = nullptr;
            QWidget* first = nullptr;
            QPushButton* save = nullptr;
            LiveListView* list = nullptr;
            int actions = 0;
            if (auto* products = qobject_cast<ProductsScreen*>(test.app->router().currentPage())) {
                form = products->panel()->productForm();
                first = products->panel()->productForm()->nameEdit();
                save = products->panel()->productForm()->saveButton();
                list = products->panel()->productsTable()->listView();
                actions = ProductsTableCard::kActionColumn;
            } else if (auto* staff = qobject_cast<UsersScreen*>(test.app->router().currentPage())) {
                form = staff->panel()->userForm();
                first = staff->panel()->userForm()->fullNameEdit();
                save = staff->panel()->userForm()->saveButton();
                list = staff->panel()->usersTable()->listView();
                actions = UsersTableCard::kActionColumn;
            }
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(waitUntil([&] { return list->table()->model()->rowCount() == 1; }));
            renderAt(window, size, page.picture);
            EXPECT_TRUE(shownWhole(first)) << "at open";
            EXPECT_TRUE(shownWhole(form) || !whole) << "at open, the save button " << (shownWhole(save) ? "shows" : "is cut");
            EXPECT_EQ(scrollBarsInsideOthers(&window), QStringList());

            norvelle::testing::rowButton(list, 0, actions, norvelle::testing::kEdit)->click();
            EXPECT_TRUE(waitUntil([&] { return shownWhole(first) && (!whole || shownWhole(form)); }))
                << "after تعديل, the save button " << (shownWhole(save) ? "shows" : "is cut");
            EXPECT_EQ(scrollBarsInsideOthers(&window), QStringList());
            renderAt(window, size, page.picture + u"-editing"_qs);
            EXPECT_TRUE(norvelle::testing::reachable(save)) << "Tab brings the save button into view";
        }
    }
}
