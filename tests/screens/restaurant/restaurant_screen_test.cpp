/*
 * Exercises the restaurant stock screen through the fixture's application: who gets the tabs and
 * who gets the lock card, which captions the tab bar holds and how long each tab's page lives,
 * where the title row's arrow leads, and what stays put while a long tab scrolls. Each test signs
 * in, opens the screen through the router and reads the panel, its header and its tab bar. The
 * tests share nothing beyond the fixture's application, and livePages flushes pending deletions so
 * that a count of pages sees only the living ones.
 */
#include "screens/restaurant/count/rs_count_tab.h"
#include "screens/restaurant/dashboard/rs_dashboard_tab.h"
#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/purchases/rs_purchases_tab.h"
#include "screens/restaurant/recipes/rs_recipes_tab.h"
#include "screens/restaurant/reports/rs_reports_tab.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"
#include "support/screenshots.h"
#include "ui/card.h"
#include "ui/choice_row.h"
#include "ui/elided_label.h"
#include "ui/lock_card.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "widgets/status_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using RestaurantScreenTest = RestaurantFixture;

// The expected captions in tab-bar order, compared as a whole list, so both their order and their
// count of eight matter; index 1 is the master-data tab and index 7 the last one.
const QStringList kCaptions{u"لوحة التحكم"_qs,    u"المواد والموردون"_qs, u"المشتريات"_qs,
                            u"المخزون"_qs,        u"الوصفات"_qs,          u"الجرد"_qs,
                            u"الهدر والمصروفات"_qs, u"التقارير"_qs};

// The tab pages alive now, once the ones let go have gone.
int livePages(RestaurantPanel* panel)
{
    // Deferred deletions are delivered first, so a page already scheduled for deletion is not
    // counted; findChildren searches recursively, so a tab page nested anywhere under the panel is
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(panel->findChildren<RsDashboardTab*>().size() + panel->findChildren<RsMasterTab*>().size() +
               panel->findChildren<RsPurchasesTab*>().size() + panel->findChildren<RsInventoryTab*>().size() +
               panel->findChildren<RsRecipesTab*>().size() + panel->findChildren<RsCountTab*>().size() +
               panel->findChildren<RsWasteExpensesTab*>().size() + panel->findChildren<RsReportsTab*>().size());
}

} // namespace

// Only a main cashier's holder of "pos.restaurant.manage" (or an admin) gets
// the tabs; anyone else sees the lock card under the status bar, and the page
// follows a change of the signed-in user.
TEST_F(RestaurantScreenTest, OthersSeeOnlyTheLockedView)
{
    // Each case gives a role, its permissions as JSON, whether the device is a client, and the
    // expected outcome. For example, a manager holding only the inventory permission is locked
    // out, the same role with the restaurant permission gets the tabs, and an admin on a client
    // device is locked out.
    const struct {
        const char* role;
        const char* permissions;
        bool client;
        bool allowed;
    } cases[] = {
        {"cashier", "[]", false, false},
        {"manager", R"(["pos.inventory.manage"])", false, false},
        {"manager", R"(["pos.restaurant.manage"])", false, true},
        {"admin", "[]", false, true},
        {"admin", "[]", true, false},
    };
    // Each pass signs in a new user id, u1 to u5, so every case is a fresh sign-in.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + c.permissions + (c.client ? " client" : ""));
        // The client device role is written to preferences and the provider is invalidated so that
        // its next read sees it; only the last case sets it, so no earlier case is affected.
        if (c.client) {
            test.preferences->setString(u"device_role"_qs, u"client"_qs);
            providers().deviceRole.invalidate();
        }
        signIn(test, QString::fromLatin1(c.role), QString::fromLatin1(c.permissions), u"u%1"_qs.arg(++n));
        RestaurantScreen* screen = openScreen();
        ASSERT_NE(screen, nullptr);
        // The status bar is the frame's top bar whether or not access is allowed.
        EXPECT_NE(qobject_cast<StatusBar*>(screen->frame()->topBar()), nullptr);
        EXPECT_EQ(screen->panel() != nullptr, c.allowed);
        // This is an ASSERT because the locked branch below dereferences the lock card; exactly
        // one of the panel and the lock card exists.
        ASSERT_EQ(screen->lockCard() == nullptr, c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(screen->lockCard()->textLabel()->text(), u"ليس لديك صلاحية إدارة مخزن المواد الأولية (الشاملة).");
            EXPECT_EQ(screen->lockCard()->button()->text(), u"العودة للرئيسية");
            // Every label visible in the card carries either text or an image, so no line of the
            // card is blank.
            for (QLabel* label : screen->lockCard()->card()->findChildren<QLabel*>()) {
                if (label->isVisibleTo(screen->lockCard())) {
                    EXPECT_TRUE(!label->text().isEmpty() || !label->pixmap().isNull()) << "no empty title line";
                }
            }
        }
    }

    // The client role is cleared and the provider invalidated again, so that the admin below is
    // allowed.
    test.preferences->remove(u"device_role"_qs);
    providers().deviceRole.invalidate();
    signIn(test, u"admin"_qs, u"[]"_qs, u"boss"_qs);
    RestaurantScreen* screen = openScreen();
    ASSERT_NE(screen->panel(), nullptr);
    signIn(test, u"cashier"_qs, u"[]"_qs, u"clerk"_qs);
    // The user changes while the screen stays open, and the screen switches to the lock card only
    // some time after the sign-in call, which is why it is waited for.
    ASSERT_TRUE(waitUntil([&] { return screen->lockCard() != nullptr; }));
    EXPECT_EQ(screen->panel(), nullptr);
    screen->lockCard()->button()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/home");
}

// The eight captions in order, the first chosen; a tab's page lives only
// while it is shown, so coming back to a tab starts it afresh.
TEST_F(RestaurantScreenTest, OnlyTheShownTabIsAlive)
{
    signIn(test, u"admin"_qs);
    RestaurantScreen* screen = openScreen();
    RestaurantPanel* panel = screen->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->header()->titleLabel()->text(), u"مخزن المواد الأولية - الشاملة");
    QStringList captions;
    for (int i = 0; i < panel->tabBar()->count(); ++i)
        captions << panel->tabBar()->tabText(i);
    EXPECT_EQ(captions, kCaptions);
    EXPECT_EQ(panel->tabBar()->currentIndex(), 0);
    EXPECT_NE(qobject_cast<RsDashboardTab*>(panel->currentPage()), nullptr);
    EXPECT_EQ(livePages(panel), 1);

    panel->tabBar()->setCurrentIndex(1);
    auto* master = qobject_cast<RsMasterTab*>(panel->currentPage());
    ASSERT_NE(master, nullptr);
    // Choosing the second section marks this page, so that on a return a fresh page, back on
    // materials, can be told apart from the same page kept alive.
    master->sectionChoice()->button(1)->click();
    EXPECT_EQ(master->sectionChoice()->value(), RsMasterTab::suppliers);
    EXPECT_EQ(livePages(panel), 1);

    // The QPointer becomes null once the tab is destroyed, which shows that switching away deletes
    // the page rather than hiding it.
    QPointer<RsMasterTab> left(master);
    panel->tabBar()->setCurrentIndex(7);
    EXPECT_EQ(livePages(panel), 1);
    EXPECT_TRUE(left.isNull());
    panel->tabBar()->setCurrentIndex(1);
    master = qobject_cast<RsMasterTab*>(panel->currentPage());
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->sectionChoice()->value(), RsMasterTab::materials) << "started afresh";
    EXPECT_EQ(livePages(panel), 1);
}

// The title row's arrow leads home.
TEST_F(RestaurantScreenTest, TheTitleRowLeadsHome)
{
    signIn(test, u"admin"_qs);
    RestaurantPanel* panel = openScreen()->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->header()->backButton()->accessibleName(), u"العودة للرئيسية");
    panel->header()->backButton()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/home");
}

// On a window 600 tall a long tab scrolls under the title row and the tab
// bar, which stay where they are; where the tabs do not all fit, the bar
// shows arrows toward the others, wide enough for a fingertip.
TEST_F(RestaurantScreenTest, TitleAndTabsStayWhileALongTabScrolls)
{
    signIn(test, u"admin"_qs);
    QWidget& window = test.app->window();
    RestaurantScreen* screen = openScreen();
    ASSERT_NE(screen->panel(), nullptr);
    RestaurantPanel* panel = screen->panel();
    // The first tab is chosen because it grows long once its figures load.
    panel->tabBar()->setCurrentIndex(0); // the figures of the stock
    auto inWindow = [&window](QWidget* widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
    // Every size is 600 tall. The tab arrows are checked only at 420 and 800 wide.
    for (QSize size : {QSize(420, 600), QSize(800, 600), QSize(1280, 600)}) {
        SCOPED_TRACE(size.width());
        renderAt(window, size, u"restaurant-tabs"_qs);
        QScrollArea* scroll = nullptr;
        // The loop climbs from the shown page to its nearest scroll area ancestor.
        for (QWidget* up = panel->currentPage(); up && !scroll; up = up->parentWidget())
            scroll = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(scroll, nullptr);
        // Longer than the room once its figures are read.
        ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }))
            << "the tab is longer than the room";
        // The positions are taken in window coordinates before scrolling to the bottom; if they
        // are equal afterwards, the title and the tabs lie outside the scrolled area.
        const QRect title = inWindow(panel->header());
        const QRect tabs = inWindow(panel->tabBar());
        EXPECT_TRUE(window.rect().contains(title));
        EXPECT_TRUE(window.rect().contains(tabs));
        scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
        EXPECT_EQ(inWindow(panel->header()), title);
        EXPECT_EQ(inWindow(panel->tabBar()), tabs);
        if (size.width() > 800)
            continue;
        int arrows = 0;
        bool onward = false;
        // The bar's scroll arrows are its tool-button children. Only visible arrows are counted:
        // there must be exactly two, at least one of them enabled, each at least 40 px wide and
        // inside the bar.
        for (QToolButton* arrow : panel->tabBar()->findChildren<QToolButton*>()) {
            if (!arrow->isVisible())
                continue;
            ++arrows;
            onward = onward || arrow->isEnabled();
            EXPECT_GE(arrow->width(), 40);
            EXPECT_TRUE(tabs.contains(inWindow(arrow)));
        }
        EXPECT_EQ(arrows, 2);
        EXPECT_TRUE(onward) << "one arrow leads to the tabs out of view";
    }
}
