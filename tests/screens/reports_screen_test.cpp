/*
 * Tests the reports screen at two levels. The text builders (ReportTexts and shiftSummaryLines)
 * are checked directly against a CurrencyBook of the default base and default other currency. The
 * live screen is built by ReportsFixture from shifts and sales it inserts. The screen tests cover
 * the permission lock, opening on the open shift, how print outcomes are told, a failing period
 * report, the refusal of an end day before the start, the waiter tabs, the 700-pixel layout
 * switch, and a week of 4900 sales laid out at three window sizes.
 */
#include "screens/reports/best_sellers.h"
#include "screens/reports/inventory_profit_tab.h"
#include "screens/reports/list_choice.h"
#include "screens/reports/period_tab.h"
#include "screens/reports/report_lines.h"
#include "screens/reports/report_rows.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/reports_panel.h"
#include "screens/reports/reports_screen.h"
#include "screens/reports/sales_table.h"
#include "screens/reports/shift_tab.h"
#include "screens/reports/waiter_choice.h"
#include "screens/reports/waiter_tabs.h"
#include "screens/reports_fixture.h"
#include "printing/printing_fakes.h"
#include "services/pos/printer_service.h"
#include "ui/snack_bar_host.h"
#include "services/pos/currency_book.h"
#include "support/screenshots.h"
#include "ui/busy_indicator.h"
#include "ui/card.h"
#include "ui/date_field.h"
#include "ui/form_row.h"
#include "util/bidi_text.h"
#include "ui/lock_card.h"
#include "ui/panes.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// Builds a sale with only its currency and two amounts set, which is all saleAmount reads in these
// checks.
ListedSale sale(const QString& currency, double total, double base)
{
    ListedSale event;
    event.currencyCode = currency;
    event.totalAmount = total;
    event.baseAmount = base;
    return event;
}

// Builds a shift with a fixed id and opening time. Its status is "closed" exactly when a closing
// balance is given.
LocalShift shiftRow(std::optional<double> closing)
{
    LocalShift shift{};
    shift.id = u"abcdef"_qs;
    shift.openedAt = QDateTime(QDate(2025, 3, 1), QTime(8, 5));
    shift.status = closing ? u"closed"_qs : u"open"_qs;
    shift.closingBalance = closing;
    return shift;
}

// Keeps the labels in their order, so comparisons also check the order of the lines.
QStringList labelsOf(const std::vector<ReportLine>& lines)
{
    QStringList labels;
    for (const auto& line : lines)
        labels << line.label;
    return labels;
}

using ReportsScreenTest = ReportsFixture;

} // namespace

TEST(ReportTexts, AmountsSalesAndQuantities)
{
    const CurrencyBook book(CurrencyBook::defaultBase(), {CurrencyBook::defaultOther()});
    // A foreign sale shows its own amount, then the base amount after "≈" in parentheses. A
    // base-currency sale shows its amount alone.
    EXPECT_EQ(ReportTexts::saleAmount(sale(u"USD"_qs, 25, 175000), book), u"25.00 د (≈ 175000.00 ج)");
    EXPECT_EQ(ReportTexts::saleAmount(sale(u"SDG"_qs, 175000, 175000), book), u"175000.00 ج");
    // Only the number is isolated left to right, and the currency sign stays outside the isolate.
    EXPECT_EQ(ReportTexts::amount(-1234.5, u"ج"_qs), isolateLeftToRight(u"-1234.50"_qs) + u" ج"_qs);
    const struct {
        double quantity;
        const char* text;
    } pieces[] = {{2.5, "3 قطعة"}, {3.0, "3 قطعة"}, {0.49, "0 قطعة"}, {1.5, "2 قطعة"}};
    for (const auto& c : pieces)
        EXPECT_EQ(ReportTexts::pieces(c.quantity), QString::fromUtf8(c.text)) << c.quantity;
    EXPECT_EQ(ReportTexts::payment(u"cash"_qs), u"نقدي");
    // A method other than cash, here "card", is shown with the bank word.
    EXPECT_EQ(ReportTexts::payment(u"card"_qs), u"بنكي");
    // The heading keeps the first four characters of the id, so "abcdef" becomes "abcd". The
    // opening time follows in yyyy-MM-dd HH:mm, and the status word closes it.
    const QString shiftHead = u"وردية "_qs + isolateLeftToRight(u"abcd"_qs) + u" ("_qs +
                              isolateLeftToRight(u"2025-03-01 08:05"_qs) + u") - "_qs;
    EXPECT_EQ(ReportTexts::shiftChoice(shiftRow(std::nullopt)), shiftHead + u"مفتوحة"_qs);
    EXPECT_EQ(ReportTexts::shiftChoice(shiftRow(5.0)), shiftHead + u"مغلقة"_qs);
}

// The per-currency lines appear only when a currency other than the base
// was taken, and then for every currency, the base one included; the counted
// cash shows only for a closed shift.
TEST(ShiftSummary, LinesFollowTheCurrenciesAndTheClosing)
{
    const CurrencyBook book(CurrencyBook::defaultBase(), {CurrencyBook::defaultOther()});
    const QStringList always{u"الرصيد الافتتاحي:"_qs, u"مبيعات نقدية:"_qs, u"مبيعات بنكية:"_qs};
    const QStringList tail{u"الخصومات الممنوحة:"_qs, u"عدد الفواتير:"_qs, u"الرصيد النقدي المتوقع:"_qs};
    // The per-currency lines appear only once a non-base currency was taken, and then one appears
    // for each currency, base included. The closing line follows the tail only when a closing
    // balance is given.
    const struct {
        const char* name;
        std::vector<std::pair<QString, double>> currencies;
        std::optional<double> closing;
        QStringList extra;     // between the always lines and the tail
        QStringList afterTail; // after the tail
    } cases[] = {
        {"no sales", {}, std::nullopt, {}, {}},
        {"base only", {{u"SDG"_qs, 50.0}}, std::nullopt, {}, {}},
        {"a foreign sale", {{u"SDG"_qs, 50.0}, {u"USD"_qs, 2.0}}, std::nullopt,
         {u"مبيعات بعملة SDG:"_qs, u"مبيعات بعملة USD:"_qs}, {}},
        {"only foreign", {{u"USD"_qs, 2.0}}, 100.0, {u"مبيعات بعملة USD:"_qs}, {u"الرصيد الفعلي عند القفل:"_qs}},
    };
    for (const auto& c : cases) {
        ShiftReport report;
        report.salesByCurrency = c.currencies;
        EXPECT_EQ(labelsOf(shiftSummaryLines(report, shiftRow(c.closing), book)), always + c.extra + tail + c.afterTail)
            << c.name;
    }

    ShiftReport report;
    report.openingBalance = 100;
    report.cashSales = 50.5;
    report.salesByCurrency = {{u"SDG"_qs, 1.0}, {u"USD"_qs, 2.0}};
    ReportRows rows;
    rows.setLines(shiftSummaryLines(report, shiftRow(120.0), book));
    // Discounts default to zero and are shown with a minus sign, as "-0.00".
    EXPECT_EQ(rows.value(u"الخصومات الممنوحة:"_qs), isolateLeftToRight(u"-0.00"_qs) + u" ج"_qs);
    EXPECT_EQ(rows.value(u"مبيعات بعملة USD:"_qs), u"2.00 د");
    // Expected cash is the opening balance plus cash sales: 100 + 50.5 = 150.50.
    EXPECT_EQ(rows.value(u"الرصيد النقدي المتوقع:"_qs), u"150.50 ج");
    // The counted cash is the shift's closing balance of 120, shown since the shift is closed.
    EXPECT_EQ(rows.value(u"الرصيد الفعلي عند القفل:"_qs), u"120.00 ج");
}

TEST_F(ReportsScreenTest, WithoutThePermissionOnlyTheLockCardShows)
{
    // The product permission alone does not open the reports.
    signIn(test, u"cashier"_qs, u"[\"pos.product.manage\"]"_qs);
    test.app->router().go(u"/reports"_qs);
    auto* screen = qobject_cast<ReportsScreen*>(test.app->router().currentPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->panel(), nullptr);
    ASSERT_NE(screen->lockCard(), nullptr);
    EXPECT_EQ(screen->lockCard()->textLabel()->text(), u"عذراً، ليس لديك الصلاحية الكافية لعرض وإصدار التقارير المالية.");
    screen->lockCard()->button()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/home");
}

// The open shift is chosen when the screen opens: its figures and its
// completed sales, with the seller's name, or "-" for a staff id unknown.
TEST_F(ReportsScreenTest, TheShiftTabStartsOnTheOpenShift)
{
    signIn(test, u"admin"_qs);
    addShift(u"open-shift"_qs, u"open"_qs, 100);
    addSale(u"s1"_qs, u"open-shift"_qs, u"me"_qs, 20);
    // The base amount 35000 against a USD total of 5 gives an exchange rate of 7000 in addSale.
    addSale(u"s2"_qs, u"open-shift"_qs, u"gone"_qs, 35000, u"USD"_qs, 5);
    // The current-shift provider learns of the open shift before the page opens, so the page can
    // choose it.
    await(test.app->providers().currentShift.read()->checkOpenShift());

    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    ShiftTab* tab = panel->shiftTab();
    ASSERT_TRUE(waitUntil([&] { return tab->salesState()->state() == StateView::State::Content && tab->salesTable()->rowCount() == 2; }));
    EXPECT_EQ(tab->shiftChoice()->value(), u"open-shift"_qs);
    EXPECT_FALSE(tab->summaryCard()->isHidden());
    // Both sales are cash, and their base amounts add up: 20 + 35000 = 35020.
    EXPECT_EQ(tab->summaryRows()->value(u"مبيعات نقدية:"_qs), u"35020.00 ج");
    EXPECT_EQ(tab->summaryRows()->value(u"مبيعات بعملة USD:"_qs), u"5.00 د");
    // The shift is still open, so the counted-cash line has no value.
    EXPECT_EQ(tab->summaryRows()->value(u"الرصيد الفعلي عند القفل:"_qs), QString());
    // Row 0 is s2, the later sale. Its seller "gone" is no known staff id, so it shows "-".
    EXPECT_EQ(tab->salesTable()->text(0, 1), u"-");
    EXPECT_EQ(tab->salesTable()->text(0, 2), u"5.00 د (≈ 35000.00 ج)");
    EXPECT_EQ(tab->salesTable()->text(1, 1), u"المدير");
}

// The shift's report is said to be sent to the printer only when the job was
// taken; a job refused and a print dialog cancelled are told, in red, as not
// printed.
TEST_F(ReportsScreenTest, TheShiftReportIsToldAsSentOnlyWhenTheJobWasTaken)
{
    signIn(test, u"admin"_qs);
    addShift(u"open-shift"_qs, u"open"_qs, 100);
    await(test.app->providers().currentShift.read()->checkOpenShift());
    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    ShiftTab* tab = panel->shiftTab();
    ASSERT_TRUE(waitUntil([&] { return !tab->summaryCard()->isHidden(); }));
    SnackBarHost& snack = test.app->window().snackBar();
    // Each says something else than the one before, so that its message is told apart.
    for (const PrintEnding& ending : {kPrintRefused, kPrintTaken, kPrintCancelled}) {
        SCOPED_TRACE(ending.name);
        auto printers = std::make_shared<FakePrinterBackend>();
        auto dialog = std::make_shared<FakePrintDialog>();
        endPrintsAs(ending, *printers, *dialog);
        // Fresh fakes are installed for every ending, so the job counts below cover one press
        // only.
        test.app->providers().printerService.override(
            [printers, dialog] { return std::make_shared<PrinterService>(printers, dialog); });
        tab->printButton()->click();
        const QString said = ending.taken ? u"تم إرسال تقرير الوردية إلى الطابعة الحرارية 80mm"_qs
                                          : u"لم تتم طباعة تقرير الوردية"_qs;
        EXPECT_TRUE(waitUntil([&] { return snack.currentText() == said; })) << snack.currentText().toStdString();
        // Exactly one job reached the printer backend or the dialog, whatever the ending.
        EXPECT_EQ(printers->jobs.size() + dialog->jobs.size(), 1u);
        EXPECT_EQ(snack.currentKind(), ending.taken ? SnackBarHost::Kind::Success : SnackBarHost::Kind::Error);
    }
}

// Selecting the period tab loads it; a report that fails shows its error,
// and no spinner is left turning.
TEST_F(ReportsScreenTest, APeriodThatFailsShowsItsErrorWithoutASpinner)
{
    signIn(test, u"admin"_qs);
    addShift(u"sh"_qs, u"open"_qs, 0);
    addSale(u"s1"_qs, u"sh"_qs, u"me"_qs, 20);
    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    // Index 1 is the period tab, and selecting it starts its load.
    panel->tabBar()->setCurrentIndex(1);
    PeriodTab* tab = panel->periodTab();
    ASSERT_TRUE(waitUntil([&] { return tab->salesState()->state() == StateView::State::Content; }));
    EXPECT_EQ(tab->totals()->value(u"إجمالي عدد الفواتير:"_qs), u"1 فاتورة");

    // Dropping the sale lines makes the next period report fail.
    await(db().customStatement(u"DROP TABLE local_sale_items"_qs));
    // Leaving the tab and coming back triggers the reload.
    panel->tabBar()->setCurrentIndex(0);
    panel->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return tab->salesState()->state() == StateView::State::Error; }));
    EXPECT_TRUE(tab->salesState()->message().startsWith(u"خطأ: "_qs));
    // After the failure no busy indicator under the tab is still visible.
    EXPECT_FALSE(spinnerShown(tab));
}

// A last day typed before the first is refused under its field, in the
// words of the stock pages' range picker, on every tab that takes a range:
// the period keeps its days and its figures, never "0 sales" for a range
// that cannot hold any.
TEST_F(ReportsScreenTest, ALastDayBeforeTheFirstIsRefused)
{
    signIn(test, u"admin"_qs);
    addShift(u"sh"_qs, u"open"_qs, 0);
    addSale(u"s1"_qs, u"sh"_qs, u"me"_qs, 20);
    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    panel->tabBar()->setCurrentIndex(1);
    PeriodTab* period = panel->periodTab();
    ASSERT_TRUE(waitUntil([&] { return period->salesState()->state() == StateView::State::Content; }));
    const auto* profit = panel->findChild<InventoryProfitTab*>();
    ASSERT_NE(profit, nullptr);
    // One start and end pair from each tab that takes a range.
    const std::pair<DateField*, DateField*> ranges[] = {
        {period->startField(), period->endField()},
        {panel->waiterPeriodTab()->startField(), panel->waiterPeriodTab()->endField()},
        {profit->startField(), profit->endField()},
    };
    for (const auto& [start, end] : ranges) {
        SCOPED_TRACE(end->accessibleName().toStdString());
        const QDate first = start->date();
        const QDate last = end->date();
        end->selectAll();
        // The end field is given a day just before its start.
        QTest::keyClicks(end, first.addDays(-1).toString(u"yyyy-MM-dd"_qs));
        QTest::keyClick(end, Qt::Key_Return);
        const auto* row = qobject_cast<FormRow*>(end->parentWidget());
        ASSERT_NE(row, nullptr);
        // The error gives the allowed range, from the start day to today, with both dates isolated
        // left to right.
        EXPECT_EQ(row->errorText(), u"التاريخ خارج المدى المسموح: من "_qs +
                                        isolateLeftToRight(first.toString(u"yyyy-MM-dd"_qs)) + u" إلى "_qs +
                                        isolateLeftToRight(QDate::currentDate().toString(u"yyyy-MM-dd"_qs)));
        // The refused typing leaves the end field on its former day.
        EXPECT_EQ(end->date(), last) << "the field keeps its day";
    }
    // The short wait gives any reload a chance to land. The figures must still be the period's
    // single invoice.
    QTest::qWait(20);
    EXPECT_EQ(period->totals()->value(u"إجمالي عدد الفواتير:"_qs), u"1 فاتورة") << "the figures stay the period's";
}

// Only waiters are offered; a waiter needs a shift too before anything loads.
TEST_F(ReportsScreenTest, WaiterTabsOfferWaitersAndWaitForBothChoices)
{
    // Signing in as w1 first makes that waiter known before the admin takes over.
    signIn(test, u"waiter"_qs, u"[]"_qs, u"w1"_qs);
    signIn(test, u"admin"_qs);
    addShift(u"sh"_qs, u"open"_qs, 0);
    addSale(u"s1"_qs, u"sh"_qs, u"w1"_qs, 12.5);
    addSale(u"s2"_qs, u"sh"_qs, u"me"_qs, 99);

    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    WaiterShiftTab* tab = panel->waiterShiftTab();
    QComboBox* waiters = tab->waiterChoice()->comboBox();
    // Only w1 is listed; the admin's own sale by "me" does not add it to the choice.
    ASSERT_TRUE(waitUntil([&] { return waiters->count() == 1; }));
    EXPECT_EQ(waiters->itemData(0).toString(), u"w1");

    // activated is emitted by hand, as a user's choice would emit it. Setting the index alone
    // would not emit it.
    waiters->activated(0);
    ASSERT_TRUE(waitUntil([&] { return tab->shiftChoice()->comboBox()->count() == 1; }));
    // With the waiter chosen and the shift not yet chosen, the tab shows its prompt and zero
    // totals.
    EXPECT_EQ(tab->salesState()->message(), u"اختر الوردية والويتر لعرض التقرير");
    EXPECT_EQ(tab->totals()->value(u"عدد الفواتير:"_qs), u"0 فاتورة");

    tab->shiftChoice()->comboBox()->activated(0);
    ASSERT_TRUE(waitUntil([&] { return tab->salesTable()->rowCount() == 1; }));
    // Only w1's 12.5 sale counts; the 99 sold by "me" in the same shift is left out.
    EXPECT_EQ(tab->totals()->value(u"إجمالي مبيعات الويتر بالوردية:"_qs), u"12.50 ج");
}

TEST_F(ReportsScreenTest, PanelsStackBelowSevenHundredPixels)
{
    signIn(test, u"admin"_qs);
    test.app->window().show();
    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    // At 699 pixels the panels stack and the tab bar does not expand. At 700 the panels sit side
    // by side and the tab bar expands.
    for (const auto& [width, sideBySide] : {std::pair{699, false}, std::pair{700, true}}) {
        test.app->window().resize(width, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->shiftTab()->panels()->isSideBySide(), sideBySide) << width;
        EXPECT_EQ(panel->tabBar()->expanding(), sideBySide) << width;
    }
}

// A restaurant's week of 700 sales a day: whatever the size of the window
// and whichever tab was shown before, each tab opens on its choices and
// totals, beside (or above) a list of thousands of invoices that scrolls
// within itself.
TEST_F(ReportsScreenTest, ChoicesAndTotalsStandAtTheTopBesideALongList)
{
    signIn(test, u"admin"_qs);
    // 700 sales a day over seven days gives 4900 sales for the period tab. Today's 700 sales
    // belong to the open shift.
    addLongHistory(700);
    await(test.app->providers().currentShift.read()->checkOpenShift());
    QWidget& window = test.app->window();
    window.show();
    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    ShiftTab* shift = panel->shiftTab();
    PeriodTab* period = panel->periodTab();
    WaiterPeriodTab* waiter = panel->waiterPeriodTab();
    auto* profit = panel->findChild<InventoryProfitTab*>();
    // The shift tab lists only the open shift's 700 sales.
    ASSERT_TRUE(waitUntil([&] { return shift->salesTable()->rowCount() == 700; }));
    panel->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return period->salesTable()->rowCount() == 4900; }));
    // The best sellers show five lines, though sales cover nine products.
    ASSERT_TRUE(waitUntil([&] { return period->bestSellers()->lines().size() == 5; }));

    // Seen as the tab opens: wholly inside the window, or at least its top
    // for what may run on below the fold.
    const auto whole = [&](QWidget* widget) {
        // The widget counts as whole when its top and bottom rows both fall within the window's
        // height.
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        return place.top() >= 0 && place.bottom() < window.height();
    };
    const auto begins = [&](QWidget* widget) {
        const int top = widget->mapTo(&window, QPoint(0, 0)).y();
        return top >= 0 && top < window.height();
    };
    // Three sizes: a wide window, a small one, and a narrow one below the 700-pixel switch.
    for (const QSize size : {QSize(1280, 800), QSize(800, 600), QSize(420, 800)}) {
        SCOPED_TRACE(size.width());
        // Each tab is shown after a different one, and the period tab comes twice, last after all
        // the others.
        for (const int index : {1, 0, 2, 3, 4, 1}) {
            SCOPED_TRACE(index);
            panel->tabBar()->setCurrentIndex(index);
            // Pictured once loaded.
            if (index == 1) {
                ASSERT_TRUE(waitUntil([&] { return period->salesState()->state() == StateView::State::Content; }));
            } else if (index == 4) {
                ASSERT_TRUE(waitUntil([&] { return profit->itemsState()->state() != StateView::State::Loading; }));
            }
            // renderAt is given the size, so the positions checked below are measured with the
            // window at it.
            renderAt(window, size, u"reports-long-history-%1"_qs.arg(index));
            switch (index) {
            case 0:
                EXPECT_TRUE(whole(shift->shiftChoice()));
                EXPECT_TRUE(begins(shift->summaryRows()));
                // A list shorter than the window scrolls its 700 rows inside itself rather than
                // stretching the page.
                EXPECT_LE(shift->salesTable()->height(), window.height()) << "the list scrolls within itself";
                break;
            case 1:
                EXPECT_EQ(period->salesTable()->rowCount(), 4900);
                EXPECT_TRUE(whole(period->startField()));
                EXPECT_TRUE(whole(period->endField()));
                EXPECT_TRUE(begins(period->totals()));
                EXPECT_TRUE(begins(period->bestSellers()));
                EXPECT_LE(period->salesTable()->height(), window.height()) << "the list scrolls within itself";
                break;
            case 2:
                EXPECT_TRUE(whole(panel->waiterShiftTab()->shiftChoice()));
                break;
            case 3:
                EXPECT_TRUE(whole(waiter->startField()));
                EXPECT_TRUE(begins(waiter->totals()));
                break;
            case 4:
                EXPECT_TRUE(whole(profit->startField()));
                EXPECT_TRUE(begins(profit->totals()));
                break;
            }
        }
    }
}
