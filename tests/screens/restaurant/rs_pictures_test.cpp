/*
 * Pictures the restaurant stock screen at three window widths, each 600 pixels tall, and checks
 * that each page and dialog fits. Every test signs in, stores its data through the restaurant
 * service or straight into the database, opens the screen, and switches tabs by index. After each
 * page or dialog is shown it calls expectRsFits, which renders the window through renderAt at each
 * size and asserts the layout rules. pictureRsPageEnd adds pictures of pages scrolled to their end
 * and asserts nothing. Dialogs are opened through their buttons, found with openDialog, and
 * rejected before the next one is opened, so only one dialog is over the window at a time.
 */
#include "screens/restaurant/common/rs_date_range_bar.h"
#include "screens/restaurant/common/rs_run_area.h"
#include "screens/restaurant/count/rs_count_sheet_model.h"
#include "screens/restaurant/count/rs_count_tab.h"
#include "screens/restaurant/dashboard/rs_dashboard_tab.h"
#include "screens/restaurant/inventory/rs_adjust_dialog.h"
#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/inventory/rs_transfer_dialog.h"
#include "screens/restaurant/master/rs_material_dialog.h"
#include "screens/restaurant/master/rs_materials_section.h"
#include "screens/restaurant/master/rs_supplier_dialog.h"
#include "screens/restaurant/master/rs_suppliers_section.h"
#include "screens/restaurant/purchases/rs_purchase_dialog.h"
#include "screens/restaurant/purchases/rs_purchase_line_row.h"
#include "screens/restaurant/purchases/rs_purchases_tab.h"
#include "screens/restaurant/recipes/rs_recipe_line_row.h"
#include "screens/restaurant/recipes/rs_recipes_tab.h"
#include "screens/restaurant/reports/rs_reports_tab.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "screens/restaurant/waste/rs_expenses_section.h"
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"
#include "screens/restaurant/waste/rs_waste_section.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_sales_sync.h"
#include "support/screenshots.h"
#include "support/scrolling_panes.h"
#include "ui/choice_row.h"
#include "ui/date_range_dialog.h"
#include "ui/eliding_header.h"
#include "ui/number_field.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using RsPicturesTest = RestaurantFixture;

// The widths the stock pages serve, on a screen 600 pixels tall.
const QSize kRsSizes[] = {{420, 600}, {800, 600}, {1280, 600}};

// Renders the window at each size (with the dialog over it, when there is
// one): nothing forces the window wider, nothing spills past a page that
// scrolls only up and down, no table is taller than the window nor scrolls
// inside another scroll bar, and a dialog fits the window unsqueezed.
void expectRsFits(QWidget& window, const QString& name, AppDialog* dialog = nullptr)
{
    // Each size is checked in turn on the same window, so a layout that only goes wrong after a
    // resize from a wider or narrower size is caught too.
    for (QSize size : kRsSizes) {
        SCOPED_TRACE(name.toStdString() + " at " + std::to_string(size.width()));
        // The window's width is read back right after the render: a child whose minimum width is
        // larger than the asked size pushes the window past it.
        QImage picture = renderAt(window, size, name);
        EXPECT_EQ(window.width(), size.width());
        for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
            // Only visible areas that forbid horizontal scrolling are checked: in them, content
            // wider than the viewport would be cut off with no way to reach it.
            if (!area->isVisible() || !area->widget() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                continue;
            // The content's width is polled for a short while, since the layout may settle after
            // the render.
            EXPECT_TRUE(waitUntil([&] { return area->widget()->width() <= area->viewport()->width(); }, 500));
        }
        // An empty list means no scroll bar sits inside another scrolling pane.
        EXPECT_EQ(scrollBarsInsideOthers(&window), QStringList());
        // A hidden table is not counted; a visible one may be at most the window's height.
        for (const QTableView* table : window.findChildren<QTableView*>())
            EXPECT_TRUE(!table->isVisible() || table->height() <= size.height()) << table->height() << " tall";
        // However narrow, a table's titles are drawn whole: a column whose
        // title is cut to "البر…" cannot be told from the next.
        for (const QTableView* table : window.findChildren<QTableView*>()) {
            // Only visible tables whose horizontal header is shown have titles to check.
            const QHeaderView* header = table->horizontalHeader();
            if (!table->isVisible() || header->isHidden())
                continue;
            // The cast gives null for a plain header. An ElidingHeader is checked by the title it
            // actually draws; a plain header is checked by section size against its size hint.
            const auto* eliding = dynamic_cast<const ElidingHeader*>(header);
            for (int column = 0; column < header->count(); ++column) {
                const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
                // Hidden columns and columns with an empty title draw nothing to compare.
                if (header->isSectionHidden(column) || title.isEmpty())
                    continue;
                if (eliding)
                    EXPECT_EQ(eliding->shownTitle(column), title)
                        << "drawn " << header->sectionSize(column) << " wide, whole from " << eliding->titleWidth(column);
                else
                    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << title.toStdString();
            }
        }
        // With no dialog, the checks for this size end here.
        if (!dialog)
            continue;
        // The dialog is expected to cover the window exactly, and it follows the window's resize
        // only after events run, so its size is polled.
        EXPECT_TRUE(waitUntil([&] { return dialog->size() == window.size(); }));
        QTest::qWait(30);
        // The panel leaves at least 32 pixels of the window's height free; at 600 tall, it may be
        // up to 568.
        EXPECT_LE(dialog->panel()->height(), size.height() - 32) << "the dialog fits the window's height";
        EXPECT_GE(dialog->panel()->width(), dialog->panel()->minimumSizeHint().width()) << "nothing squeezed";
        // The dialog's own grab is painted over the window's picture, so the saved image shows
        // both.
        QPainter(&picture).drawImage(0, 0, dialog->grab().toImage());
        // The combined picture is saved only when the screenshot directory is set, as
        // name-width.png.
        const QString dir = qEnvironmentVariable("NORVELLE_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            picture.save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(size.width())));
    }
}

} // namespace

TEST_F(RsPicturesTest, StockPagesFitFrom420To1280Wide)
{
    // A cashier sees the screen in its locked state, and that state is pictured before any data
    // exists.
    signIn(test, u"cashier"_qs);
    QWidget& window = test.app->window();
    openScreen();
    expectRsFits(window, u"restaurant-locked"_qs);

    signIn(test, u"admin"_qs, u"[]"_qs, u"boss"_qs);
    // The long supplier and material names test how long texts wrap or elide at 420 pixels wide.
    await(restaurant().saveSupplier({std::nullopt, u"شركة الخرطوم للمواد الغذائية والتوريدات"_qs, u"0912345678"_qs,
                                     u"sales@example.com"_qs, u"الخرطوم - بحري"_qs, {}}));
    RsMaterialInput oil;
    oil.name = u"زيت طبخ نباتي عالي الجودة"_qs;
    oil.baseUnit = u"ml"_qs;
    // Package size, price and minimum stock are filled in, so the materials list has values in
    // each of its number columns.
    oil.packageQuantity = 18000;
    oil.packagePrice = 45250;
    oil.minimumStock = 2500;
    await(restaurant().saveMaterial(oil, std::nullopt));
    RsMaterialInput eggs;
    eggs.name = u"بيض"_qs;
    eggs.baseUnit = u"piece"_qs;
    eggs.packageQuantity = 30;
    await(restaurant().saveMaterial(eggs, std::nullopt));
    await(restaurant().defaultWarehouseId());
    await(restaurant().addWarehouse(u"المطبخ"_qs));

    // The screen is opened again after the data is stored, so its pages load with the two
    // materials and the second warehouse.
    RestaurantScreen* screen = openScreen();
    ASSERT_NE(screen->panel(), nullptr);
    expectRsFits(window, u"restaurant-dashboard"_qs);
    // Tab 1 holds the master data, and its section is chosen through sectionChoice.
    screen->panel()->tabBar()->setCurrentIndex(1);
    auto* master = qobject_cast<RsMasterTab*>(screen->panel()->currentPage());
    ASSERT_NE(master, nullptr);
    // The list fills asynchronously; two rows are the oil and the eggs.
    ASSERT_TRUE(waitUntil([&] {
        return qobject_cast<RsMaterialsSection*>(master->section())->model()->rowCount() == 2;
    }));
    expectRsFits(window, u"restaurant-materials"_qs);
    const char* sections[] = {"suppliers", "warehouses", "settings"};
    // Buttons 1 to 3 match the names at i - 1; button 0, materials, was pictured above.
    for (int i = 1; i < 4; ++i) {
        master->sectionChoice()->button(i)->click();
        // A fixed wait rather than a condition, since each section's model type differs.
        QTest::qWait(100); // the list arrives
        expectRsFits(window, u"restaurant-"_qs + QString::fromLatin1(sections[i - 1]));
    }

    master->sectionChoice()->button(0)->click();
    // The section is looked up again after switching back, since the section shown changes with
    // the choice.
    auto* materials = qobject_cast<RsMaterialsSection*>(master->section());
    materials->addButton()->click();
    auto* dialog = openDialog<RsMaterialDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->saveButton()->click(); // with its error texts, at its tallest
    expectRsFits(window, u"restaurant-material-dialog"_qs, dialog);
    // Each dialog is closed before the next one is opened, so openDialog finds only the new one.
    dialog->reject();

    master->sectionChoice()->button(1)->click();
    qobject_cast<RsSuppliersSection*>(master->section())->addButton()->click();
    auto* supplier = openDialog<RsSupplierDialog>();
    ASSERT_NE(supplier, nullptr);
    expectRsFits(window, u"restaurant-supplier-dialog"_qs, supplier);
    supplier->reject();

    // A standalone date-range bar on the test clock is made only to open its picker dialog over
    // the window.
    RsDateRangeBar range(test.clock, &window);
    range.button()->click();
    auto* picker = openDialog<DateRangeDialog>();
    ASSERT_NE(picker, nullptr);
    expectRsFits(window, u"restaurant-date-range"_qs, picker);
    picker->reject();
}

TEST_F(RsPicturesTest, DashboardAndReportsFitFrom420To1280Wide)
{
    signIn(test, u"admin"_qs, u"[]"_qs, u"boss"_qs);
    RsMaterialInput beef;
    beef.name = u"لحم بقري مفروم طازج درجة أولى"_qs;
    beef.minimumStock = 2000;
    // saveMaterial gives the new material's id, which the stock movement below refers to.
    const QString beefId = await(restaurant().saveMaterial(beef, std::nullopt));
    // A count that found less than there was: negative stock at a known cost.
    auto shortfall = LocalRsMovementsCompanion::insert(u"c1"_qs, beefId, await(restaurant().defaultWarehouseId()),
                                                       u"COUNT_ADJUSTMENT"_qs, -1250, test.clock->now());
    // The movement is inserted straight into the database, so it needs the tenant set for the
    // screen's queries to find it.
    shortfall.beneficiaryId = kTenant;
    shortfall.unitCost = 2.5;
    // The total cost is the quantity times the unit cost: -1250 × 2.5 = -3125.
    shortfall.totalCost = -3125.0;
    await(db().insert(shortfall));
    RsMaterialInput oil;
    oil.name = u"زيت"_qs;
    oil.baseUnit = u"ml"_qs;
    await(restaurant().saveMaterial(oil, std::nullopt));
    QWidget& window = test.app->window();
    RestaurantScreen* screen = openScreen();
    ASSERT_NE(screen->panel(), nullptr);
    auto* dashboard = qobject_cast<RsDashboardTab*>(screen->panel()->currentPage());
    ASSERT_NE(dashboard, nullptr);
    // The dashboard fills its figures asynchronously; seven cards mean it has finished.
    ASSERT_TRUE(waitUntil([&] { return dashboard->figureCards().size() == 7; }));
    expectRsFits(window, u"restaurant-dashboard-figures"_qs);

    // Tab 7 is the reports page.
    screen->panel()->tabBar()->setCurrentIndex(7);
    auto* reports = qobject_cast<RsReportsTab*>(screen->panel()->currentPage());
    ASSERT_NE(reports, nullptr);
    for (const char* key : {"profit", "variance", "valuation", "movements", "expenses"}) {
        reports->chooseReport(QString::fromLatin1(key));
        // Each report runs in the background, and it is pictured only once the run has ended, so
        // the picture shows its result rather than a spinner.
        ASSERT_TRUE(waitUntil([&] { return !reports->result()->isRunning(); }));
        expectRsFits(window, u"restaurant-report-"_qs + QString::fromLatin1(key));
    }
}

// The window at each size with its page scrolled to the end: what lies
// under the fold (the logs under their forms).
static void pictureRsPageEnd(QWidget& window, const QString& name)
{
    // Nothing is asserted here: these pictures only show what lies below the visible part of each
    // page.
    for (QSize size : kRsSizes) {
        window.resize(size);
        // A short wait lets the layout follow the resize before scroll ranges are read; otherwise
        // the maximum could still be the previous size's.
        QTest::qWait(30);
        for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
            // Hidden areas are left alone; each visible one is scrolled to its maximum.
            if (area->isVisible())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        renderAt(window, size, name);
    }
}

TEST_F(RsPicturesTest, CountAndWasteTabsFitFrom420To1280Wide)
{
    signIn(test, u"admin"_qs);
    QWidget& window = test.app->window();
    // The default warehouse's id is used as the place of every stock change below.
    const QString main = await(restaurant().defaultWarehouseId());
    RsMaterialInput oil;
    oil.name = u"زيت طبخ نباتي عالي الجودة من المورد الرئيسي"_qs;
    oil.baseUnit = u"ml"_qs;
    oil.packagePrice = 45250;
    oil.packageQuantity = 18000;
    const QString oilId = await(restaurant().saveMaterial(oil, std::nullopt));
    RsMaterialInput eggs;
    eggs.name = u"بيض"_qs;
    eggs.baseUnit = u"piece"_qs;
    await(restaurant().saveMaterial(eggs, std::nullopt));
    RsMaterialInput flour;
    flour.name = u"دقيق"_qs;
    flour.packagePrice = 1200;
    const QString flourId = await(restaurant().saveMaterial(flour, std::nullopt));
    // An opening balance for flour, then waste of oil and of flour, one with a note and one
    // without, give the waste log rows with and without text.
    await(restaurant().adjustStock(true, flourId, u"رصيد افتتاحي"_qs, std::nullopt, main, 12500));
    await(restaurant().recordWaste(oilId, u"انسكب أثناء النقل"_qs, u"spillage"_qs, std::nullopt, main, 1750));
    await(restaurant().recordWaste(flourId, std::nullopt, u"expired"_qs, std::nullopt, main, 250));
    // One expense has a long description and the other none and a fractional amount, so the
    // expenses log shows both shapes.
    await(restaurant().addExpense(u"rent"_qs, u"إيجار المطبخ المركزي لشهر مارس مع رسوم الخدمات"_qs, std::nullopt,
                                  1250000));
    await(restaurant().addExpense(u"electricity"_qs, std::nullopt, std::nullopt, 84500.5));

    RestaurantScreen* screen = openScreen();
    ASSERT_NE(screen->panel(), nullptr);
    // Tab 5 is the stock count.
    screen->panel()->tabBar()->setCurrentIndex(5);
    auto* count = qobject_cast<RsCountTab*>(screen->panel()->currentPage());
    ASSERT_NE(count, nullptr);
    QTest::qWait(50);
    // The count is pictured once before loading, in its empty state.
    expectRsFits(window, u"restaurant-count-empty"_qs);
    count->loadButton()->click();
    RsCountSheetModel* sheet = count->sheet();
    // The sheet has one row for each of the three materials.
    ASSERT_TRUE(waitUntil([&] { return sheet->rowCount() == 3; }));
    // A whole, a negative and a fractional actual count give the sheet mixed values to lay out.
    sheet->setData(sheet->index(0, RsCountSheetModel::Actual), u"11"_qs);
    sheet->setData(sheet->index(1, RsCountSheetModel::Actual), u"-3"_qs);
    sheet->setData(sheet->index(2, RsCountSheetModel::Actual), u"0.5"_qs);
    expectRsFits(window, u"restaurant-count"_qs);
    pictureRsPageEnd(window, u"restaurant-count-end"_qs);

    // Loading again while a new recipe's earlier sales book: what is left
    // shows, with the way out of the wait.
    RsSalesSync::of(providers().database.read())->setStepLimits({.lines = 5, .time = std::chrono::hours(1), .pause = {}});
    await(db().transaction([](db::Session& s) {
        // A sale event dated a day back, with 2000 lines of the same product code that the recipe
        // saved below uses.
        auto event = LocalSaleEventsCompanion::insert(u"earlier"_qs, u"pos-1"_qs, 1, u"earlier"_qs, u"shift-1"_qs,
                                                      u"e1"_qs, 1.0, u"cash"_qs, QDateTime::currentDateTime().addDays(-1));
        event.beneficiaryId = kTenant;
        s.insert(event);
        for (int n = 0; n < 2000; ++n)
            s.insert(LocalSaleItemsCompanion::insert(u"earlier-%1"_qs.arg(n), u"earlier"_qs, u"dish"_qs, 1, 1, 1));
    }));
    // The sales are synced before the recipe exists; the recipe then gives those earlier lines
    // something to book.
    await(restaurant().syncSales());
    await(restaurant().saveRecipe({{flourId, 1, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, std::nullopt, 1));
    count->loadButton()->click();
    // The way out of the wait is shown only while the load is held up by the sync.
    ASSERT_TRUE(waitUntil([&] { return count->leaveWaitButton()->isVisibleTo(count); }));
    expectRsFits(window, u"restaurant-count-waiting"_qs);
    count->leaveWaitButton()->click();
    // Leaving the wait must enable loading again before the tab is switched.
    ASSERT_TRUE(waitUntil([&] { return count->loadButton()->isEnabled(); }));

    // Tab 6 holds waste and expenses; each log is pictured once its state view shows content,
    // followed by a short wait for the layout.
    screen->panel()->tabBar()->setCurrentIndex(6);
    auto* waste = qobject_cast<RsWasteExpensesTab*>(screen->panel()->currentPage());
    ASSERT_NE(waste, nullptr);
    ASSERT_TRUE(waitUntil([&] { return waste->wasteSection()->logState()->state() == StateView::State::Content; }));
    QTest::qWait(50);
    expectRsFits(window, u"restaurant-waste"_qs);
    pictureRsPageEnd(window, u"restaurant-waste-end"_qs);
    waste->sectionChoice()->button(1)->click();
    ASSERT_TRUE(waitUntil([&] { return waste->expensesSection()->logState()->state() == StateView::State::Content; }));
    QTest::qWait(50);
    expectRsFits(window, u"restaurant-expenses"_qs);
    pictureRsPageEnd(window, u"restaurant-expenses-end"_qs);
}

TEST_F(RsPicturesTest, PurchasesInventoryAndRecipesFitFrom420To1280Wide)
{
    signIn(test, u"admin"_qs);
    QWidget& window = test.app->window();
    RsMaterialInput oil;
    oil.name = u"زيت طبخ نباتي عالي الجودة"_qs;
    oil.baseUnit = u"ml"_qs;
    oil.packageQuantity = 18000;
    oil.packagePrice = 45250;
    // The purchase of 2 packages stocks oil in ml.
    oil.minimumStock = 20000;
    const QString oilId = await(restaurant().saveMaterial(oil, std::nullopt));
    RsMaterialInput flour;
    flour.name = u"دقيق"_qs;
    flour.packagePrice = 1200;
    const QString flourId = await(restaurant().saveMaterial(flour, std::nullopt));
    const QString store = await(restaurant().defaultWarehouseId());
    await(restaurant().saveSupplier({std::nullopt, u"شركة الخرطوم للمواد الغذائية والتوريدات"_qs, {}, {}, {}, {}}));
    RsPurchaseInput purchase;
    purchase.warehouseId = store;
    purchase.invoiceNumber = u"INV-2026-000123"_qs;
    purchase.date = QDateTime::currentDateTime();
    purchase.lines = {{oilId, 2, u"package"_qs, 90500}, {flourId, 25, u"kg"_qs, 30000}};
    purchase.discount = 500;
    // One stored purchase gives the purchases list a row to picture.
    await(restaurant().createPurchase(purchase, std::nullopt));
    // The product is inserted straight into the database with the tenant's id, so the recipes tab
    // offers exactly one product.
    auto product = LocalProductsCompanion::insert(u"p1"_qs, u"فطيرة بالجبن والزعتر"_qs, 3500,
                                                  QDateTime::currentDateTimeUtc());
    product.beneficiaryId = restaurant().tenantId().value_or(QString());
    await(db().insert(product));

    RestaurantScreen* screen = openScreen();
    ASSERT_NE(screen->panel(), nullptr);
    // Tab 2 is purchases; the list is pictured once it shows the stored invoice.
    screen->panel()->tabBar()->setCurrentIndex(2);
    auto* purchases = qobject_cast<RsPurchasesTab*>(screen->panel()->currentPage());
    ASSERT_NE(purchases, nullptr);
    ASSERT_TRUE(waitUntil([&] { return purchases->model()->rowCount() == 1; }));
    expectRsFits(window, u"restaurant-purchases"_qs);
    purchases->newButton()->click();
    auto* invoice = openDialog<RsPurchaseDialog>();
    ASSERT_NE(invoice, nullptr);
    invoice->addLineButton()->click();
    RsPurchaseLineRow* line = invoice->lines().first();
    // The material box fills asynchronously; its two entries are the oil and the flour.
    ASSERT_TRUE(waitUntil([&] { return line->materialBox()->count() == 2; }));
    line->materialBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand for the line to react as if a user picked the material.
    Q_EMIT line->materialBox()->activated(1);
    line->quantityField()->setText(u"2"_qs);
    line->totalField()->setText(u"90500"_qs);
    expectRsFits(window, u"restaurant-purchase-dialog"_qs, invoice);
    invoice->reject();

    // Tab 3 is the inventory.
    screen->panel()->tabBar()->setCurrentIndex(3);
    auto* inventory = qobject_cast<RsInventoryTab*>(screen->panel()->currentPage());
    ASSERT_NE(inventory, nullptr);
    QTest::qWait(300); // the two lists arrive
    expectRsFits(window, u"restaurant-inventory"_qs);
    inventory->transferButton()->click();
    auto* transfer = openDialog<RsTransferDialog>();
    ASSERT_NE(transfer, nullptr);
    expectRsFits(window, u"restaurant-transfer-dialog"_qs, transfer);
    transfer->reject();
    // The adjust button is usable only after the inventory has loaded, so it is polled before it
    // is clicked.
    ASSERT_TRUE(waitUntil([&] { return inventory->adjustButton()->isEnabled(); }));
    inventory->adjustButton()->click();
    auto* adjust = openDialog<RsAdjustDialog>();
    ASSERT_NE(adjust, nullptr);
    expectRsFits(window, u"restaurant-adjust-dialog"_qs, adjust);
    adjust->reject();

    // Tab 4 is the recipes.
    screen->panel()->tabBar()->setCurrentIndex(4);
    auto* recipes = qobject_cast<RsRecipesTab*>(screen->panel()->currentPage());
    ASSERT_NE(recipes, nullptr);
    ASSERT_TRUE(waitUntil([&] { return recipes->productBox()->count() == 1; }));
    recipes->productBox()->setCurrentIndex(0);
    // Picking the product loads its recipe lines; one line is waited for.
    Q_EMIT recipes->productBox()->activated(0);
    ASSERT_TRUE(waitUntil([&] { return recipes->lines().size() == 1; }));
    RsRecipeLineRow* ingredient = recipes->lines().first();
    ASSERT_TRUE(waitUntil([&] { return ingredient->materialBox()->count() == 2; }));
    ingredient->materialBox()->setCurrentIndex(0);
    Q_EMIT ingredient->materialBox()->activated(0);
    ingredient->quantityField()->setText(u"120"_qs);
    // setText does not emit textEdited, so it is emitted to trigger the cost lookup a typed
    // quantity would.
    Q_EMIT ingredient->quantityField()->textEdited(u"120"_qs);
    QTest::qWait(200); // the cost arrives
    expectRsFits(window, u"restaurant-recipes"_qs);
}
