#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/count/rs_count_sheet_model.h"
#include "screens/restaurant/count/rs_count_sheet_view.h"
#include "screens/restaurant/count/rs_count_tab.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_sales_sync.h"
#include "support/right_to_left_line.h"
#include "ui/app_colors.h"
#include "ui/date_dialog.h"
#include "ui/date_field.h"
#include "ui/form_row.h"
#include "ui/number_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class RsCountTabTest : public RestaurantFixture {
protected:
    void SetUp() override
    {
        signIn(test, u"admin"_qs);
        m_main = await(restaurant().defaultWarehouseId());
        await(restaurant().addWarehouse(u"المطبخ"_qs));
        for (const LocalRsWarehouse& w : await(db().get(db::select(db().localRsWarehouses())))) {
            if (w.name == u"المطبخ")
                m_kitchen = w.id;
        }
        m_flour = material(u"دقيق"_qs, u"g"_qs);
        m_sugar = material(u"سكر"_qs, u"g"_qs);
        m_oil = material(u"زيت"_qs, u"ml"_qs);
    }

    QString material(const QString& name, const QString& baseUnit)
    {
        RsMaterialInput input;
        input.name = name;
        input.baseUnit = baseUnit;
        input.packagePrice = 10;
        return await(restaurant().saveMaterial(input, std::nullopt));
    }

    // Stock put in a warehouse on a day, as an earlier adjustment would.
    void putStock(const QString& materialId, const QString& warehouseId, double quantity, const QDateTime& when)
    {
        await(db().run([&](db::Session& s) {
            RsMovement movement;
            movement.materialId = materialId;
            movement.referenceType = RsReferenceType::adjustment;
            movement.movementType = RsMovementType::adjustmentIn;
            movement.warehouseId = warehouseId;
            movement.quantity = quantity;
            movement.date = when;
            stock::writeMovement(s, StockJob{db(), StockScope::of(kTenant), newUuid, when}, movement);
        }));
    }

    RsCountTab* openCountTab()
    {
        RestaurantScreen* screen = openScreen();
        if (!screen || !screen->panel())
            return nullptr;
        screen->panel()->tabBar()->setCurrentIndex(5);
        return qobject_cast<RsCountTab*>(screen->panel()->currentPage());
    }

    // Loads the sheet and waits for its lines (as many as there are materials).
    static bool loadSheet(RsCountTab* tab, int lines = 3)
    {
        tab->loadButton()->click();
        return waitUntil([&] { return tab->sheet()->rowCount() == lines && tab->loadButton()->isEnabled(); });
    }

    // The sheet's row of the material, -1 when it has none.
    static int line(RsCountTab* tab, const QString& name)
    {
        for (int row = 0; row < tab->sheet()->rowCount(); ++row)
            if (tab->sheet()->material(row).name == name)
                return row;
        return -1;
    }

    static QModelIndex cell(RsCountTab* tab, const QString& name, RsCountSheetModel::Column column)
    {
        return tab->sheet()->index(line(tab, name), column);
    }

    static void type(RsCountTab* tab, const QString& name, const QString& text)
    {
        tab->sheet()->setData(cell(tab, name, RsCountSheetModel::Actual), text);
    }

    static QString difference(RsCountTab* tab, const QString& name)
    {
        return cell(tab, name, RsCountSheetModel::Difference).data().toString();
    }

    static void chooseWarehouse(RsCountTab* tab, const QString& id)
    {
        QComboBox* box = tab->warehouseChooser()->comboBox();
        Q_EMIT box->activated(box->findData(id));
    }

    static void pickDate(RsCountTab* tab, const QDate& day)
    {
        tab->dateButton()->click();
        auto* dialog = openDialog<DateDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->dayField()->setDate(day);
        dialog->confirmButton()->click();
        ASSERT_TRUE(waitUntil([&] { return tab->chosenDate().date() == day; }));
    }

    std::vector<LocalRsMovement> countMovements()
    {
        auto& m = db().localRsMovements();
        return await(db().get(db::select(m).where(m.movementType.equals(RsMovementType::countAdjustment))));
    }

    std::vector<LocalRsCount> counts() { return await(db().get(db::select(db().localRsCounts()))); }

    QString m_main, m_kitchen, m_flour, m_sugar, m_oil;
};

QString ltrText(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

// The sheet loaded from the keyboard: its button is off while it loads and
// keeps the keys, so the next Space presses nothing (not the top bar's
// shift button, whose dialog it would open), and they are still there
// once it is loaded.
TEST_F(RsCountTabTest, TheKeysStayOnTheLoadButtonWhileTheSheetLoads)
{
    activeWindow();
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->loadButton()->isVisible(); }));
    tab->loadButton()->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space);
    EXPECT_FALSE(tab->loadButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), tab->loadButton());
    pressKey(Qt::Key_Space);
    EXPECT_EQ(dialogOpen(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->sheet()->rowCount() == 3 && tab->loadButton()->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), tab->loadButton());
}

// On every screen each row shows its material beside its "الفعلي" field;
// Tab goes from the page into the first field and on, field after field,
// and out after the last; a screen reader finds each field under its
// material's name and opens it with its press action.
TEST_F(RsCountTabTest, EveryRowsFieldIsInViewReachedByTabAndNamed)
{
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    QWidget& window = test.app->window();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(loadSheet(tab));
    RsCountSheetView* view = tab->sheetView();
    RsCountSheetModel* sheet = tab->sheet();
    for (const int width : {420, 800, 1280}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        const auto rowsInView = [&] {
            for (int row = 0; row < sheet->rowCount(); ++row)
                for (const int column : {RsCountSheetModel::Material, RsCountSheetModel::Actual, RsCountSheetModel::Unit})
                    if (!cellInView(view, sheet->index(row, column)))
                        return false;
            return true;
        };
        EXPECT_TRUE(waitUntil(rowsInView)) << "each material beside its field, without scrolling sideways";
        const int header = view->horizontalHeader()->sectionViewportPosition(RsCountSheetModel::Actual);
        EXPECT_TRUE(header >= 0 && header + view->columnWidth(RsCountSheetModel::Actual) <= view->viewport()->width())
            << "the column's label in view";
    }

    // From the load button, Tab reaches the first field; typing counts.
    tab->loadButton()->setFocus(Qt::OtherFocusReason);
    const auto focusedField = [] { return qobject_cast<NumberField*>(QApplication::focusWidget()); };
    for (int presses = 0; presses < 6 && !focusedField(); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(focusedField(), nullptr);
    EXPECT_EQ(focusedField()->accessibleName(), RsCountSheetModel::actualFieldName(sheet->material(0).name));
    QTest::keyClicks(focusedField(), u"2"_qs);
    EXPECT_TRUE(sheet->counted(0).has_value());
    for (int row = 1; row < sheet->rowCount(); ++row) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the row before's unit
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(),
                  RsCountSheetModel::unitFieldName(sheet->material(row - 1).name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(focusedField(), nullptr) << row;
        EXPECT_EQ(focusedField()->accessibleName(), RsCountSheetModel::actualFieldName(sheet->material(row).name));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view)
        << "out of the sheet after its last field";

    // A reader's view of the rows: each field named with its material, and
    // pressing it opens the field to type in.
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(view)->tableInterface();
    ASSERT_NE(table, nullptr);
    for (int row = 0; row < sheet->rowCount(); ++row) {
        QAccessibleInterface* field = table->cellAt(row, RsCountSheetModel::Actual);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(QAccessible::Name), RsCountSheetModel::actualFieldName(sheet->material(row).name));
    }
    QAccessibleInterface* last = table->cellAt(sheet->rowCount() - 1, RsCountSheetModel::Actual);
    ASSERT_NE(last->actionInterface(), nullptr);
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(last->childCount(), 1) << "the open field, under its cell";
    EXPECT_EQ(last->child(0)->role(), QAccessible::EditableText);
    EXPECT_EQ(last->child(0)->text(QAccessible::Name),
              RsCountSheetModel::actualFieldName(sheet->material(sheet->rowCount() - 1).name));
}

// Loaded without a chosen warehouse, the sheet is the default warehouse's,
// which the chooser then shows; two quantities typed in kilograms post
// corrections of found − expected in grams, a text that is no number is not
// counted, and a fresh sheet follows.
TEST_F(RsCountTabTest, ApprovedCountPostsDifferencesInBaseUnits)
{
    const QDateTime yesterday = test.clock->now().addDays(-1);
    putStock(m_flour, m_main, 2500, yesterday);
    putStock(m_oil, m_main, 3000, yesterday);
    putStock(m_sugar, m_kitchen, 900, yesterday);
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->approveButton()->isEnabled());
    EXPECT_TRUE(tab->emptyLabel()->isVisibleTo(tab));
    EXPECT_EQ(tab->emptyLabel()->text(), u"اختر المخزن والتاريخ ثم حمّل ورقة الجرد");

    ASSERT_TRUE(loadSheet(tab));
    EXPECT_EQ(tab->warehouseChooser()->comboBox()->currentData().toString(), m_main);
    EXPECT_TRUE(tab->approveButton()->isEnabled());
    EXPECT_FALSE(tab->emptyLabel()->isVisibleTo(tab));
    EXPECT_TRUE(tab->noteLabel()->isVisibleTo(tab));
    QStringList names;
    for (int row = 0; row < tab->sheet()->rowCount(); ++row)
        names << tab->sheet()->material(row).name;
    EXPECT_EQ(names, (QStringList{u"دقيق"_qs, u"زيت"_qs, u"سكر"_qs}));
    const QString flour = u"دقيق"_qs, sugar = u"سكر"_qs, oil = u"زيت"_qs;
    EXPECT_EQ(tab->sheet()->theoreticalQty(line(tab, sugar)), 0.0) << "the kitchen's sugar is not the main warehouse's";
    EXPECT_EQ(cell(tab, flour, RsCountSheetModel::Unit).data().toString(), u"kg");
    EXPECT_EQ(cell(tab, oil, RsCountSheetModel::Unit).data().toString(), u"L");
    EXPECT_FALSE(tab->sheet()->setData(cell(tab, oil, RsCountSheetModel::Unit), u"kg"_qs)) << "not of its family";

    // Typed in the table's own field, the difference follows every keystroke.
    tab->sheetView()->edit(cell(tab, flour, RsCountSheetModel::Actual));
    auto* field = tab->sheetView()->findChild<NumberField*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, u"2.4"_qs);
    EXPECT_EQ(difference(tab, flour), ltrText(u"-100 g"_qs));
    tab->sheetView()->setCurrentIndex({});

    // The difference as typed: less found in red, as expected muted, more in amber.
    const struct {
        const char* typed;
        const char* unit;
        const char* shown;
        QRgb colour;
    } differences[] = {
        {"2", "kg", "-500 g", AppColors::error},
        {"2.5", "kg", "+0 g", AppColors::mutedText},
        {"2600", "g", "+100 g", AppColors::warning},
        {"٣", "kg", "+500 g", AppColors::warning},
        {"كثير", "kg", "", 0},
        {"", "kg", "", 0},
    };
    for (const auto& d : differences) {
        SCOPED_TRACE(d.typed);
        tab->sheet()->setData(cell(tab, flour, RsCountSheetModel::Unit), QString::fromLatin1(d.unit));
        type(tab, flour, QString::fromUtf8(d.typed));
        const QString shown = QString::fromUtf8(d.shown);
        EXPECT_EQ(difference(tab, flour), shown.isEmpty() ? QString() : ltrText(shown));
        if (d.colour) {
            EXPECT_EQ(cell(tab, flour, RsCountSheetModel::Difference).data(Qt::ForegroundRole).value<QColor>(),
                      QColor::fromRgba(d.colour));
        }
    }

    tab->sheet()->setData(cell(tab, flour, RsCountSheetModel::Unit), u"kg"_qs);
    type(tab, flour, u"2"_qs);
    type(tab, sugar, u"1.25"_qs);
    type(tab, oil, u"3,5"_qs);
    tab->approveButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم اعتماد الجرد وتسجيل تسويات المخزون"_qs));
    std::map<QString, double> posted;
    for (const LocalRsMovement& m : countMovements()) {
        posted[m.materialId] = m.quantity;
        EXPECT_EQ(m.warehouseId, m_main);
    }
    EXPECT_EQ(posted, (std::map<QString, double>{{m_flour, -500.0}, {m_sugar, 1250.0}}));
    ASSERT_EQ(counts().size(), 1u);
    // (Stored to the second.)
    EXPECT_EQ(counts().front().countDate.toSecsSinceEpoch(), test.clock->now().toSecsSinceEpoch())
        << "today is counted at the present moment";

    // A fresh sheet, empty, with the new expected quantities.
    ASSERT_TRUE(waitUntil([&] {
        const int row = line(tab, flour);
        return row >= 0 && tab->sheet()->theoreticalQty(row) == 2000.0 && tab->loadButton()->isEnabled();
    }));
    EXPECT_EQ(cell(tab, flour, RsCountSheetModel::Actual).data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(tab->sheet()->theoreticalQty(line(tab, sugar)), 1250.0);
}

// A sheet belongs to the warehouse and day it was loaded for: choosing
// another takes it away with what was typed, a sheet that arrives after the
// choice changed is dropped, and a past day is counted at its last moment.
TEST_F(RsCountTabTest, ChangedChoiceClearsTheSheet)
{
    const QDate today = test.clock->now().date();
    putStock(m_flour, m_kitchen, 1000, QDateTime(today.addDays(-3), QTime(10, 0)));
    putStock(m_flour, m_kitchen, 400, QDateTime(today, QTime(0, 0, 1)));
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(loadSheet(tab));
    type(tab, u"دقيق"_qs, u"1"_qs);

    chooseWarehouse(tab, m_kitchen);
    EXPECT_EQ(tab->sheet()->rowCount(), 0);
    EXPECT_TRUE(tab->emptyLabel()->isVisibleTo(tab));
    EXPECT_FALSE(tab->approveButton()->isEnabled());
    QTest::qWait(20);
    EXPECT_EQ(tab->sheet()->rowCount(), 0) << "no reload by itself";

    // The sheet asked for the kitchen arrives after the main warehouse was chosen.
    tab->loadButton()->click();
    chooseWarehouse(tab, m_main);
    ASSERT_TRUE(waitUntil([&] { return tab->loadButton()->isEnabled(); }));
    QTest::qWait(20);
    EXPECT_EQ(tab->sheet()->rowCount(), 0);
    EXPECT_FALSE(tab->progressBar()->isVisibleTo(tab));

    chooseWarehouse(tab, m_kitchen);
    ASSERT_TRUE(loadSheet(tab));
    EXPECT_EQ(tab->sheet()->theoreticalQty(line(tab, u"دقيق"_qs)), 1400.0);
    pickDate(tab, today.addDays(-1));
    EXPECT_EQ(tab->sheet()->rowCount(), 0);
    ASSERT_TRUE(loadSheet(tab));
    EXPECT_EQ(tab->sheet()->theoreticalQty(line(tab, u"دقيق"_qs)), 1000.0) << "the stock at the end of that day";

    type(tab, u"دقيق"_qs, u"0.9"_qs);
    tab->approveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return countMovements().size() == 1; }));
    const LocalRsMovement posted = countMovements().front();
    EXPECT_EQ(posted.warehouseId, m_kitchen);
    EXPECT_EQ(posted.quantity, -100.0);
    const QDateTime endOfYesterday(today.addDays(-1), QTime(23, 59, 59, 999));
    EXPECT_EQ(posted.movementDate.toSecsSinceEpoch(), endOfYesterday.toSecsSinceEpoch());
    EXPECT_EQ(counts().front().countDate.toSecsSinceEpoch(), endOfYesterday.toSecsSinceEpoch());
}

// Nothing is posted while nothing is counted or a quantity cannot be; a
// double click posts once; a failed load or approval says why, leaves no
// ring and keeps what was typed.
TEST_F(RsCountTabTest, RefusalsAndFailures)
{
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(loadSheet(tab));
    tab->approveButton()->click();
    EXPECT_TRUE(redSnack(u"أدخل كمية فعلية لمادة واحدة على الأقل"_qs));

    const QString flour = u"دقيق"_qs;
    type(tab, u"زيت"_qs, u"1"_qs);
    for (const char* typed : {"-1", "1e306"}) {
        SCOPED_TRACE(typed);
        snackBar().showMessage(u"-"_qs, SnackBarHost::Kind::Success);
        type(tab, flour, QString::fromLatin1(typed));
        EXPECT_EQ(difference(tab, flour), u"كمية غير صالحة");
        tab->approveButton()->click();
        EXPECT_TRUE(redSnack(u"كمية غير صالحة: دقيق"_qs));
    }
    QTest::qWait(20);
    EXPECT_TRUE(counts().empty());

    type(tab, flour, u"2"_qs);
    EXPECT_EQ(difference(tab, flour), ltrText(u"+2 kg"_qs));
    tab->approveButton()->click();
    tab->approveButton()->click();
    EXPECT_FALSE(tab->loadButton()->isEnabled());
    ASSERT_TRUE(snackShows(test, u"تم اعتماد الجرد وتسجيل تسويات المخزون"_qs));
    ASSERT_TRUE(waitUntil([&] { return tab->loadButton()->isEnabled(); }));
    EXPECT_EQ(counts().size(), 1u);

    type(tab, flour, u"3"_qs);
    dropTable(u"local_rs_counts"_qs);
    tab->approveButton()->click();
    EXPECT_TRUE(redSnack(u"تعذر إكمال العملية"_qs));
    ASSERT_TRUE(waitUntil([&] { return tab->approveButton()->isEnabled(); }));
    EXPECT_EQ(cell(tab, flour, RsCountSheetModel::Actual).data(Qt::EditRole).toString(), u"3");

    dropTable(u"local_rs_movements"_qs);
    tab->loadButton()->click();
    EXPECT_TRUE(tab->progressBar()->isVisibleTo(tab));
    EXPECT_TRUE(redSnack(u"تعذر إكمال العملية"_qs));
    ASSERT_TRUE(waitUntil([&] { return tab->loadButton()->isEnabled(); }));
    EXPECT_FALSE(tab->progressBar()->isVisibleTo(tab));
    EXPECT_EQ(tab->sheet()->rowCount(), 3) << "the sheet shown stays";
}


// A dish's first recipe books its earlier sales in the background: loading
// the sheet, and approving a count, wait for them, saying how many sale lines
// are left; leaving the wait loads nothing, approves nothing and is no error.
TEST_F(RsCountTabTest, AWaitForEarlierSalesSaysWhatIsLeftAndCanBeLeft)
{
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(loadSheet(tab));
    RsSalesSync::of(providers().database.read())->setStepLimits({.lines = 10, .time = std::chrono::hours(1), .pause = {}});
    // Earlier sales of a dish without a recipe yet, then of a second one.
    const auto earlierSales = [&](const QString& dish) {
        await(db().transaction([dish](db::Session& s) {
            auto event = LocalSaleEventsCompanion::insert(dish + u"-sale"_qs, u"pos-1"_qs, 1, dish, u"shift-1"_qs,
                                                          u"e1"_qs, 1.0, u"cash"_qs, QDateTime::currentDateTime().addDays(-1));
            event.beneficiaryId = kTenant;
            s.insert(event);
            for (int n = 0; n < 300; ++n)
                s.insert(LocalSaleItemsCompanion::insert(dish + QString::number(n), dish + u"-sale"_qs, dish, 1, 1, 1));
        }));
        await(restaurant().syncSales()); // looked at: no recipe yet
        await(restaurant().saveRecipe({{m_flour, 1, u"g"_qs, 0}}, dish, dish, std::nullopt, 1)); // reaches back
    };

    earlierSales(u"dish-1"_qs);
    tab->loadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->leaveWaitButton()->isVisibleTo(tab); }));
    EXPECT_TRUE(tab->bookingLeftLabel()->text().contains(u"بقي"_qs)) << tab->bookingLeftLabel()->text().toStdString();
    tab->leaveWaitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->loadButton()->isEnabled(); }));
    EXPECT_FALSE(tab->leaveWaitButton()->isVisibleTo(tab));
    EXPECT_NE(snackBar().currentKind(), SnackBarHost::Kind::Error) << "leaving is no failure";
    EXPECT_EQ(tab->sheet()->rowCount(), 3) << "the sheet shown stays";

    await(restaurant().syncSales());
    earlierSales(u"dish-2"_qs);
    type(tab, u"دقيق"_qs, u"2"_qs);
    tab->approveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->leaveWaitButton()->isVisibleTo(tab); }));
    tab->leaveWaitButton()->click();
    EXPECT_TRUE(snackShows(test, u"لم يُعتمد الجرد: تُرك انتظار احتساب المبيعات"_qs));
    EXPECT_EQ(snackBar().currentKind(), SnackBarHost::Kind::Warning);
    ASSERT_TRUE(waitUntil([&] { return tab->approveButton()->isEnabled(); }));
    EXPECT_TRUE(counts().empty());
}

// Where the theoretical column has no room, the line under a material's
// name reads on from "نظري:" to the number, its minus in front of it as in
// the tables, and then to the unit; whatever the sign or the unit.
TEST_F(RsCountTabTest, TheTheoreticalLineReadsTheNumberThenItsUnit)
{
    await(restaurant().adjustStock(false, m_flour, u"تلف"_qs, std::nullopt, m_main, 5));
    await(restaurant().adjustStock(true, m_oil, u"رصيد"_qs, std::nullopt, m_main, 3000));
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(loadSheet(tab));
    const struct {
        QString material, number, unit;
    } cases[] = {{u"دقيق"_qs, u"-5"_qs, u"g"_qs}, {u"سكر"_qs, u"0"_qs, u"g"_qs}, {u"زيت"_qs, u"3"_qs, u"L"_qs}};
    for (const auto& c : cases) {
        const QString text = tab->sheet()->theoreticalLine(line(tab, c.material));
        SCOPED_TRACE(text.toStdString());
        const std::unique_ptr<QTextLayout> layout = rightToLeftLine(text);
        const auto centre = [&](const QString& part) {
            const QList<QGlyphRun> glyphs = layout->glyphRuns(int(text.lastIndexOf(part)), 1);
            return glyphs.isEmpty() ? -1.0 : glyphs.front().boundingRect().center().x();
        };
        const QString digits = c.number.right(1);
        EXPECT_GT(centre(u":"_qs), centre(digits)) << "the number after the label";
        EXPECT_GT(centre(digits), centre(c.unit)) << "then its unit";
        if (c.number.startsWith(u'-')) {
            EXPECT_LT(centre(u"-"_qs), centre(digits)) << "the minus in front of the number";
        }
    }
}

// Tab from field to field down a long sheet scrolls the page to each field
// it reaches, on a narrow screen and on a small one: what is typed is never
// typed out of sight.
TEST_F(RsCountTabTest, TabIntoARowBelowTheFoldScrollsItIntoView)
{
    for (int i = 0; i < 9; ++i)
        material(u"مادة رقم %1"_qs.arg(i + 1), u"g"_qs);
    RsCountTab* tab = openCountTab();
    ASSERT_NE(tab, nullptr);
    QWidget& window = test.app->window();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(loadSheet(tab, 12));
    // The field with the focus lies whole in the part of the page in view.
    const auto focusInSight = [] {
        QWidget* field = QApplication::focusWidget();
        if (!field)
            return false;
        QWidget* up = field->parentWidget();
        while (up && !qobject_cast<QScrollArea*>(up))
            up = up->parentWidget();
        auto* page = qobject_cast<QScrollArea*>(up);
        return page && page->viewport()->rect().contains(
                           QRect(field->mapTo(page->viewport(), QPoint(0, 0)), field->size()));
    };
    for (const int width : {420, 800}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        tab->loadButton()->setFocus(Qt::OtherFocusReason);
        for (int presses = 0; presses < 6 && !tab->sheetView()->isAncestorOf(QApplication::focusWidget()); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int step = 0; step < 2 * tab->sheet()->rowCount(); ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(tab->sheetView()->isAncestorOf(QApplication::focusWidget()));
            EXPECT_TRUE(waitUntil(focusInSight, 1000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
}
