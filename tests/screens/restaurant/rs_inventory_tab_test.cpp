/*
 * Tests the inventory tab: its stock table, its ledger table, and the transfer and adjustment
 * dialogs it opens. Each test seeds materials, warehouses and movements through the fixture's
 * helpers. It then opens the tab and reads the shown tables cell by cell, including texts,
 * foreground colours, warning widgets and footers. Filters, the refresh button and successful
 * dialogs reload the lists, so tests fetch the shown table again after each of these rather than
 * reuse an earlier pointer. Layout tests resize the shown main window and poll until every checked
 * cell or header lies inside its viewport.
 */
#include "screens/restaurant/common/rs_quantity_in_unit.h"
#include "screens/restaurant/common/rs_unit_box.h"
#include "screens/restaurant/inventory/rs_adjust_dialog.h"
#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/inventory/rs_transfer_dialog.h"
#include "screens/restaurant/rs_stock_tab_support.h"
#include "support/screenshots.h"
#include "support/scrolling_panes.h"
#include "ui/app_colors.h"
#include "ui/choice_row.h"
#include "ui/number_field.h"
#include "ui/panes.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// Builds on the stock-tab fixture, which supplies the seeding helpers and the table readers used
// below.
class RsInventoryTabTest : public RsStockTabFixture {
protected:
    // Opens the tab at index 3. A failed open records a failure but still returns null, so every
    // caller asserts on the result before using it.
    RsInventoryTab* openInventory()
    {
        RsInventoryTab* tab = openTab<RsInventoryTab>(3);
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // The rows of the stock table by material name.
    static QHash<QString, int> rowsByName(QTableWidget* table)
    {
        // Keys each row by its first column's text. A null table yields an empty hash, and if two
        // rows shared a name the later row would win, because QHash::insert replaces.
        QHash<QString, int> rows;
        for (int r = 0; table && r < table->rowCount(); ++r)
            rows.insert(table->item(r, 0)->text(), r);
        return rows;
    }

    static QColor colourOf(QTableWidget* table, int row, int column)
    {
        // Reads the colour stored in the item's foreground role; the cell must hold an item, as
        // every checked cell does here.
        return table->item(row, column)->data(Qt::ForegroundRole).value<QColor>();
    }
};

// Quantities, costs, values, the short materials' sign, the total value and
// how "الناقص فقط" narrows both rows and total.
TEST_F(RsInventoryTabTest, StockShowsValuesShortSignsAndFiltersShortOnes)
{
    const QString store = await(restaurant().defaultWarehouseId());
    // One expected row: how the material is created and stocked, the texts of columns 1 to 4, and
    // whether column 5 should hold the warning sign.
    struct Stocked {
        QString name;
        QString unit;
        std::optional<double> packagePrice; // per 1000 base units
        double minimum;
        double reorder;
        double quantity;
        QStringList cells; // stock, minimum, unit cost, value
        // Whether a warning widget is expected in column 5.
        bool low;
    };
    // Unit cost is the package price over 1000, and value is quantity times that cost. For
    // example, 2000 / 1000 = 2.0000 and 1500 × 2 = 3,000.00. A row at its minimum (500) or at its
    // reorder level (200) counts as short, while 1500 over a minimum of 100 does not. The row with
    // no price shows no cost and no value.
    const std::vector<Stocked> stocked{
        {u"أرز"_qs, u"g"_qs, 1000.0, 500, 0, 500,
         {ltr(u"500 g"_qs), ltr(u"500 g"_qs), ltr(u"1.0000"_qs), ltr(u"500.00"_qs)}, true},
        {u"بصل"_qs, u"g"_qs, 1000.0, 0, 200, 200,
         {ltr(u"200 g"_qs), ltr(u"0 g"_qs), ltr(u"1.0000"_qs), ltr(u"200.00"_qs)}, true},
        {u"زيت"_qs, u"ml"_qs, 2000.0, 100, 0, 1500,
         {ltr(u"1.5 L"_qs), ltr(u"100 ml"_qs), ltr(u"2.0000"_qs), ltr(u"3,000.00"_qs)}, false},
        {u"ملح"_qs, u"g"_qs, std::nullopt, 0, 0, 300,
         {ltr(u"300 g"_qs), ltr(u"0 g"_qs), u"غير معروفة"_qs, ltr(u"—"_qs)}, false},
        // A minus stays in front of its number in the right-to-left row.
        {u"ثوم"_qs, u"g"_qs, 1000.0, 0, 0, -50,
         {ltr(u"-50 g"_qs), ltr(u"0 g"_qs), ltr(u"1.0000"_qs), ltr(u"-50.00"_qs)}, true},
    };
    // Each material gets one movement into the default warehouse, so its stock equals that
    // quantity, including the -50 one.
    for (const Stocked& s : stocked)
        move(addMaterial(s.name, s.unit, s.packagePrice, s.minimum, s.reorder), store, s.quantity);

    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    QTableWidget* table = shownTable(tab->stockTable());
    ASSERT_NE(table, nullptr);
    const QHash<QString, int> rows = rowsByName(table);
    ASSERT_EQ(rows.size(), 5);
    for (const Stocked& s : stocked) {
        SCOPED_TRACE(s.name.toStdString());
        const int r = rows.value(s.name);
        // mid(1, 4) keeps columns 1 to 4 (stock, minimum, unit cost, value) and skips the name.
        EXPECT_EQ(texts(table)[size_t(r)].mid(1, 4), s.cells);
        EXPECT_EQ(table->cellWidget(r, 5) != nullptr, s.low) << "the warning sign";
    }
    // Negative stock is red, and an unknown unit cost is in the warning colour.
    EXPECT_EQ(colourOf(table, rows.value(u"ثوم"_qs), 1), QColor::fromRgba(AppColors::error)) << "negative stock in red";
    EXPECT_EQ(colourOf(table, rows.value(u"ملح"_qs), 3), QColor::fromRgba(AppColors::warning));
    // The total is 500 + 200 + 3,000 - 50 = 3,650.00. The costless row adds nothing and the -50
    // row subtracts.
    EXPECT_EQ(tab->stockTable()->footer()->text(), u"قيمة المخزون (متوسط مرجّح): "_qs + ltr(u"3,650.00"_qs))
        << "rows without a cost add nothing, negative stock lowers the total";

    // The short-only chip keeps the three short rows, and the footer then sums only them: 500 +
    // 200 - 50 = 650.00.
    tab->lowOnlyChip()->click();
    table = shownTable(tab->stockTable());
    ASSERT_NE(table, nullptr);
    const QHash<QString, int> shortOnes = rowsByName(table);
    EXPECT_EQ(QSet<QString>(shortOnes.keyBegin(), shortOnes.keyEnd()),
              (QSet<QString>{u"أرز"_qs, u"بصل"_qs, u"ثوم"_qs}));
    EXPECT_EQ(tab->stockTable()->footer()->text(), u"قيمة المخزون (متوسط مرجّح): "_qs + ltr(u"650.00"_qs));

    // The costing method is changed in the service, then refreshed. The state is checked as
    // Loading right after the click, before the rows return, and the reloaded footer names FIFO.
    await(restaurant().setCostingMethod(RestaurantService::costingFifo));
    tab->refreshButton()->click();
    EXPECT_EQ(tab->stockTable()->stateView()->state(), StateView::State::Loading) << "a refresh drops the rows";
    ASSERT_NE(shownTable(tab->stockTable()), nullptr);
    EXPECT_TRUE(tab->stockTable()->footer()->text().startsWith(u"قيمة المخزون (FIFO): "_qs));
}

// A name of 300 letters gives way: the figures of its row stay in view at
// every width from 800, and the name reads whole in its tooltip.
TEST_F(RsInventoryTabTest, LongNameLeavesTheFiguresInView)
{
    const QString store = await(restaurant().defaultWarehouseId());
    // Twenty-five copies of the phrase, with the trailing space trimmed, make the long name.
    const QString longName = u"طماطم مجففة "_qs.repeated(25).trimmed();
    // A stock of -5 makes the row short, so the warning sign fills the last column and must stay
    // in view as well.
    move(addMaterial(longName, u"g"_qs, 1000.0), store, -5);
    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    QWidget& window = test.app->window();
    window.show();
    // The window is resized to each width in turn, and the table is looked up again at each.
    for (const int width : {800, 1280}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        QTableWidget* table = shownTable(tab->stockTable());
        ASSERT_NE(table, nullptr);
        // Every cell of the row, the short stock's sign last, in view.
        const auto allInView = [&] {
            for (int column = 0; column < table->columnCount(); ++column)
                if (!cellInView(table, table->model()->index(0, column)))
                    return false;
            return true;
        };
        // waitUntil polls, letting the layout settle after the resize before every cell of row 0
        // must lie inside the viewport.
        EXPECT_TRUE(waitUntil(allInView));
        // A header no longer than the viewport leaves no horizontal scrolling.
        EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << "nothing to scroll sideways for";
        // The name cell's tooltip carries the whole name.
        EXPECT_EQ(cellTip(table, table->model()->index(0, 0)), longName);
    }
}

// However long the stock, it scrolls within its own table under its header
// at every window from 420×600, and so does the ledger beside it, under
// it, or chosen in its place where the window is too short for the two:
// no table is laid out taller than the window and no scroll bar stands
// inside another.
TEST_F(RsInventoryTabTest, ALongStockScrollsWithinItsTableUnderItsHeader)
{
    // Two thousand materials make the stock table scroll at every tested size.
    constexpr int kMaterials = 2000;
    const QString tenant = restaurant().tenantId().value_or(QString());
    // The materials are inserted straight into the database in one transaction, each given the
    // service's tenant as its beneficiary, rather than saved one by one through the service.
    await(db().transaction([&tenant](db::Session& s) {
        const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
        for (int i = 0; i < kMaterials; ++i) {
            // Ids are zero-padded to four digits, so i = 7 gives m0007. This is the same form the
            // moves below use to find them.
            auto row = LocalRsMaterialsCompanion::insert(u"m%1"_qs.arg(i, 4, 10, QLatin1Char('0')),
                                                         u"مادة رقم %1"_qs.arg(i), then, then);
            row.beneficiaryId = tenant;
            s.insert(row);
        }
    }));
    const QString store = await(restaurant().defaultWarehouseId());
    // Only the first three receive stock (10, 11 and 12), yet all 2000 rows are expected, so
    // materials without stock are listed too.
    for (int i = 0; i < 3; ++i)
        move(u"m%1"_qs.arg(i, 4, 10, QLatin1Char('0')), store, 10 + i);
    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    QWidget& window = test.app->window();
    window.show();
    QTableWidget* stock = shownTable(tab->stockTable());
    QTableWidget* ledger = shownTable(tab->ledgerTable());
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(ledger, nullptr);
    ASSERT_EQ(stock->rowCount(), kMaterials);
    // The panes hold the stock and the ledger. When it cannot fit both, it shows one at a time
    // with a choice between them.
    auto* panes = tab->findChild<Panes*>();
    ASSERT_NE(panes, nullptr);
    // Checks one table at one size: its header wholly shown once layout settles, its height within
    // the window's, and no scroll bar nested inside another anywhere in the window.
    const auto expectInView = [&](const QTableWidget* table, const char* what, QSize size) {
        EXPECT_TRUE(waitUntil([&] { return shownWhole(table->horizontalHeader()); })) << what << "'s header is out of view";
        EXPECT_LE(table->height(), size.height()) << what;
        EXPECT_EQ(scrollBarsInsideOthers(&window), QStringList());
    };
    for (const QSize size : {QSize(420, 600), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        renderAt(window, size, u"restaurant-long-stock"_qs);
        expectInView(stock, "the stock", size);
        EXPECT_GT(stock->verticalScrollBar()->maximum(), 0) << "the stock scrolls within its table";
        // When only one pane shows, button 1 brings up the ledger for its check. Button 0 then
        // restores the stock, so the next size starts on the stock again.
        const bool oneAtATime = panes->isOneAtATime();
        if (oneAtATime) {
            panes->partChoice()->button(1)->click();
            renderAt(window, size, u"restaurant-long-stock-ledger"_qs);
        }
        expectInView(ledger, "the ledger", size);
        if (oneAtATime)
            panes->partChoice()->button(0)->click();
    }
}

// The ledger: labels, signs, costs, notes, unknown materials, the warehouse
// filter and the line that says older movements are left out.
TEST_F(RsInventoryTabTest, LedgerLabelsMovementsAndFollowsTheWarehouse)
{
    const QString store = await(restaurant().defaultWarehouseId());
    // A transfer out of the store and into the kitchen one minute apart, then a movement of an
    // unrecognised type with no cost, on a material switched off afterwards.
    const QString kitchen = addWarehouse(u"المطبخ"_qs);
    const QString flour = addMaterial(u"دقيق"_qs, u"g"_qs, 1000.0);
    const QString gone = addMaterial(u"قديم"_qs, u"ml"_qs);
    const QDateTime day = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
    move(flour, store, -2000, RsMovementType::transferOut, 1.0, day);
    move(flour, kitchen, 2000, RsMovementType::transferIn, 1.0, day.addSecs(60));
    move(gone, store, 1500, u"SOMETHING_NEW"_qs, std::nullopt, day.addSecs(120));
    await(restaurant().deactivateMaterial(gone));

    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    QTableWidget* table = shownTable(tab->ledgerTable());
    ASSERT_NE(table, nullptr);
    // Rows run newest first. The unrecognised type shows its raw code, and the switched-off
    // material shows a placeholder for its name. A missing cost shows a dash, and 2000 g at 1.0
    // costs 2,000.00 on both transfer rows.
    const std::vector<QStringList> expected{
        {ltr(u"2026-03-01 09:32"_qs), u"؟"_qs, ltr(u"SOMETHING_NEW"_qs), ltr(u"1.5 kg"_qs), ltr(u"—"_qs), ltr(u"-"_qs)},
        {ltr(u"2026-03-01 09:31"_qs), u"دقيق"_qs, u"تحويل وارد"_qs, ltr(u"2 kg"_qs), ltr(u"2,000.00"_qs), ltr(u"-"_qs)},
        {ltr(u"2026-03-01 09:30"_qs), u"دقيق"_qs, u"تحويل صادر"_qs, ltr(u"-2 kg"_qs), ltr(u"2,000.00"_qs), ltr(u"-"_qs)},
    };
    EXPECT_EQ(texts(table), expected);
    // Incoming quantities use the success colour and outgoing ones the error colour.
    EXPECT_EQ(colourOf(table, 1, 3), QColor::fromRgba(AppColors::success));
    EXPECT_EQ(colourOf(table, 2, 3), QColor::fromRgba(AppColors::error));
    // The footer stays hidden while the list is not capped.
    EXPECT_TRUE(tab->ledgerTable()->footer()->isHidden());

    // Filtering by the kitchen leaves only its incoming transfer.
    ASSERT_TRUE(pick(tab->warehouseFilter(), kitchen));
    table = shownTable(tab->ledgerTable());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 2)->text(), u"تحويل وارد"_qs);

    // A hundred more kitchen adjustments make 101 kitchen movements. After the refresh only 100
    // are listed, and the footer appears naming that cap.
    for (int i = 0; i < 100; ++i)
        move(flour, kitchen, 1, RsMovementType::adjustmentIn, std::nullopt, day.addDays(1).addSecs(i));
    tab->refreshButton()->click();
    table = shownTable(tab->ledgerTable());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 100);
    EXPECT_FALSE(tab->ledgerTable()->footer()->isHidden()) << "a capped list says so";
    EXPECT_TRUE(tab->ledgerTable()->footer()->text().contains(u"100"_qs));
}

// The entry unit follows the material: "kg" stays for grams, gives way to
// the first unit of another family, and the quantity reaches base units.
TEST_F(RsInventoryTabTest, EntryUnitFollowsTheMaterial)
{
    // One material for each unit family: grams, millilitres and pieces.
    const QString flour = addMaterial(u"دقيق"_qs, u"g"_qs);
    const QString milk = addMaterial(u"حليب"_qs, u"ml"_qs);
    const QString eggs = addMaterial(u"بيض"_qs, u"piece"_qs);
    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    tab->transferButton()->click();
    auto* dialog = openDialog<RsTransferDialog>();
    ASSERT_NE(dialog, nullptr);
    RsUnitBox* unit = dialog->quantity()->unitBox();
    // Before a material is chosen, the box offers all six units and starts on kg.
    EXPECT_EQ(unit->unit(), u"kg"_qs);
    EXPECT_EQ(unit->count(), 6) << "all six units while no material is chosen";

    // Steps in order: the material picked, the unit picked then (if any),
    // what is typed, and the unit and base quantity that result.
    struct Step {
        QString material;
        QString unitPicked;
        QString typed;
        QString unit;
        double base;
    };
    // Flour keeps kg, so typing 2 gives 2000. Milk has no kg, so the box falls to ml and 1.5 stays
    // 1.5. Picking L turns " 1.5 " into 1500, with the spaces ignored. A comma decimal and an
    // empty field both give 0.
    const Step steps[] = {
        {flour, {}, u"2"_qs, u"kg"_qs, 2000},        {flour, u"g"_qs, u"500"_qs, u"g"_qs, 500},
        {milk, {}, u"1.5"_qs, u"ml"_qs, 1.5},        {milk, u"L"_qs, u" 1.5 "_qs, u"L"_qs, 1500},
        {eggs, {}, u"12"_qs, u"piece"_qs, 12},       {flour, u"kg"_qs, u"1,5"_qs, u"kg"_qs, 0},
        {flour, {}, u""_qs, u"kg"_qs, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE((step.typed + u" "_qs + step.unit).toStdString());
        ASSERT_TRUE(pick(dialog->materialBox(), step.material));
        if (!step.unitPicked.isEmpty()) {
            const int index = unit->findData(step.unitPicked);
            ASSERT_GE(index, 0);
            unit->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt fires only for a user's choice, so
            // it is emitted here to stand for picking the unit by hand.
            Q_EMIT unit->activated(index);
        }
        dialog->quantity()->quantityField()->setText(step.typed);
        EXPECT_EQ(unit->unit(), step.unit);
        // request() is read with the quantity already in base units.
        EXPECT_DOUBLE_EQ(dialog->request().quantity, step.base);
    }
    // With flour still chosen, only its family's two units remain.
    QStringList offered;
    for (int i = 0; i < unit->count(); ++i)
        offered << unit->itemData(i).toString();
    EXPECT_EQ(offered, (QStringList{u"g"_qs, u"kg"_qs}));
    dialog->reject();
}

// Transfers and adjustments as typed in their dialogs: what reaches the
// ledger, the refusals shown in red, and both lists read afresh after a success.
TEST_F(RsInventoryTabTest, TransfersAndAdjustmentsReachTheLedger)
{
    const QString store = await(restaurant().defaultWarehouseId());
    const QString kitchen = addWarehouse(u"المطبخ"_qs);
    const QString flour = addMaterial(u"دقيق"_qs, u"g"_qs, 1000.0);
    move(flour, store, 5000);
    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(shownTable(tab->ledgerTable()), nullptr);

    struct Transfer {
        const char* name;
        QString from;
        QString to;
        QString quantity;
        QString outcome; // the snack's text
        bool red;
    };
    // Two refusals, then one success. The same warehouse on both sides is refused even with a
    // quantity given.
    const Transfer transfers[] = {
        {"the same warehouse on both sides", store, store, u"1"_qs, u"المخزن المصدر والوجهة متطابقان"_qs, true},
        {"no quantity", store, kitchen, u""_qs, u"كمية غير صالحة"_qs, true},
        {"2 kg of a gram material", store, kitchen, u"2"_qs, u"تم التحويل"_qs, false},
    };
    for (const Transfer& t : transfers) {
        SCOPED_TRACE(t.name);
        tab->transferButton()->click();
        auto* dialog = openDialog<RsTransferDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(pick(dialog->materialBox(), flour));
        ASSERT_TRUE(pick(dialog->fromBox(), t.from));
        ASSERT_TRUE(pick(dialog->toBox(), t.to));
        dialog->quantity()->quantityField()->setText(t.quantity);
        // While a dialog is open, the tab's transfer button stays disabled. Each pass waits for it
        // to come back before the next opens.
        EXPECT_FALSE(tab->transferButton()->isEnabled()) << "one operation at a time";
        dialog->transferButton()->click();
        // A refusal must show as a red snack; a success only needs its text shown.
        EXPECT_TRUE(t.red ? redSnack(t.outcome) : snackShows(test, t.outcome));
        EXPECT_TRUE(waitUntil([&] { return tab->transferButton()->isEnabled(); }));
    }
    QTableWidget* ledger = shownTable(tab->ledgerTable());
    ASSERT_NE(ledger, nullptr);
    const std::vector<QStringList> rows = texts(ledger);
    // The first stocking plus the transfer's out and in make three rows. The two transfer rows are
    // compared as sets, so their order between themselves is not checked.
    ASSERT_EQ(rows.size(), 3u) << "the transfer's two movements above the first one";
    EXPECT_EQ((QSet<QString>{rows[0][2], rows[1][2]}), (QSet<QString>{u"تحويل صادر"_qs, u"تحويل وارد"_qs}));
    EXPECT_EQ((QSet<QString>{rows[0][3], rows[1][3]}), (QSet<QString>{ltr(u"2 kg"_qs), ltr(u"-2 kg"_qs)}));

    struct Adjustment {
        const char* name;
        bool decrease;
        QString quantity;
        QString reason;
        QString outcome;
        bool red;
    };
    // A blank reason is reported even with the quantity also empty. The success takes 0.5 in the
    // default kg unit, which is 500 g out.
    const Adjustment adjustments[] = {
        {"a reason of blanks", false, u""_qs, u"   "_qs, u"سبب التعديل مطلوب"_qs, true},
        {"no quantity", false, u""_qs, u"تلف"_qs, u"كمية غير صالحة"_qs, true},
        {"500 g out, no warehouse chosen", true, u"0.5"_qs, u"تلف"_qs, u"تم تسجيل التعديل"_qs, false},
    };
    for (const Adjustment& a : adjustments) {
        SCOPED_TRACE(a.name);
        tab->adjustButton()->click();
        auto* dialog = openDialog<RsAdjustDialog>();
        ASSERT_NE(dialog, nullptr);
        // The ledger's filter is on all warehouses, so the adjust dialog opens with no warehouse
        // chosen.
        EXPECT_EQ(dialog->warehouseBox()->chosenId(), std::nullopt) << "the filter is on all warehouses";
        ASSERT_TRUE(pick(dialog->materialBox(), flour));
        // Button 1 of the direction choice selects a decrease.
        if (a.decrease)
            dialog->directionChoice()->button(1)->click();
        dialog->quantity()->quantityField()->setText(a.quantity);
        dialog->reasonField()->setText(a.reason);
        dialog->applyButton()->click();
        EXPECT_TRUE(a.red ? redSnack(a.outcome) : snackShows(test, a.outcome));
        EXPECT_TRUE(waitUntil([&] { return tab->adjustButton()->isEnabled(); }));
    }
    QTableWidget* stock = shownTable(tab->stockTable());
    ASSERT_NE(stock, nullptr);
    // Stock sums the material over both warehouses. 5000 g less the 500 g adjustment gives 4.5 kg,
    // because the 2 kg transfer only moved stock between them.
    EXPECT_EQ(texts(stock).at(0).at(1), ltr(u"4.5 kg"_qs)) << "5 kg less 500 g: the transfer moved, not removed";
    std::vector<LocalRsMovement> written = storedMovements();
    const auto adjustment = std::find_if(written.begin(), written.end(), [](const LocalRsMovement& m) {
        return m.movementType == RsMovementType::adjustmentOut;
    });
    ASSERT_NE(adjustment, written.end());
    // With no warehouse chosen, the decrease lands on the default warehouse. It is stored as a
    // negative quantity, with the reason as its notes.
    EXPECT_EQ(adjustment->warehouseId, store) << "the default warehouse";
    EXPECT_DOUBLE_EQ(adjustment->quantity, -500.0);
    EXPECT_EQ(adjustment->notes, u"تلف"_qs);

    // A dialog missing a warehouse does nothing and says nothing.
    snackBar().showMessage(u"علامة"_qs, SnackBarHost::Kind::Success, 60000);
    // The marker message shown just before, held for 60 seconds, reveals whether the next attempt
    // posts a message of its own. No destination is picked, so no movement is written and the
    // marker stays.
    tab->transferButton()->click();
    auto* dialog = openDialog<RsTransferDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pick(dialog->materialBox(), flour));
    ASSERT_TRUE(pick(dialog->fromBox(), store));
    dialog->quantity()->quantityField()->setText(u"1"_qs);
    dialog->transferButton()->click();
    EXPECT_TRUE(waitUntil([&] { return tab->transferButton()->isEnabled(); }));
    EXPECT_EQ(storedMovements().size(), written.size());
    EXPECT_EQ(snackBar().currentText(), u"علامة"_qs);
}

} // namespace
