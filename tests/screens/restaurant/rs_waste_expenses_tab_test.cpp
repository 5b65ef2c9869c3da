#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "screens/restaurant/waste/rs_expenses_section.h"
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"
#include "screens/restaurant/waste/rs_waste_section.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_movement_types.h"
#include "ui/app_colors.h"
#include "ui/choice_row.h"
#include "ui/number_field.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class RsWasteExpensesTabTest : public RestaurantFixture {
protected:
    void SetUp() override
    {
        signIn(test, u"admin"_qs);
        m_main = await(restaurant().defaultWarehouseId());
        RsMaterialInput flour;
        flour.name = u"دقيق"_qs;
        flour.packageQuantity = 1000;
        flour.packagePrice = 2000; // 2 a gram
        m_flour = await(restaurant().saveMaterial(flour, std::nullopt));
        RsMaterialInput eggs;
        eggs.name = u"بيض"_qs;
        eggs.baseUnit = u"piece"_qs;
        m_eggs = await(restaurant().saveMaterial(eggs, std::nullopt));
        RestaurantScreen* screen = openScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->panel(), nullptr);
        screen->panel()->tabBar()->setCurrentIndex(6);
        m_tab = qobject_cast<RsWasteExpensesTab*>(screen->panel()->currentPage());
        ASSERT_NE(m_tab, nullptr);
        ASSERT_TRUE(waitUntil([&] { return waste()->materialChooser()->comboBox()->count() == 2; }));
    }

    // The snack bar shows something else: the next text shown is new.
    void resetSnack() { snackBar().showMessage(u"-"_qs, SnackBarHost::Kind::Success); }

    RsWasteSection* waste() { return m_tab->wasteSection(); }
    RsExpensesSection* expenses() { return m_tab->expensesSection(); }

    void chooseMaterial(const QString& id)
    {
        QComboBox* box = waste()->materialChooser()->comboBox();
        Q_EMIT box->activated(box->findData(id));
    }

    // As a user picks: the box shows the unit, then says it was picked.
    static void chooseUnit(QComboBox* box, const QString& unit)
    {
        box->setCurrentIndex(box->findText(unit));
        Q_EMIT box->activated(box->currentIndex());
    }

    // The texts of a log's rows, row by row, cells joined by "|".
    static QStringList logRows(QWidget* log)
    {
        QStringList rows;
        auto* table = qobject_cast<QTableWidget*>(log);
        if (!table)
            return rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                if (QTableWidgetItem* item = table->item(r, c))
                    cells << item->text();
                else if (auto* label = qobject_cast<QLabel*>(table->cellWidget(r, c)))
                    cells << label->text();
                else
                    cells << QString();
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    std::vector<LocalRsWasteData> storedWaste() { return await(db().get(db::select(db().localRsWaste()))); }
    std::vector<LocalRsExpense> storedExpenses() { return await(db().get(db::select(db().localRsExpenses()))); }

    RsWasteExpensesTab* m_tab = nullptr;
    QString m_main, m_flour, m_eggs;
};

// A text kept left to right inside the page (quantities, moments).
QString ltrRun(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

// 1.5 kg of a gram material is recorded as 1500 g in the default warehouse,
// costed, taken out of stock and logged as 1.5 kg; the quantity and notes
// are emptied, the choices stay.
TEST_F(RsWasteExpensesTabTest, WasteRecordedInBaseUnitsAndLogged)
{
    EXPECT_EQ(waste()->logTable()->property("text").toString(), u"لا توجد بيانات");
    chooseMaterial(m_flour);
    EXPECT_EQ(waste()->unitBox()->currentText(), u"kg");
    waste()->reasonBox()->setCurrentIndex(1); // "منتهي الصلاحية"
    waste()->quantityField()->setText(u"1.5"_qs);
    waste()->notesField()->setText(u"  علبة مفتوحة "_qs);
    waste()->recordButton()->click();
    waste()->recordButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم تسجيل الهدر وخصمه من المخزون"_qs));
    ASSERT_EQ(storedWaste().size(), 1u) << "a double click records once";
    const LocalRsWasteData row = storedWaste().front();
    EXPECT_EQ(row.materialId, m_flour);
    EXPECT_EQ(row.warehouseId, m_main);
    EXPECT_EQ(row.quantity, 1500.0);
    EXPECT_EQ(row.reason, u"expired");
    EXPECT_EQ(row.notes, u"علبة مفتوحة"_qs);
    EXPECT_EQ(row.createdBy, u"me"_qs);
    EXPECT_EQ(await(restaurant().stockMap({m_main})).value(m_flour), -1500.0);
    EXPECT_EQ(waste()->quantityField()->text(), QString());
    EXPECT_EQ(waste()->notesField()->text(), QString());
    EXPECT_EQ(waste()->unitBox()->currentText(), u"kg");
    EXPECT_EQ(waste()->reasonBox()->currentIndex(), 1);
    ASSERT_TRUE(waitUntil([&] { return logRows(waste()->logTable()).size() == 1; }));
    const QString date = ltrRun(row.wasteDate.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_qs));
    EXPECT_EQ(logRows(waste()->logTable()).front(),
              date + u"|دقيق|"_qs + ltrRun(u"1.5 kg"_qs) + u"|منتهي الصلاحية|"_qs + ltrRun(u"3,000.00"_qs));
    auto* table = qobject_cast<QTableWidget*>(waste()->logTable());
    EXPECT_EQ(table->item(0, 4)->foreground().color(), QColor::fromRgba(AppColors::error));
}

// Waste recorded from the keyboard: the button is off while it saves and
// keeps the keys, so the next Space presses nothing (not the top bar's
// shift button, whose dialog it would open), and they are still there
// once it is saved.
TEST_F(RsWasteExpensesTabTest, TheKeysStayOnTheRecordButtonWhileItSaves)
{
    activeWindow();
    chooseMaterial(m_flour);
    waste()->quantityField()->setText(u"2"_qs);
    QPushButton* record = waste()->recordButton();
    ASSERT_TRUE(waitUntil([&] { return record->isVisible(); }));
    record->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space);
    EXPECT_FALSE(record->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), record);
    pressKey(Qt::Key_Space);
    EXPECT_EQ(dialogOpen(), nullptr);
    ASSERT_TRUE(snackShows(test, u"تم تسجيل الهدر وخصمه من المخزون"_qs));
    EXPECT_EQ(storedWaste().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), record);
}

// A double click whose first press has recorded before the second comes:
// the second press of the double click does not press again, so the
// emptied form is not sent and only the success shows. A later press is a
// press again.
TEST_F(RsWasteExpensesTabTest, DoubleClickAfterAQuickSaveRecordsOnce)
{
    chooseMaterial(m_flour);
    waste()->quantityField()->setText(u"2"_qs);
    QPushButton* record = waste()->recordButton();
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(snackShows(test, u"تم تسجيل الهدر وخصمه من المخزون"_qs));
    ASSERT_TRUE(waitUntil([&] { return record->isEnabled(); }));
    // The second half of a double click, as the toolkit hands it to a widget.
    QTest::mousePress(record, Qt::LeftButton);
    QTest::mouseDClick(record, Qt::LeftButton);
    QTest::mouseMove(record, record->rect().center() + QPoint(1, 0));
    QTest::mouseRelease(record, Qt::LeftButton);
    EXPECT_EQ(snackBar().currentText(), u"تم تسجيل الهدر وخصمه من المخزون");
    EXPECT_EQ(snackBar().currentKind(), SnackBarHost::Kind::Success);
    EXPECT_EQ(storedWaste().size(), 1u);

    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_TRUE(redSnack(u"اختر المادة وأدخل كمية صحيحة"_qs)) << "a press of its own still counts";
}

// The unit follows the material's family; the quantity typed stays.
TEST_F(RsWasteExpensesTabTest, UnitFollowsTheMaterial)
{
    EXPECT_EQ(waste()->unitBox()->count(), 6) << "all six before a material is chosen";
    waste()->quantityField()->setText(u"3"_qs);
    const struct {
        QString material;
        const char* picked;
        const char* shown;
        int offered;
    } steps[] = {{m_eggs, nullptr, "piece", 2}, {m_flour, nullptr, "g", 2}, {m_flour, "kg", "kg", 2},
                 {m_eggs, nullptr, "piece", 2}};
    for (const auto& step : steps) {
        chooseMaterial(step.material);
        if (step.picked)
            chooseUnit(waste()->unitBox(), QString::fromLatin1(step.picked));
        EXPECT_EQ(waste()->unitBox()->currentText(), QString::fromLatin1(step.shown));
        EXPECT_EQ(waste()->unitBox()->count(), step.offered);
    }
    EXPECT_EQ(waste()->quantityField()->text(), u"3");
}

// Nothing is sent without a listed material and a quantity above 0 that
// stays a number in base units; a refusal of the service is shown as it
// stands, and the form keeps its text.
TEST_F(RsWasteExpensesTabTest, WasteRefusals)
{
    waste()->quantityField()->setText(u"2"_qs);
    waste()->recordButton()->click();
    EXPECT_TRUE(redSnack(u"اختر المادة وأدخل كمية صحيحة"_qs)) << "no material";
    chooseMaterial(m_flour);
    for (const char* typed : {"0", "", "كثير", "-2", "1e306", "nan"}) {
        SCOPED_TRACE(typed);
        resetSnack();
        waste()->quantityField()->setText(QString::fromUtf8(typed));
        waste()->recordButton()->click();
        EXPECT_TRUE(redSnack(u"اختر المادة وأدخل كمية صحيحة"_qs));
    }
    QTest::qWait(20);
    EXPECT_TRUE(storedWaste().empty());

    dropTable(u"local_rs_waste"_qs);
    waste()->quantityField()->setText(u"2"_qs);
    waste()->notesField()->setText(u"ملاحظة"_qs);
    waste()->recordButton()->click();
    EXPECT_TRUE(redSnack(u"تعذر إكمال العملية"_qs));
    ASSERT_TRUE(waitUntil([&] { return waste()->recordButton()->isEnabled(); }));
    EXPECT_EQ(waste()->quantityField()->text(), u"2");
    EXPECT_EQ(waste()->notesField()->text(), u"ملاحظة");
}

// Stored codes outside the lists show as themselves; a material switched
// off since shows as "؟" and its quantity as grams.
TEST_F(RsWasteExpensesTabTest, LogsShowWhatIsStored)
{
    const QDateTime when(QDate(2025, 3, 4), QTime(9, 5));
    auto waste = LocalRsWasteCompanion::insert(u"w1"_qs, m_eggs, m_main, 2500, u"stolen"_qs, when);
    waste.beneficiaryId = kTenant;
    await(db().insert(waste));
    auto expense = LocalRsExpensesCompanion::insert(u"e1"_qs, u"insurance"_qs, 99.5, when);
    expense.beneficiaryId = kTenant;
    await(db().insert(expense));
    await(restaurant().deactivateMaterial(m_eggs));
    ASSERT_TRUE(waitUntil([&] { return logRows(this->waste()->logTable()).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] {
        return logRows(this->waste()->logTable()).front() ==
               ltrRun(u"2025-03-04 09:05"_qs) + u"|؟|"_qs + ltrRun(u"2.5 kg"_qs) + u"|"_qs + ltrRun(u"stolen"_qs) + u"|"_qs +
               ltrRun(u"—"_qs);
    })) << logRows(this->waste()->logTable()).join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return logRows(expenses()->logTable()).size() == 1; }));
    EXPECT_EQ(logRows(expenses()->logTable()).front(), ltrRun(u"2025-03-04"_qs) + u"|"_qs + ltrRun(u"insurance"_qs) + u"|"_qs +
                                                          ltrRun(u"99.50"_qs) + u"|"_qs + ltrRun(u"-"_qs) + u"|مرحّل|"_qs);
}

// An expense recorded (a double click records once), logged as posted with
// its undo button, voided once: it stays in the log as "ملغى" without it.
TEST_F(RsWasteExpensesTabTest, ExpenseRecordedAndVoided)
{
    m_tab->sectionChoice()->button(1)->click();
    EXPECT_TRUE(expenses()->isVisibleTo(m_tab));
    EXPECT_FALSE(waste()->isVisibleTo(m_tab));
    expenses()->categoryBox()->setCurrentIndex(3); // "رواتب"
    expenses()->amountField()->setText(u"1500.5"_qs);
    expenses()->descriptionField()->setText(u"  رواتب مارس "_qs);
    expenses()->recordButton()->click();
    expenses()->recordButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم تسجيل المصروف"_qs));
    ASSERT_EQ(storedExpenses().size(), 1u);
    const LocalRsExpense stored = storedExpenses().front();
    EXPECT_EQ(stored.category, u"salaries");
    EXPECT_EQ(stored.amount, 1500.5);
    EXPECT_EQ(stored.description, u"رواتب مارس"_qs);
    EXPECT_EQ(stored.status, u"posted");
    EXPECT_EQ(expenses()->amountField()->text(), QString());
    EXPECT_EQ(expenses()->descriptionField()->text(), QString());
    EXPECT_EQ(expenses()->categoryBox()->currentIndex(), 3);

    const QString day = rsDate(stored.expenseDate);
    ASSERT_TRUE(waitUntil([&] { return logRows(expenses()->logTable()).size() == 1; }));
    EXPECT_EQ(logRows(expenses()->logTable()).front(), ltrRun(day) + u"|رواتب|"_qs + ltrRun(u"1,500.50"_qs) + u"|رواتب مارس|مرحّل|"_qs);
    auto* table = qobject_cast<QTableWidget*>(expenses()->logTable());
    auto* undo = qobject_cast<QToolButton*>(table->cellWidget(0, RsExpensesSection::kVoidColumn));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->toolTip(), u"إلغاء");
    undo->click();
    undo->click();
    ASSERT_TRUE(waitUntil([&] { return logRows(expenses()->logTable()).front().contains(u"ملغى"_qs); }));
    EXPECT_EQ(logRows(expenses()->logTable()).front(), ltrRun(day) + u"|رواتب|"_qs + ltrRun(u"1,500.50"_qs) + u"|رواتب مارس|ملغى|"_qs);
    table = qobject_cast<QTableWidget*>(expenses()->logTable());
    EXPECT_EQ(table->cellWidget(0, RsExpensesSection::kVoidColumn), nullptr);
    EXPECT_EQ(storedExpenses().front().status, u"voided");
    auto& audit = db().localRsAudit();
    EXPECT_EQ(await(db().get(db::select(audit).where(audit.action.equals(u"Expense voided"_qs)))).size(), 1u);

    // Back on the waste section and again here, the forms kept what was typed.
    expenses()->amountField()->setText(u"7"_qs);
    m_tab->sectionChoice()->button(0)->click();
    m_tab->sectionChoice()->button(1)->click();
    EXPECT_EQ(expenses()->amountField()->text(), u"7");
}

// Nothing is sent without an amount above 0; a failed recording says why
// and keeps the form's text.
TEST_F(RsWasteExpensesTabTest, ExpenseRefusals)
{
    m_tab->sectionChoice()->button(1)->click();
    for (const char* typed : {"0", "", "مئة", "-5", "1,000"}) {
        SCOPED_TRACE(typed);
        resetSnack();
        expenses()->amountField()->setText(QString::fromUtf8(typed));
        expenses()->recordButton()->click();
        EXPECT_TRUE(redSnack(u"أدخل مبلغاً صحيحاً"_qs));
    }
    QTest::qWait(20);
    EXPECT_TRUE(storedExpenses().empty());

    dropTable(u"local_rs_expenses"_qs);
    expenses()->amountField()->setText(u"10"_qs);
    expenses()->recordButton()->click();
    EXPECT_TRUE(redSnack(u"تعذر إكمال العملية"_qs));
    ASSERT_TRUE(waitUntil([&] { return expenses()->recordButton()->isEnabled(); }));
    EXPECT_EQ(expenses()->amountField()->text(), u"10");
}
