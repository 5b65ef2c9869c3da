/*
 * Drives the restaurant screen's reports tab through a fixture with a fixed clock and a signed-in
 * admin. Each test opens the tab, picks a report by key and waits for the run area to finish
 * before reading the resulting card. The checks cover which filters each report shows, that hidden
 * filters keep their values, footers on empty or failed runs, purchases beyond a 200-row cap, and
 * table scrolling at several window sizes. Card contents are read through the header row's label
 * as the title and the remaining non-empty labels as body texts.
 */
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_date_range_bar.h"
#include "screens/restaurant/common/rs_run_area.h"
#include "screens/restaurant/reports/rs_reports_tab.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "services/stock/stock_movement_types.h"
#include "support/screenshots.h"
#include "support/scrolling_panes.h"
#include "ui/card.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

QString rsIsolatedLtr(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

class RsReportsTabTest : public RestaurantFixture {
protected:
    // The clock is fixed so the default period, and therefore the range button text, is the same
    // on every run.
    void SetUp() override
    {
        test.clock->set(QDateTime(QDate(2024, 3, 10), QTime(15, 0)));
        signIn(test, u"admin"_qs);
    }

    RsReportsTab* openReports()
    {
        RestaurantScreen* screen = openScreen();
        if (!screen || !screen->panel())
            return nullptr;
        // Index 7 is the reports page of the restaurant panel. The cast yields null if another
        // page sits there, and every test asserts on that.
        screen->panel()->tabBar()->setCurrentIndex(7);
        return qobject_cast<RsReportsTab*>(screen->panel()->currentPage());
    }

    // The card the report ended in, once the run is over.
    static Card* resultCard(RsReportsTab* tab)
    {
        // A report runs asynchronously, so the card is only read after the run area stops running.
        // A timeout is recorded as a failure, but the card shown at that moment is still returned.
        EXPECT_TRUE(waitUntil([&] { return !tab->result()->isRunning(); }));
        return qobject_cast<Card*>(tab->result()->shown());
    }

    // The table of the report, once the run is over; null without one.
    static QTableWidget* reportTable(RsReportsTab* tab)
    {
        Card* card = resultCard(tab);
        return card ? card->findChild<QTableWidget*>() : nullptr;
    }

    // The title of a card of the stock pages: the text of its header row.
    static const QLabel* titleLabel(Card* card)
    {
        // The title is taken as the first label inside the first item of the card body. A card
        // whose body is empty yields no title.
        const QLayoutItem* header = card->body()->itemAt(0);
        return header && header->widget() ? header->widget()->findChild<QLabel*>() : nullptr;
    }

    static QString cardTitle(Card* card)
    {
        const QLabel* title = titleLabel(card);
        return title ? title->text() : QString();
    }

    // The texts of the card's labels under its title, in order.
    static QStringList cardTexts(Card* card)
    {
        // Labels come in findChildren order. Empty labels are skipped so spacers or unset labels
        // do not shift the expected list.
        QStringList texts;
        const QLabel* title = titleLabel(card);
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label != title && !label->text().isEmpty())
                texts.append(label->text());
        return texts;
    }

    void addPurchase(const QString& id, QDateTime at, double total, const QString& status = u"posted"_qs)
    {
        // Each purchase needs the fixture tenant, otherwise the screen's queries do not see it.
        // The id doubles as the invoice number so rows can be recognised in the table.
        auto row = LocalRsPurchasesCompanion::insert(id, std::move(at), u"main"_qs, test.clock->now());
        row.beneficiaryId = kTenant;
        row.total = total;
        row.status = status;
        row.invoiceNumber = id;
        await(db().insert(row));
    }
};

} // namespace

TEST_F(RsReportsTabTest, EachReportShowsOnlyTheFiltersItTakes)
{
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    // The profit report is the default choice.
    EXPECT_EQ(tab->reportChoice()->count(), 9);
    EXPECT_EQ(tab->reportChoice()->currentText(), u"ربحية المنتجات والربح الإجمالي"_qs);
    // Period, warehouse, material, product, low-only chip.
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"profit", "P..p."},      {"theoretical", "PWMp."}, {"variance", "PWMp."},
        {"valuation", ".WM.L"},    {"movements", "PWM.."},   {"purchases", "PW..."},
        {"waste", "PWM.."},        {"expenses", "P...."},    {"audit", "....."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        tab->chooseReport(QString::fromLatin1(c.key));
        QString shown;
        shown += tab->rangeBar()->isVisibleTo(tab) ? u'P' : u'.';
        shown += tab->warehouseChoice()->isVisibleTo(tab) ? u'W' : u'.';
        shown += tab->materialChoice()->isVisibleTo(tab) ? u'M' : u'.';
        shown += tab->productChoice()->isVisibleTo(tab) ? u'p' : u'.';
        shown += tab->lowOnlyChip()->isVisibleTo(tab) ? u'L' : u'.';
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        Card* card = resultCard(tab);
        ASSERT_NE(card, nullptr);
        // Choosing a report also runs it, and the card is titled with the report's visible name.
        EXPECT_EQ(cardTitle(card), tab->reportChoice()->currentText());
    }
}

TEST_F(RsReportsTabTest, AFilterKeepsItsValueWhileHidden)
{
    const QString beef = await(restaurant().saveMaterial([] {
        RsMaterialInput m;
        m.name = u"لحم"_qs;
        return m;
    }(), std::nullopt));
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    tab->chooseReport(u"theoretical"_qs);
    QComboBox* materials = tab->materialChoice()->comboBox();
    // The material list fills asynchronously, so the test waits until beef has an entry past the
    // first one.
    ASSERT_TRUE(waitUntil([&] { return materials->findData(beef) > 0; }));
    materials->setCurrentIndex(materials->findData(beef));
    // Setting the index in code does not emit activated, so the signal is raised by hand as a user
    // pick would.
    materials->activated(materials->currentIndex());
    EXPECT_EQ(tab->request().materialId, beef);
    tab->chooseReport(u"expenses"_qs);
    EXPECT_FALSE(tab->materialChoice()->isVisibleTo(tab));
    tab->chooseReport(u"movements"_qs);
    // The material was hidden under expenses but still reaches the movements request.
    EXPECT_EQ(tab->request().materialId, beef);
    EXPECT_EQ(materials->currentText(), u"لحم"_qs);
    ASSERT_NE(resultCard(tab), nullptr);
    EXPECT_EQ(tab->request().key, u"movements"_qs);
}

TEST_F(RsReportsTabTest, AnEmptyReportStillShowsItsFooter)
{
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    tab->chooseReport(u"expenses"_qs);
    Card* card = resultCard(tab);
    ASSERT_NE(card, nullptr);
    const QString zero = rsIsolatedLtr(u"0.00"_qs);
    // An empty report shows the no-data text, yet the expenses footer still gives its four zero
    // lines.
    EXPECT_EQ(cardTexts(card), (QStringList{u"لا توجد بيانات"_qs,
                                            u"المبيعات: "_qs + zero + u"   |   تكلفة المواد النظرية: "_qs + zero,
                                            u"الربح الإجمالي (Gross Profit): "_qs + zero,
                                            u"المصروفات التشغيلية: "_qs + zero,
                                            u"صافي الربح التشغيلي (Net Operating Profit): "_qs + zero}));
}

// The footer names the period as its button does, from the first day to the last.
TEST_F(RsReportsTabTest, TheFooterNamesThePeriodAsItsButtonDoes)
{
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    for (const char* key : {"profit", "theoretical"}) {
        SCOPED_TRACE(key);
        tab->chooseReport(QString::fromLatin1(key));
        Card* card = resultCard(tab);
        ASSERT_NE(card, nullptr);
        const QString button = tab->rangeBar()->button()->text();
        // The fixed clock on the 10th yields a period ending that day. The footer must repeat the
        // button text exactly, isolates included.
        EXPECT_EQ(button, rsIsolatedLtr(u"2024-03-03  →  2024-03-10"_qs));
        EXPECT_TRUE(cardTexts(card).last().endsWith(u" - الفترة "_qs + button)) << cardTexts(card).last().toStdString();
    }
}

TEST_F(RsReportsTabTest, AFailedRunSaysSoInTheReportsCard)
{
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(resultCard(tab), nullptr);
    // Dropping the materials table makes the next run fail inside the service.
    dropTable(u"local_rs_materials"_qs);
    tab->refreshButton()->click();
    // The run is checked as started right after the click, before the failure arrives.
    EXPECT_TRUE(tab->result()->isRunning());
    Card* card = resultCard(tab);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(cardTitle(card), u"ربحية المنتجات والربح الإجمالي"_qs);
    EXPECT_EQ(cardTexts(card), QStringList{u"تعذر إنشاء التقرير"_qs});
    // After a failure the choice and refresh controls must be usable again, so the user can retry.
    EXPECT_TRUE(tab->reportChoice()->isEnabled());
    EXPECT_TRUE(tab->refreshButton()->isEnabled());
}

TEST_F(RsReportsTabTest, PurchasesListEveryPurchaseOfThePeriod)
{
    // More purchases after the one of the 5th than a latest-200 list holds.
    addPurchase(u"old"_qs, QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 1000);
    // Voided purchases are listed but left out of the total. The one on the 2nd lies before the
    // period and must not appear.
    addPurchase(u"voided"_qs, QDateTime(QDate(2024, 3, 6), QTime(9, 0)), 700, u"voided"_qs);
    addPurchase(u"before"_qs, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), 5000);
    for (int i = 0; i < 200; ++i)
        addPurchase(u"late-%1"_qs.arg(i), QDateTime(QDate(2024, 3, 10), QTime(12, 0)).addSecs(i), 10);
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    tab->chooseReport(u"purchases"_qs);
    Card* card = resultCard(tab);
    ASSERT_NE(card, nullptr);
    auto* table = card->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    // 200 late rows plus the old and voided ones give 202 rows. "before" is outside the period.
    // Rows are ordered newest first, so the two early ones land at indexes 200 and 201.
    ASSERT_EQ(table->rowCount(), 202);
    const auto rowTexts = [&](int row) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(row, c)->text());
        return cells;
    };
    // Texts without Arabic letters are kept left to right in their cells.
    EXPECT_EQ(rowTexts(200),
              (QStringList{rsIsolatedLtr(u"2024-03-06"_qs), rsIsolatedLtr(u"voided"_qs), rsIsolatedLtr(u"700.00"_qs), u"ملغاة"_qs}));
    EXPECT_EQ(rowTexts(201),
              (QStringList{rsIsolatedLtr(u"2024-03-05"_qs), rsIsolatedLtr(u"old"_qs), rsIsolatedLtr(u"1,000.00"_qs), u"مرحّلة"_qs}));
    EXPECT_TRUE(table->item(201, 2)->font().bold());
    EXPECT_FALSE(table->item(201, 1)->font().bold());
    EXPECT_EQ(table->item(201, 1)->font().pointSize(), 12);
    EXPECT_EQ(table->item(201, 2)->font().pointSize(), 12);
    // The total is 1000 + 200 × 10 = 3000. The voided 700 is excluded.
    EXPECT_TRUE(cardTexts(card).contains(u"إجمالي المشتريات المرحّلة: "_qs + rsIsolatedLtr(u"3,000.00"_qs)));
}

// A report of hundreds of rows (the ledger of the period's movements)
// scrolls within its table under its header at every window from 420×600,
// its choices above it in view or brought into view by Tab: no table laid
// out taller than the window, no scroll bar inside another.
TEST_F(RsReportsTabTest, AReportOfHundredsOfRowsScrollsWithinItsTable)
{
    await(db().transaction([](db::Session& s) {
        // One transaction keeps the insert of 300 rows quick. Each second added keeps the
        // timestamps distinct.
        for (int i = 0; i < 300; ++i) {
            auto row = LocalRsMovementsCompanion::insert(u"mv-%1"_qs.arg(i), u"m1"_qs, u"main"_qs,
                                                         RsMovementType::adjustmentIn, 10,
                                                         QDateTime(QDate(2024, 3, 9), QTime(12, 0)).addSecs(i));
            row.beneficiaryId = kTenant;
            s.insert(row);
        }
    }));
    RsReportsTab* tab = openReports();
    ASSERT_NE(tab, nullptr);
    QWidget& window = activeWindow();
    tab->chooseReport(u"movements"_qs);
    QTableWidget* table = reportTable(tab);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 300);
    for (const QSize size : {QSize(420, 600), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        renderAt(window, size, u"restaurant-report-movements"_qs);
        EXPECT_TRUE(waitUntil([&] { return shownWhole(table->horizontalHeader()); })) << "the header is out of view";
        // The table must fit the window and scroll inside itself rather than growing the page.
        EXPECT_LE(table->height(), size.height());
        EXPECT_GT(table->verticalScrollBar()->maximum(), 0) << "the report scrolls within its table";
        EXPECT_TRUE(shownWhole(tab->reportChoice())) << "the choice of the report";
        EXPECT_EQ(scrollBarsInsideOthers(&window), QStringList());
        EXPECT_TRUE(reachable(tab->refreshButton())) << "the last of the choices";
        // Focus moves to the report choice with a Tab reason before the next size is rendered.
        tab->reportChoice()->setFocus(Qt::TabFocusReason);
    }
}
