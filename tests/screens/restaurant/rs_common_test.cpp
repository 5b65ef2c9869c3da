/*
 * Exercises the restaurant screens' shared helpers: the formatting of money, percentages and days,
 * the mapping of errors to user text, the labels of stored codes, the table builder, the warehouse
 * choosers and the date-range bar. Pure functions are checked with plain TEST tables, while the
 * choosers and the bar run on the fixture's signed-in application, so that their lists follow the
 * database and their dialogs open over the window.
 */
#include "database/record/errors.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_codes.h"
#include "screens/restaurant/common/rs_date_range_bar.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/date_field.h"
#include "ui/date_range_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUnhandledException>

#include <memory>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using RsCommonTest = RestaurantFixture;

} // namespace

// Money is rounded to two decimals with thousands separators, and a percentage to one decimal
// without grouping. An absent value or NaN shows a dash, and -0.001 rounds to zero and shows with
// no minus sign.
TEST(RsFormats, MoneyAndPercentTexts)
{
    const struct {
        std::optional<double> value;
        const char* money;
        const char* percent;
    } cases[] = {
        {std::nullopt, "—", "—"},
        {0.0, "0.00", "0.0%"},
        {1234.5, "1,234.50", "1234.5%"},
        {-1500.0, "-1,500.00", "-1500.0%"},
        {12.345, "12.35", "12.3%"},
        {-0.001, "0.00", "0.0%"},
        {1234567.891, "1,234,567.89", "1234567.9%"},
        {std::numeric_limits<double>::quiet_NaN(), "—", "—"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        EXPECT_EQ(rsMoney(c.value), QString::fromUtf8(c.money));
        EXPECT_EQ(rsPct(c.value), QString::fromUtf8(c.percent));
    }
}

TEST(RsFormats, DaysAreLocalCalendarDays)
{
    // rsDate gives the local calendar day, and rsEndOfDay gives that day's last millisecond. A
    // time already at the last millisecond stays as it is and does not roll into the next day,
    // even at the end of the year.
    const QDateTime morning(QDate(2024, 3, 5), QTime(8, 10));
    EXPECT_EQ(rsDate(morning), u"2024-03-05");
    EXPECT_EQ(rsEndOfDay(morning), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999)));
    EXPECT_EQ(rsEndOfDay(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))),
              QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
}

// The service's refusals reach the user in its own words; every other
// failure in one plain sentence.
TEST(RsFeedback, ErrorTexts)
{
    // An argument error's own message passes through, but an empty or whitespace-only message
    // becomes the generic invalid-data text. A QUnhandledException is unwrapped to the error
    // inside it. SQL errors, standard exceptions and thrown non-exceptions such as the int 42 all
    // map to this fallback text.
    const auto failed = u"تعذر إكمال العملية"_qs;
    const struct {
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {std::make_exception_ptr(RsArgumentError(u"لا يمكن تغيير الوحدة"_qs)), u"لا يمكن تغيير الوحدة"_qs},
        {std::make_exception_ptr(RsArgumentError({})), u"بيانات غير صالحة"_qs},
        {std::make_exception_ptr(RsArgumentError(u"  "_qs)), u"بيانات غير صالحة"_qs},
        {std::make_exception_ptr(QUnhandledException(std::make_exception_ptr(RsArgumentError(u"مرفوض"_qs)))),
         u"مرفوض"_qs},
        {std::make_exception_ptr(db::SqlError(u"no such table: local_rs_materials"_qs, 1)), failed},
        {std::make_exception_ptr(std::runtime_error("disk full")), failed},
        {std::make_exception_ptr(42), failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(rsErrorText(c.error), c.text);
    }
}

TEST(RsCodes, StoredCodesShowTheirLabels)
{
    // The list sizes are pinned, and spoilage comes first, so the order of the list matters. A
    // code missing from the list comes back unchanged as its own label.
    EXPECT_EQ(rsWasteReasons().size(), 9u);
    EXPECT_EQ(rsWasteReasons().front().code, u"spoilage");
    EXPECT_EQ(rsCodeLabel(rsWasteReasons(), u"cooking_loss"_qs), u"فاقد طهي");
    EXPECT_EQ(rsExpenseCategories().size(), 10u);
    EXPECT_EQ(rsCodeLabel(rsExpenseCategories(), u"electricity"_qs), u"كهرباء");
    EXPECT_EQ(rsCodeLabel(rsExpenseCategories(), u"catering"_qs), u"catering") << "an unknown code shows as itself";
}

TEST(RsTable, NoRowsShowOnlyTheEmptyText)
{
    // With no rows, rsTable returns a bare label instead of a table; the unique_ptr owns the
    // widget, which has no parent.
    std::unique_ptr<QWidget> empty(rsTable({u"المادة"_qs, u"الكمية"_qs}, {}));
    auto* label = qobject_cast<QLabel*>(empty.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"لا توجد بيانات");

    std::unique_ptr<QWidget> filled(
        rsTable({u"المادة"_qs, u"الكمية"_qs}, {{RsCell(u"دقيق"_qs), RsCell(u"5 kg"_qs, TextTone::Warning)}}));
    auto* table = qobject_cast<QTableWidget*>(filled.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), u"الكمية");
    EXPECT_EQ(table->item(0, 0)->text(), u"دقيق");
    // The Warning tone becomes the cell's foreground colour, AppColors::warning.
    EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor::fromRgba(AppColors::warning));
}

// A chooser shows the id it is given only while that warehouse is active;
// else no choice, or "كل المخازن" where that is offered.
TEST_F(RsCommonTest, ChoosersShowOnlyListedRows)
{
    signIn(test, u"admin"_qs);
    const QString main = await(restaurant().defaultWarehouseId());
    await(restaurant().addWarehouse(u"المطبخ"_qs));
    // With the third argument true, an "all" entry is put at index 0, so withAll lists 3 items
    // (all, main, kitchen) and plain lists 2; both fill asynchronously, hence the wait.
    RsWarehouseDropdown withAll(providers(), u"المخزن"_qs, true);
    RsWarehouseDropdown plain(providers(), u"من مخزن"_qs, false);
    ASSERT_TRUE(waitUntil([&] { return withAll.comboBox()->count() == 3 && plain.comboBox()->count() == 2; }));
    EXPECT_EQ(withAll.comboBox()->itemText(0), u"كل المخازن");

    QString kitchen;
    for (const LocalRsWarehouse& row : rowsOf(providers().rsWarehouses.read())) {
        if (row.name == u"المطبخ")
            kitchen = row.id;
    }
    withAll.setChosenId(kitchen);
    plain.setChosenId(kitchen);
    EXPECT_EQ(withAll.comboBox()->currentText(), u"المطبخ");
    // Switched off behind the screen's back (by a restore, say): it leaves the lists.
    await(db().run([kitchen](db::Session& s) {
        // The raw UPDATE bypasses the service, so only the choosers' own watching of the table can
        // remove the row.
        s.customStatement(u"UPDATE local_rs_warehouses SET active = 0 WHERE id = ?"_qs, {db::SqlValue(kitchen)});
    }));
    ASSERT_TRUE(waitUntil([&] { return plain.comboBox()->count() == 1; }));
    EXPECT_EQ(withAll.comboBox()->currentText(), u"كل المخازن");
    // With its chosen warehouse gone, the chooser with "all" falls back to that entry, and the
    // plain one to no selection.
    EXPECT_EQ(plain.comboBox()->currentIndex(), -1) << "no choice, not the old name";

    // The outer optional records whether changed fired at all; an inner nullopt means "all
    // warehouses".
    std::optional<std::optional<QString>> picked;
    QObject picking; // the connection ends with the test
    QObject::connect(&withAll, &RsListDropdown::changed, &picking,
                     [&](const std::optional<QString>& id) { picked = id; });
    // Emitting activated stands in for a user's pick: the index of main's data yields main's id,
    // and index 0 yields nullopt.
    Q_EMIT withAll.comboBox()->activated(withAll.comboBox()->findData(main));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, main);
    Q_EMIT withAll.comboBox()->activated(0);
    EXPECT_EQ(*picked, std::nullopt);
}

// The picker offers 2020-01-01 up to this time tomorrow, and hands on the
// picked days at local midnight; dismissed, it changes nothing.
TEST_F(RsCommonTest, DateRangePickerKeepsItsBounds)
{
    // At 2025-06-10 23:30, "tomorrow" is 2025-06-11, which is the end field's expected maximum.
    test.clock->set(QDateTime(QDate(2025, 6, 10), QTime(23, 30)));
    QWidget& window = test.app->window();
    window.show();
    // The bar is parented to the window, which owns it from here on.
    auto* bar = new RsDateRangeBar(test.clock, &window);
    bar->setRange(QDateTime(QDate(2025, 6, 1), QTime(0, 0)), QDateTime(QDate(2025, 6, 3), QTime(0, 0)));
    EXPECT_TRUE(bar->button()->text().contains(u"2025-06-01  →  2025-06-03"_qs));
    std::vector<std::pair<QDateTime, QDateTime>> ranges;
    QObject picking; // the bar lives on in the window
    QObject::connect(bar, &RsDateRangeBar::changed, &picking,
                     [&](const QDateTime& start, const QDateTime& end) { ranges.emplace_back(start, end); });

    bar->button()->click();
    auto* dialog = openDialog<DateRangeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->startField()->date(), QDate(2025, 6, 1));
    EXPECT_EQ(dialog->startField()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(dialog->endField()->maximumDate(), QDate(2025, 6, 11));
    // Dates outside the bounds are clamped: 2019-05-01 becomes 2020-01-01, and 2025-06-12 becomes
    // 2025-06-11.
    dialog->startField()->setDate(QDate(2019, 5, 1));
    EXPECT_EQ(dialog->startField()->date(), QDate(2020, 1, 1));
    dialog->endField()->setDate(QDate(2025, 6, 12));
    EXPECT_EQ(dialog->endField()->date(), QDate(2025, 6, 11));
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !ranges.empty(); }));
    EXPECT_EQ(ranges.back().first, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(ranges.back().second, QDateTime(QDate(2025, 6, 11), QTime(0, 0)));

    bar->button()->click();
    dialog = openDialog<DateRangeDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // The short wait lets any queued changed signal arrive before checking that a rejected dialog
    // emitted nothing.
    QTest::qWait(50);
    EXPECT_EQ(ranges.size(), 1u);
}
