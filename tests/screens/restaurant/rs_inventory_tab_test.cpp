#include "screens/restaurant/common/rs_quantity_in_unit.h"
#include "screens/restaurant/common/rs_unit_box.h"
#include "screens/restaurant/inventory/rs_adjust_dialog.h"
#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/inventory/rs_transfer_dialog.h"
#include "screens/restaurant/rs_stock_tab_support.h"
#include "ui/app_colors.h"
#include "ui/choice_row.h"
#include "ui/number_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class RsInventoryTabTest : public RsStockTabFixture {
protected:
    RsInventoryTab* openInventory()
    {
        RsInventoryTab* tab = openTab<RsInventoryTab>(3);
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // The rows of the stock table by material name.
    static QHash<QString, int> rowsByName(QTableWidget* table)
    {
        QHash<QString, int> rows;
        for (int r = 0; table && r < table->rowCount(); ++r)
            rows.insert(table->item(r, 0)->text(), r);
        return rows;
    }

    static QColor colourOf(QTableWidget* table, int row, int column)
    {
        return table->item(row, column)->data(Qt::ForegroundRole).value<QColor>();
    }
};

// Quantities, costs, values, the short materials' sign, the total value and
// how "الناقص فقط" narrows both rows and total.
TEST_F(RsInventoryTabTest, StockShowsValuesShortSignsAndFiltersShortOnes)
{
    const QString store = await(restaurant().defaultWarehouseId());
    struct Stocked {
        QString name;
        QString unit;
        std::optional<double> packagePrice; // per 1000 base units
        double minimum;
        double reorder;
        double quantity;
        QStringList cells; // stock, minimum, unit cost, value
        bool low;
    };
    const std::vector<Stocked> stocked{
        {u"أرز"_qs, u"g"_qs, 1000.0, 500, 0, 500, {ltr(u"500 g"_qs), ltr(u"500 g"_qs), u"1.0000"_qs, u"500.00"_qs}, true},
        {u"بصل"_qs, u"g"_qs, 1000.0, 0, 200, 200, {ltr(u"200 g"_qs), ltr(u"0 g"_qs), u"1.0000"_qs, u"200.00"_qs}, true},
        {u"زيت"_qs, u"ml"_qs, 2000.0, 100, 0, 1500,
         {ltr(u"1.5 L"_qs), ltr(u"100 ml"_qs), u"2.0000"_qs, u"3,000.00"_qs}, false},
        {u"ملح"_qs, u"g"_qs, std::nullopt, 0, 0, 300, {ltr(u"300 g"_qs), ltr(u"0 g"_qs), u"غير معروفة"_qs, u"—"_qs}, false},
        {u"ثوم"_qs, u"g"_qs, 1000.0, 0, 0, -50, {ltr(u"-50 g"_qs), ltr(u"0 g"_qs), u"1.0000"_qs, u"-50.00"_qs}, true},
    };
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
        EXPECT_EQ(texts(table)[size_t(r)].mid(1, 4), s.cells);
        EXPECT_EQ(table->cellWidget(r, 5) != nullptr, s.low) << "the warning sign";
    }
    EXPECT_EQ(colourOf(table, rows.value(u"ثوم"_qs), 1), QColor::fromRgba(AppColors::error)) << "negative stock in red";
    EXPECT_EQ(colourOf(table, rows.value(u"ملح"_qs), 3), QColor::fromRgba(AppColors::warning));
    EXPECT_EQ(tab->stockTable()->footer()->text(), u"قيمة المخزون (متوسط مرجّح): 3,650.00"_qs)
        << "rows without a cost add nothing, negative stock lowers the total";

    tab->lowOnlyChip()->click();
    table = shownTable(tab->stockTable());
    ASSERT_NE(table, nullptr);
    const QHash<QString, int> shortOnes = rowsByName(table);
    EXPECT_EQ(QSet<QString>(shortOnes.keyBegin(), shortOnes.keyEnd()),
              (QSet<QString>{u"أرز"_qs, u"بصل"_qs, u"ثوم"_qs}));
    EXPECT_EQ(tab->stockTable()->footer()->text(), u"قيمة المخزون (متوسط مرجّح): 650.00"_qs);

    await(restaurant().setCostingMethod(RestaurantService::costingFifo));
    tab->refreshButton()->click();
    EXPECT_EQ(tab->stockTable()->stateView()->state(), StateView::State::Loading) << "a refresh drops the rows";
    ASSERT_NE(shownTable(tab->stockTable()), nullptr);
    EXPECT_TRUE(tab->stockTable()->footer()->text().startsWith(u"قيمة المخزون (FIFO): "_qs));
}

// The ledger: labels, signs, costs, notes, unknown materials, the warehouse
// filter and the line that says older movements are left out.
TEST_F(RsInventoryTabTest, LedgerLabelsMovementsAndFollowsTheWarehouse)
{
    const QString store = await(restaurant().defaultWarehouseId());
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
    const std::vector<QStringList> expected{
        {ltr(u"2026-03-01 09:32"_qs), u"؟"_qs, u"SOMETHING_NEW"_qs, ltr(u"1.5 kg"_qs), u"—"_qs, u"-"_qs},
        {ltr(u"2026-03-01 09:31"_qs), u"دقيق"_qs, u"تحويل وارد"_qs, ltr(u"2 kg"_qs), u"2,000.00"_qs, u"-"_qs},
        {ltr(u"2026-03-01 09:30"_qs), u"دقيق"_qs, u"تحويل صادر"_qs, ltr(u"-2 kg"_qs), u"2,000.00"_qs, u"-"_qs},
    };
    EXPECT_EQ(texts(table), expected);
    EXPECT_EQ(colourOf(table, 1, 3), QColor::fromRgba(AppColors::success));
    EXPECT_EQ(colourOf(table, 2, 3), QColor::fromRgba(AppColors::error));
    EXPECT_TRUE(tab->ledgerTable()->footer()->isHidden());

    ASSERT_TRUE(pick(tab->warehouseFilter(), kitchen));
    table = shownTable(tab->ledgerTable());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 2)->text(), u"تحويل وارد"_qs);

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
    const QString flour = addMaterial(u"دقيق"_qs, u"g"_qs);
    const QString milk = addMaterial(u"حليب"_qs, u"ml"_qs);
    const QString eggs = addMaterial(u"بيض"_qs, u"piece"_qs);
    RsInventoryTab* tab = openInventory();
    ASSERT_NE(tab, nullptr);
    tab->transferButton()->click();
    auto* dialog = openDialog<RsTransferDialog>();
    ASSERT_NE(dialog, nullptr);
    RsUnitBox* unit = dialog->quantity()->unitBox();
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
            Q_EMIT unit->activated(index);
        }
        dialog->quantity()->quantityField()->setText(step.typed);
        EXPECT_EQ(unit->unit(), step.unit);
        EXPECT_DOUBLE_EQ(dialog->request().quantity, step.base);
    }
    QStringList offered;
    for (int i = 0; i < unit->count(); ++i)
        offered << unit->itemData(i).toString();
    EXPECT_EQ(offered, (QStringList{u"g"_qs, u"kg"_qs}));
    dialog->reject();
}

} // namespace
