/*
 * Tests the restaurant dashboard tab and the pure function that turns an RsDashboard into seven
 * captioned, coloured figures. The fixture fixes the clock, signs in, and seeds sales, items,
 * theoretical consumption, waste and stock movements for the tenant straight into the local
 * database. Each tab test opens the dashboard page and waits on its asynchronous read through
 * result()->isRunning() or the figure card count. Then it compares the visible label texts and
 * card geometry with the expected ones.
 */
#include "screens/restaurant/common/rs_date_range_bar.h"
#include "screens/restaurant/common/rs_run_area.h"
#include "screens/restaurant/dashboard/rs_dashboard_figures.h"
#include "screens/restaurant/dashboard/rs_dashboard_tab.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "ui/app_colors.h"
#include "support/screenshots.h"
#include "ui/card.h"

#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// ARGB colours each figure is expected to carry; a test fails on any other shade, not just a
// different hue.
constexpr QRgb kRsGreen = 0xFF10B981;
constexpr QRgb kRsAmber = 0xFFF59E0B;
constexpr QRgb kRsRed = 0xFFF87171;
constexpr QRgb kRsLight = 0xFFF8FAFC;

class RsDashboardTabTest : public RestaurantFixture {
protected:
    void SetUp() override
    {
        // Every period in the tab tests is counted back from this fixed moment, so preset starts
        // and "before the week" seeds are stable.
        test.clock->set(QDateTime(QDate(2024, 3, 10), QTime(15, 0)));
        signIn(test, u"admin"_qs);
    }

    RsDashboardTab* openDashboard()
    {
        // Returns null when the screen or its panel is missing, and the cast also gives null if
        // page 0 is not the dashboard.
        RestaurantScreen* screen = openScreen();
        if (!screen || !screen->panel())
            return nullptr;
        screen->panel()->tabBar()->setCurrentIndex(0);
        return qobject_cast<RsDashboardTab*>(screen->panel()->currentPage());
    }

    // A completed sale (unless another status is given) of one product in a
    // currency at its exchange rate to the base currency.
    void addSale(const QString& id, const QString& productId, double quantity, double total, double rate,
                 QDateTime at, const QString& status = u"completed"_qs)
    {
        // Pre-incrementing m_sequence gives each seeded sale its own sequence number, starting at
        // 1.
        auto sale = LocalSaleEventsCompanion::insert(id, u"pos-1"_qs, ++m_sequence, u"INV-"_qs + id, u"shift"_qs,
                                                     u"me"_qs, total, u"cash"_qs, std::move(at));
        sale.beneficiaryId = kTenant;
        sale.exchangeRate = rate;
        // The dashboard is expected to add baseAmount, not total: 10 dollars at 600 counts as
        // 6000.
        sale.baseAmount = total * rate;
        // A rate of exactly 1.0 marks the base currency; any other rate seeds a dollar sale.
        sale.currencyCode = rate == 1.0 ? u"SDG"_qs : u"USD"_qs;
        sale.status = status;
        await(db().insert(sale));
        // One line per sale, with id saleId + "-1" and unit price total / quantity; addConsumption
        // points at that same line id.
        await(db().insert(LocalSaleItemsCompanion::insert(id + u"-1"_qs, id, productId, quantity, total / quantity,
                                                          total)));
    }

    void addProduct(const QString& id, const QString& name, double price)
    {
        auto product = LocalProductsCompanion::insert(id, name, price, test.clock->now());
        product.beneficiaryId = kTenant;
        await(db().insert(product));
    }

    QString addMaterial(const QString& id, const QString& name)
    {
        auto material = LocalRsMaterialsCompanion::insert(id, name, test.clock->now(), test.clock->now());
        material.beneficiaryId = kTenant;
        await(db().insert(material));
        return id;
    }

    void addMovement(const QString& id, const QString& materialId, const QString& type, double quantity,
                     std::optional<double> unitCost, QDateTime at)
    {
        auto move = LocalRsMovementsCompanion::insert(id, materialId, u"main"_qs, type, quantity, std::move(at));
        move.beneficiaryId = kTenant;
        move.unitCost = unitCost;
        await(db().insert(move));
    }

    void addWaste(const QString& id, double quantity, std::optional<double> cost, QDateTime at)
    {
        auto waste = LocalRsWasteCompanion::insert(id, u"beef"_qs, u"main"_qs, quantity, u"spoilage"_qs, std::move(at));
        waste.beneficiaryId = kTenant;
        waste.cost = cost;
        await(db().insert(waste));
    }

    void addConsumption(const QString& saleId, double cost, QDateTime at)
    {
        // The fixed quantity of 100 does not feed the cost; only totalCost is set per call and
        // summed as material cost.
        auto row = LocalRsTheoreticalCompanion::insert(saleId + u"-t"_qs, saleId, saleId + u"-1"_qs, u"burger"_qs,
                                                       u"recipe"_qs, u"beef"_qs, u"main"_qs, 100, std::move(at));
        row.beneficiaryId = kTenant;
        row.totalCost = cost;
        await(db().insert(row));
    }

    // The texts the result area shows once the read has ended.
    static QStringList shownTexts(RsDashboardTab* tab)
    {
        // Without this wait the labels could still belong to the previous read or the loading
        // state.
        EXPECT_TRUE(waitUntil([&] { return !tab->result()->isRunning(); }));
        QStringList texts;
        // Texts keep the order findChildren returns, which the ranking check relies on; hidden
        // labels are skipped.
        for (const QLabel* label : tab->result()->findChildren<QLabel*>())
            if (label->isVisibleTo(tab))
                texts.append(label->text());
        return texts;
    }

    qint64 m_sequence = 0;
};

// A figure card's texts from the top: caption, value and the line under it.
QStringList dashboardCardTexts(const Card* card)
{
    QStringList texts;
    // Empty labels are skipped, so a card without a line under its value gives only two texts.
    for (const QLabel* label : card->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

} // namespace

TEST(RsDashboardFigures, CardsReadTheirFiguresInTheirColours)
{
    // A default RsDashboard is all zeros, the case where food cost has no share and shows a dash.
    RsDashboard quiet;
    RsDashboard busy;
    busy.sales = 12000;
    busy.materialCost = 15000;
    busy.wasteCost = 120.5;
    busy.countVariance = -450;
    busy.lowStockCount = 3;
    RsDashboard counted;
    counted.sales = 8000;
    counted.materialCost = 2000;
    counted.countVariance = 75;
    // Each case lists the seven expected value texts and colours in the same order as captions.
    const struct {
        const char* name;
        RsDashboard dashboard;
        std::vector<std::pair<QString, QRgb>> values;
    } cases[] = {
        {"a day without sales",
         quiet,
         {{u"0.00"_qs, kRsGreen},
          {u"0.00"_qs, kRsAmber},
          {u"0.00"_qs, kRsGreen},
          {u"—"_qs, kRsLight},
          {u"0"_qs, kRsLight},
          {u"0.00"_qs, kRsRed},
          {u"0.00"_qs, kRsLight}}},
        {"costs above sales, low stock and a short count",
         busy,
         {{u"12,000.00"_qs, kRsGreen},
          {u"15,000.00"_qs, kRsAmber},
          {u"-3,000.00"_qs, kRsRed},
          {u"125.0%"_qs, kRsLight},
          {u"3"_qs, kRsAmber},
          {u"120.50"_qs, kRsRed},
          {u"-450.00"_qs, kRsRed}}},
        {"a count that found more",
         counted,
         {{u"8,000.00"_qs, kRsGreen},
          {u"2,000.00"_qs, kRsAmber},
          {u"6,000.00"_qs, kRsGreen},
          {u"25.0%"_qs, kRsLight},
          {u"0"_qs, kRsLight},
          {u"0.00"_qs, kRsRed},
          {u"75.00"_qs, kRsLight}}},
    };
    const QStringList captions = {u"المبيعات"_qs,        u"تكلفة المواد"_qs, u"الربح الإجمالي"_qs,
                                  u"نسبة تكلفة الطعام"_qs, u"مواد ناقصة"_qs,   u"الهدر"_qs,
                                  u"انحراف المخزون (الجرد)"_qs};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Busy case traced: gross profit 12000 − 15000 = −3000 turns red, and food cost 15000 /
        // 12000 gives 125.0%; in the counted case 2000 / 8000 gives 25.0%.
        const std::vector<RsDashboardFigure> figures = rsDashboardFigures(c.dashboard);
        ASSERT_EQ(figures.size(), 7u);
        for (size_t i = 0; i < figures.size(); ++i) {
            SCOPED_TRACE(captions[int(i)].toStdString());
            EXPECT_EQ(figures[i].caption, captions[int(i)]);
            EXPECT_EQ(figures[i].value, c.values[i].first);
            EXPECT_EQ(figures[i].colour, c.values[i].second);
        }
        // Only gross profit and the count variance carry a line under the value; the others must
        // have none.
        EXPECT_EQ(figures[2].sub, u"ليس صافي الربح"_qs);
        EXPECT_EQ(figures[6].sub, u"من تسويات الجرد"_qs);
        for (size_t i : {0, 1, 3, 4, 5})
            EXPECT_EQ(figures[i].sub, std::nullopt);
    }
}

TEST_F(RsDashboardTabTest, PresetsSetWholeDaysEndingToday)
{
    RsDashboardTab* tab = openDashboard();
    ASSERT_NE(tab, nullptr);
    // The range text is wrapped in Unicode left-to-right isolate marks so the dates keep their
    // order inside right-to-left text.
    EXPECT_EQ(tab->rangeBar()->button()->text(), QChar(0x2066) + u"2024-03-10  →  2024-03-10"_qs + QChar(0x2069));
    const struct {
        int preset;
        QDate first;
    } cases[] = {{1, QDate(2024, 3, 4)}, {2, QDate(2024, 2, 10)}, {0, QDate(2024, 3, 10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        tab->presetButton(c.preset)->click();
        // A click starts a new read at once rather than keeping the old figures.
        EXPECT_TRUE(tab->result()->isRunning()) << "the figures on show are dropped";
        EXPECT_EQ(tab->periodStart().date(), c.first);
        EXPECT_EQ(tab->periodEnd(), test.clock->now());
        EXPECT_EQ(tab->rangeBar()->start().date(), c.first);
        // Presets act as one-shot buttons; none stays checked after its period is set.
        EXPECT_FALSE(tab->presetButton(c.preset)->isChecked());
        EXPECT_TRUE(waitUntil([&] { return tab->figureCards().size() == 7; }));
    }
}

TEST_F(RsDashboardTabTest, AQuietDayShowsZerosAndTheEmptyLists)
{
    RsDashboardTab* tab = openDashboard();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->figureCards().size() == 7; }));
    const QList<Card*> cards = tab->figureCards();
    EXPECT_EQ(dashboardCardTexts(cards[0]), (QStringList{u"المبيعات"_qs, u"0.00"_qs}));
    EXPECT_EQ(dashboardCardTexts(cards[2]), (QStringList{u"الربح الإجمالي"_qs, u"0.00"_qs, u"ليس صافي الربح"_qs}));
    // With zero sales the food cost share has no divisor, so a dash replaces a percentage.
    EXPECT_EQ(dashboardCardTexts(cards[3]), (QStringList{u"نسبة تكلفة الطعام"_qs, u"—"_qs}));
    const QStringList texts = shownTexts(tab);
    EXPECT_TRUE(texts.contains(u"لا مبيعات في الفترة"_qs));
    EXPECT_TRUE(texts.contains(u"أنشئ وصفات لعرض التكلفة"_qs));
}

// The figure cards share the whole width in as many columns of at least 190
// as fit, one under the other on a narrow screen: no row leaves half of
// the page empty.
TEST_F(RsDashboardTabTest, FigureCardsShareTheWholeWidth)
{
    RsDashboardTab* tab = openDashboard();
    ASSERT_NE(tab, nullptr);
    QWidget& window = test.app->window();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return tab->figureCards().size() == 7; }));
    for (const int width : {420, 800, 1280}) {
        SCOPED_TRACE(width);
        renderAt(window, {width, 600}, u"restaurant-dashboard-cards"_qs);
        // Cards are grouped into rows by their top edge, keeping each row's leftmost and rightmost
        // pixel.
        const auto rowsFill = [&] {
            const QList<Card*> cards = tab->figureCards();
            if (cards.size() != 7)
                return false;
            const QWidget* holder = cards.front()->parentWidget();
            // QMap sorts by top, so values() lists the rows from top to bottom.
            QMap<int, std::pair<int, int>> rows; // top → leftmost, rightmost
            for (const Card* card : cards) {
                if (card->width() < 190)
                    return false;
                const QRect place = card->geometry();
                auto row = rows.find(place.top());
                if (row == rows.end())
                    row = rows.insert(place.top(), {place.left(), place.right()});
                row->first = std::min(row->first, place.left());
                row->second = std::max(row->second, place.right());
            }
            // Every full row spans the holder; the last may be shorter.
            const QList<std::pair<int, int>> spans = rows.values();
            // Each row except the last must reach within a pixel or two of both edges of the
            // holder.
            for (int i = 0; i + 1 < spans.size(); ++i)
                if (spans[i].first > 1 || spans[i].second < holder->width() - 2)
                    return false;
            return true;
        };
        EXPECT_TRUE(rowsFill());
    }
}

TEST_F(RsDashboardTabTest, AFailedReadSaysSoAndRefreshTriesAgain)
{
    RsDashboardTab* tab = openDashboard();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->figureCards().size() == 7; }));
    // Removing the waste table makes the next read fail.
    dropTable(u"local_rs_waste"_qs);
    tab->refreshButton()->click();
    EXPECT_EQ(shownTexts(tab), QStringList{u"تعذر تحميل لوحة التحكم"_qs});
    EXPECT_TRUE(tab->figureCards().isEmpty());
    // After the failure the controls are enabled again, so the user can retry.
    EXPECT_TRUE(tab->presetButton(1)->isEnabled());
    EXPECT_EQ(tab->refreshButton()->accessibleName(), u"تحديث"_qs);
}

TEST_F(RsDashboardTabTest, TheCardsOfAWeekAddUpItsLedger)
{
    const auto day = [](int d, int hour) { return QDateTime(QDate(2024, 3, d), QTime(hour, 0)); };
    addProduct(u"burger"_qs, u"برجر"_qs, 2500);
    addProduct(u"tea"_qs, u"شاي"_qs, 10);
    addMaterial(u"beef"_qs, u"لحم"_qs);
    addMaterial(u"flour"_qs, u"دقيق"_qs);
    // Two currencies: 10 000 in the base currency and 10 dollars at 600.
    addSale(u"s1"_qs, u"burger"_qs, 4, 10000, 1.0, day(9, 12));
    addSale(u"s2"_qs, u"tea"_qs, 1, 10, 600.0, day(10, 9));
    addSale(u"s3"_qs, u"burger"_qs, 2, 5000, 1.0, day(1, 12));                       // before the week
    addSale(u"s4"_qs, u"burger"_qs, 8, 20000, 1.0, day(8, 12), u"cancelled"_qs); // not completed
    addConsumption(u"s1"_qs, 4000, day(9, 12));
    addWaste(u"w1"_qs, 300, 750.0, day(5, 20));
    addWaste(u"w2"_qs, 50, std::nullopt, day(6, 20));
    addWaste(u"w3"_qs, 80, 999.0, day(2, 20)); // before the week
    addMovement(u"p1"_qs, u"flour"_qs, u"PURCHASE"_qs, 5000, 0.2, day(4, 8));
    // The count found 200 g of beef fewer than the book and 40 more without a cost.
    addMovement(u"c1"_qs, u"beef"_qs, u"COUNT_ADJUSTMENT"_qs, -200, 2.5, day(7, 22));
    addMovement(u"c2"_qs, u"beef"_qs, u"COUNT_ADJUSTMENT"_qs, 40, std::nullopt, day(7, 22));

    RsDashboardTab* tab = openDashboard();
    ASSERT_NE(tab, nullptr);
    tab->presetButton(1)->click();
    // Week totals traced: sales 10000 + 10 × 600 = 16000, while s3 is too early and s4 is
    // cancelled. Material cost is the 4000 of consumption, not the purchase. Profit is 16000 −
    // 4000 = 12000 and food cost 4000 / 16000 is 25.0%.
    ASSERT_TRUE(waitUntil([&] { return tab->figureCards().size() == 7; }));
    const QList<Card*> cards = tab->figureCards();
    // Waste is 750 because w2 has no cost and w3 is too early. Variance is −200 × 2.5 = −500, and
    // the uncosted +40 adds nothing.
    const QStringList values[] = {
        {u"المبيعات"_qs, u"16,000.00"_qs},
        {u"تكلفة المواد"_qs, u"4,000.00"_qs},
        {u"الربح الإجمالي"_qs, u"12,000.00"_qs, u"ليس صافي الربح"_qs},
        {u"نسبة تكلفة الطعام"_qs, u"25.0%"_qs},
        {u"مواد ناقصة"_qs, u"1"_qs},
        {u"الهدر"_qs, u"750.00"_qs},
        {u"انحراف المخزون (الجرد)"_qs, u"-500.00"_qs, u"من تسويات الجرد"_qs},
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dashboardCardTexts(cards[i]), values[i]);
    // Ranked by revenue: the one dear burger order above the tea bought in dollars.
    const QStringList texts = shownTexts(tab);
    // Ranking uses base amounts: burger 10000 against tea 6000, even though tea was paid in
    // dollars.
    const qsizetype burger = texts.indexOf(u"برجر"_qs);
    const qsizetype tea = texts.indexOf(u"شاي"_qs);
    ASSERT_GE(burger, 0);
    ASSERT_GE(tea, 0);
    EXPECT_LT(burger, tea);
    // The label right after each product name holds its sold quantity.
    EXPECT_EQ(texts.value(burger + 1), u"4"_qs);
    EXPECT_EQ(texts.value(tea + 1), u"1"_qs);
    EXPECT_TRUE(texts.contains(u"أنشئ وصفات لعرض التكلفة"_qs));
}
