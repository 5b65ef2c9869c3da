/*
 * Tests the home screen through HomeFixture, which seeds a signed-in employee with a role, a
 * permission list, a device role and an optional open shift, then routes to /home in a shown
 * window. Cards are named by matching their text against kTitles, and dimmed ones are reported
 * with " off". Function keys F1 to F6 go to the focused widget and either push a route or leave an
 * error in the snack bar. Phone events come through the SocketBridgeService singleton: a
 * connection event only raises a snack bar, while other payloads are stored as pending rows and
 * shown in a dialog whose answer updates the row. Many checks use waitUntil because the screen
 * reacts to shift, user and database changes a turn of the event loop later.
 */
#include "home_fixture.h"

#include "screens/home/incoming_notification_dialog.h"
#include "screens/home/menu_grid_layout.h"
#include "screens/home/phone_connection_dialog.h"
#include "screens/sale/sale_screen.h"
#include "support/open_dialog.h"
#include "services/phone/socket_bridge_service.h"
#include "ui/snack_bar_host.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::HomeFixture;
using norvelle::testing::HomeSetup;
using norvelle::testing::waitUntil;
using json = nlohmann::ordered_json;
using Answer = IncomingNotificationDialog::Answer;

namespace {

// Maps each route to its card's exact text. shownCards searches it by text, so a card missing from
// here shows as "? " plus its text and fails the comparison visibly.
const std::map<QString, QString> kTitles = {
    {u"/sale"_qs, u"🛒 شاشة البيع"_qs},
    {u"/products"_qs, u"📦 إدارة الأصناف"_qs},
    {u"/users"_qs, u"👥 إدارة المستخدمين"_qs},
    {u"/reports"_qs, u"📊 التقارير والإحصائيات"_qs},
    {u"/tables"_qs, u"🍽️ الطاولات"_qs},
    {u"/restaurant"_qs, u"🏭 مخزن المواد الأولية - الشاملة"_qs},
    {u"/inventory/items"_qs, u"📦 مخزن المواد الأولية - العادية"_qs},
    {u"/inventory/transactions"_qs, u"📥 معاملات المخزن"_qs},
    {u"/settings"_qs, u"⚙️ الإعدادات"_qs},
};

// The cards as "<route>" when they open and "<route> off" when dimmed.
QStringList shownCards(const HomeScreen& home)
{
    QStringList shown;
    for (const MenuCard* card : home.cards()) {
        // A linear search by value over the nine entries, since the map is keyed by route.
        auto route = std::find_if(kTitles.begin(), kTitles.end(), [&](const auto& t) { return t.second == card->text(); });
        const QString name = route == kTitles.end() ? u"? "_qs + card->text() : route->first;
        // For example, a dimmed sale card gives "/sale off".
        shown << (card->isAvailable() ? name : name + u" off"_qs);
    }
    return shown;
}

bool focusInside(QWidget* page)
{
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget, e.g. no active window, this is false.
    return focus && (focus == page || page->isAncestorOf(focus));
}

void press(int key, bool autoRepeat = false)
{
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    // sendEvent delivers at once, so a route the key pushes is already current when press returns.
    QApplication::sendEvent(focus, &down);
    // A page the key opened gives its focus out a turn later: meanwhile
    // the window has the keys.
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    // The focus is read again because the press may have moved or removed it; the fallback keeps
    // the release from going to a null receiver.
    QWidget* stillFocused = QApplication::focusWidget();
    QApplication::sendEvent(stillFocused ? stillFocused : QApplication::activeWindow(), &up);
}

std::vector<LocalReadNotification> storedNotifications(ProviderGraph& providers)
{
    AppDatabase& db = *providers.database.read();
    auto& t = db.localReadNotifications();
    // Ordered by readAt, so index 0 is the oldest stored event.
    return await(db.get(db::select(t).orderBy({t.readAt.asc()})));
}

// The phone-event dialog on screen, if any. (A closed one may wait for its
// deletion until the event loop runs.)
IncomingNotificationDialog* openNotificationDialog(HomeScreen* home)
{
    // A null home, as when another page is current, gives nullptr.
    if (home) {
        for (auto* dialog : home->findChildren<IncomingNotificationDialog*>())
            if (dialog->isVisible())
                return dialog;
    }
    return nullptr;
}

} // namespace

TEST(HomeScreen, CardsFollowRolePermissionsShiftAndDevice)
{
    const struct {
        const char* name;
        HomeSetup setup;
        QStringList cards;
    } cases[] = {
        {"admin with a shift: everything",
         {"admin", "[]", true, false},
         {"/sale", "/products", "/users", "/reports", "/tables", "/restaurant", "/inventory/items",
          "/inventory/transactions", "/settings"}},
        {"admin without a shift: the shift's areas dimmed",
         {"admin", "[]", false, false},
         {"/sale off", "/products", "/users", "/reports", "/tables off", "/restaurant", "/inventory/items",
          "/inventory/transactions off", "/settings"}},
        {"table managers alone reach the tables",
         {"cashier", R"(["pos.table.manage"])", true, false},
         {"/sale off", "/products off", "/users off", "/reports off", "/tables", "/settings"}},
        {"sale and ledger without the shift's other rights",
         {"cashier", R"(["pos.sale.create","pos.report.view","pos.inventory.manage"])", true, false},
         {"/sale", "/products off", "/users off", "/reports", "/tables off", "/inventory/items",
          "/inventory/transactions", "/settings"}},
        {"restaurant stock needs no shift; tables do",
         {"manager", R"(["pos.restaurant.manage","pos.table.order.create"])", false, false},
         {"/sale off", "/products off", "/users off", "/reports off", "/tables off", "/restaurant", "/settings"}},
        {"an unreadable permission list grants nothing",
         {"manager", "not json", true, false},
         {"/sale off", "/products off", "/users off", "/reports off", "/tables off", "/settings"}},
        {"a client device: tables and settings only",
         {"admin", "[]", true, true},
         {"/tables", "/settings"}},
        {"a client device without a shift",
         {"cashier", R"(["pos.table.order.create","pos.inventory.manage","pos.restaurant.manage"])", false, true},
         {"/tables off", "/settings"}},
    };
    // Each case builds its own fixture, so no shift, user or device role carries over from the
    // last one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeFixture f(c.setup);
        HomeScreen* home = f.openHome();
        ASSERT_NE(home, nullptr);
        // The lists compare in order. A route that is absent means no card at all, unlike " off":
        // a client device shows only /tables and /settings.
        EXPECT_EQ(shownCards(*home), c.cards);
    }
}

// The screen follows the open shift and the signed-in user without being
// opened again.
TEST(HomeScreen, CardsFollowTheShiftAndTheUserWhileShown)
{
    // The sale right without a shift: the sale card starts dimmed.
    HomeFixture f({"cashier", R"(["pos.sale.create"])", false, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(shownCards(*home).first(), u"/sale off");

    // Opening the shift through its notifier is enough; the shown screen updates itself later,
    // hence the wait.
    ASSERT_TRUE(await(f.providers().currentShift.read()->open(u"e1"_qs, 0)));
    ASSERT_TRUE(waitUntil([&] { return shownCards(*home).first() == u"/sale"; }));

    await(f.providers().authService.read()->logout());
    // With no user the sale right is gone, so the card dims again even though the shift stays
    // open.
    f.providers().currentUser.set(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return shownCards(*home).first() == u"/sale off"; }));
}

TEST(HomeScreen, OpenCardsPushTheirRouteAndDimmedOnesSayWhy)
{
    HomeFixture f({"admin", "[]", true, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    // An admin with a shift sees all nine cards, one per kTitles entry.
    ASSERT_EQ(home->cards().size(), 9u);
    for (const auto& [route, title] : kTitles) {
        SCOPED_TRACE(route.toStdString());
        auto card = std::find_if(home->cards().begin(), home->cards().end(),
                                 [&](MenuCard* c) { return c->text() == title; });
        ASSERT_NE(card, home->cards().end());
        // Tapped, or pressed with the keys a cashier at the keyboard uses.
        for (const int how : {0, int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
            SCOPED_TRACE(how);
            if (how == 0)
                QTest::mouseClick(*card, Qt::LeftButton);
            else
                QTest::keyClick(*card, Qt::Key(how));
            EXPECT_EQ(f.router().currentPath(), route);
            // canPop shows the route was pushed rather than replacing /home, and pop must bring
            // /home back before the next try.
            EXPECT_TRUE(f.router().canPop()) << "pushed over the home screen";
            f.router().pop();
            ASSERT_EQ(f.router().currentPath(), u"/home");
        }
    }

    // Closing the shift dims the first card, the sale card, after an event-loop turn.
    ASSERT_TRUE(await(f.providers().currentShift.read()->close(0)));
    ASSERT_TRUE(waitUntil([&] { return !home->cards().front()->isAvailable(); }));
    MenuCard* sale = home->cards().front();
    // The products card stays available because it needs no shift (see the admin-without-shift
    // case above).
    MenuCard* products = home->cards().at(1);
    QTest::mouseClick(sale, Qt::LeftButton);
    // A dimmed card does not navigate; it puts its reason in the snack bar instead.
    EXPECT_EQ(f.router().currentPath(), u"/home");
    EXPECT_EQ(f.test.app->context().snackBar.currentText(), u"الرجاء فتح وردية أولاً قبل فتح شاشة البيع")
        << "a dimmed card says why it does not open";

    // Dimmed: a dimmed card is drawn darker than an enabled one.
    const auto brightness = [](QWidget* w) {
        // Grabs a 240x100 area from each card's top-left corner.
        const QImage image = w->grab(QRect(QPoint(0, 0), QSize(240, 100))).toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        // Mean gray level per pixel, from 0 to 255.
        return double(sum) / (image.width() * image.height());
    };
    // The dimmed card must be darker by more than 2 gray levels on average.
    EXPECT_LT(brightness(sale) + 2, brightness(products));
}

TEST(HomeScreen, GridColumnsFollowTheGridsWidth)
{
    const struct {
        int width;
        int columns;
        double aspect;
    } cases[] = {{599, 1, 2.4}, {600, 2, 1.3}, {999, 2, 1.3}, {1000, 3, 1.3}, {1600, 3, 1.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget grid;
        // Right to left, so the first item is expected against the right edge.
        grid.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new MenuGridLayout(&grid);
        std::vector<QWidget*> items;
        for (int i = 0; i < 9; ++i) {
            items.push_back(new QWidget(&grid));
            layout->addWidget(items.back());
        }
        // heightForWidth gives the height nine items need at this width, and setGeometry then
        // places them.
        const int height = layout->heightForWidth(c.width);
        layout->setGeometry(QRect(0, 0, c.width, height));

        std::set<int> columns;
        for (QWidget* item : items)
            columns.insert(item->x());
        EXPECT_EQ(int(columns.size()), c.columns);
        const QRect first = items.front()->geometry();
        EXPECT_NEAR(double(first.width()) / first.height(), c.aspect, 0.02);
        // right() is x + width - 1, so the first card touches the grid's right edge.
        EXPECT_EQ(first.right(), c.width - 1) << "the first card stands at the start side";
        // The last item ends on the layout's last pixel row, so the computed height is neither
        // short nor padded.
        EXPECT_EQ(items.back()->geometry().bottom(), height - 1) << "the height holds every row";
    }
}

// The keys read the shift and the permissions at the press, whatever the
// device role, and work while the focus is anywhere inside the screen.
TEST(HomeScreen, FunctionKeysOpenOrRefuse)
{
    const QString noShiftSale = u"الرجاء فتح وردية أولاً قبل فتح شاشة البيع"_qs;
    const QString noRightSale = u"ليس لديك صلاحية للوصول إلى شاشة البيع"_qs;
    const QString products = u"عذراً، ليس لديك صلاحية للوصول إلى شاشة الأصناف"_qs;
    const QString users = u"عذراً، ليس لديك صلاحية للوصول إلى شاشة المستخدمين"_qs;
    const QString reports = u"عذراً، ليس لديك صلاحية للوصول إلى شاشة التقارير"_qs;
    const QString noShiftTables = u"الرجاء فتح وردية أولاً قبل فتح شاشة الطاولات"_qs;
    const QString noRightTables = u"ليس لديك صلاحية للوصول إلى شاشة الطاولات"_qs;
    // The first two cases differ only in the shift: without one, F1 and F6 report the missing
    // shift before any missing right. F5 opens settings in every case.
    const struct {
        const char* name;
        HomeSetup setup;
        QString f1to6[6]; // a route, or the red refusal
    } cases[] = {
        {"nothing granted, no shift",
         {"cashier", "[]", false, false},
         {noShiftSale, products, users, reports, u"/settings"_qs, noShiftTables}},
        {"nothing granted, a shift",
         {"cashier", "[]", true, false},
         {noRightSale, products, users, reports, u"/settings"_qs, noRightTables}},
        {"everything granted but no shift",
         {"admin", "[]", false, false},
         {noShiftSale, u"/products"_qs, u"/users"_qs, u"/reports"_qs, u"/settings"_qs, noShiftTables}},
        {"every key's right and a shift",
         {"cashier", R"(["pos.sale.create","pos.product.manage","pos.user.manage","pos.report.view","pos.table.order.create"])",
          true, false},
         {u"/sale"_qs, u"/products"_qs, u"/users"_qs, u"/reports"_qs, u"/settings"_qs, u"/tables"_qs}},
        {"table managers with a shift",
         {"waiter", R"(["pos.table.manage"])", true, false},
         {noRightSale, products, users, reports, u"/settings"_qs, u"/tables"_qs}},
        {"a client device still opens the areas it has no card for",
         {"cashier", R"(["pos.product.manage","pos.sale.create"])", true, true},
         {u"/sale"_qs, u"/products"_qs, users, reports, u"/settings"_qs, noRightTables}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeFixture f(c.setup);
        HomeScreen* home = f.openHome();
        ASSERT_NE(home, nullptr);
        // Once shown, the screen passes the focus to a child widget and never keeps it on the page
        // itself.
        ASSERT_TRUE(waitUntil([&] { return focusInside(home); })) << "the screen takes the focus once shown";
        EXPECT_FALSE(home->hasFocus()) << "the page is no stop of its own";
        SnackBarHost& snack = f.test.app->context().snackBar;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i + 1);
            const QString& expected = c.f1to6[i];
            // A fresh success message before each key means a refusal must appear as a new Error
            // message, not a leftover from the previous key.
            snack.showMessage(u"-"_qs, SnackBarHost::Kind::Success);
            // Every other key is pressed with the focus on a card.
            if (i % 2 == 1)
                home->cards().back()->setFocus();
            ASSERT_TRUE(focusInside(home));
            // Qt's F-key codes are consecutive, so Key_F1 + i is F1 to F6.
            press(Qt::Key_F1 + i);
            // A leading '/' marks a route; anything else is the refusal text.
            if (expected.startsWith(u'/')) {
                EXPECT_EQ(f.router().currentPath(), expected);
                f.router().pop();
                ASSERT_EQ(f.router().currentPath(), u"/home");
                // After the pop the screen takes the focus back, so the next key reaches it.
                ASSERT_TRUE(waitUntil([&] { return focusInside(home); })) << "the keys work again on return";
            } else {
                EXPECT_EQ(f.router().currentPath(), u"/home");
                EXPECT_EQ(snack.currentText(), expected);
                EXPECT_EQ(snack.currentKind(), SnackBarHost::Kind::Error);
            }
        }
    }
}

// The shift opened (here by its service, as the bar's dialog does) while
// the keys are on a card: the cards follow the shift, the card goes with
// them, and the keys stay on the page all the same, where a function key
// still opens its area.
TEST(HomeScreen, KeysStayOnThePageWhenItsCardsFollowTheShift)
{
    HomeFixture f({"admin", "[]", false, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return focusInside(home); }));
    // The focus goes to a card before the shift opens and the cards change.
    home->cards().back()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(await(f.providers().currentShift.read()->open(u"e1"_qs, 0)));
    ASSERT_TRUE(waitUntil([&] { return shownCards(*home).first() == u"/sale"; }));
    EXPECT_TRUE(waitUntil([&] { return focusInside(home); }));
    // Sent to the window handle, so the key takes Qt's normal path to whichever widget now holds
    // the focus.
    QTest::keyClick(f.test.app->window().windowHandle(), Qt::Key_F2);
    EXPECT_EQ(f.router().currentPath(), u"/products");
}

// A reader's scan right behind F1: its keys come while the sale screen is
// still being entered, before anything in it has the focus, and reach its
// search field whole, which looks the code up. At the day's first opening
// the screen shows its search field only once it has read its products:
// the keys wait for it.
TEST(HomeScreen, AScanTypedRightBehindF1ReachesTheSaleScreen)
{
    // One pass with the product list already loaded and one where the sale screen reads it as it
    // opens.
    for (const bool productsReadBefore : {true, false}) {
        SCOPED_TRACE(productsReadBefore ? "products read before" : "products read as the screen opens");
        HomeFixture f({"admin", "[]", true, false});
        // The product belongs to tenant t1, the same beneficiary the fixture gives the employee,
        // and has barcode 111.
        auto tea = LocalProductsCompanion::insert(u"tea"_qs, u"شاي"_qs, 2.5, QDateTime::currentDateTime());
        tea.beneficiaryId = u"t1"_qs;
        tea.barcode = u"111"_qs;
        await(f.providers().database.read()->insert(tea));
        if (productsReadBefore) {
            // As after the first sale of the day; with the product in it (a
            // list read before the product was written reads again once the
            // write is announced).
            const LiveList<LocalProduct> products = f.providers().products.read();
            // Waits until the live list holds exactly the one product.
            ASSERT_TRUE(waitUntil([&] { return products->hasValue() && products->value()->size() == 1; }));
        }
        HomeScreen* home = f.openHome();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitUntil([&] { return focusInside(home); }));
        // Queued together, as the system hands on keys that came at once.
        QWindow* window = f.test.app->window().windowHandle();
        // F1, three "1" digits and Return, each sent as a press and a release.
        const std::pair<Qt::Key, QString> keys[] = {
            {Qt::Key_F1, {}}, {Qt::Key_1, u"1"_qs}, {Qt::Key_1, u"1"_qs}, {Qt::Key_1, u"1"_qs}, {Qt::Key_Return, u"\r"_qs}};
        for (const auto& [key, text] : keys)
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(window, new QKeyEvent(type, key, Qt::NoModifier, text));
        // waitUntil runs the event loop, which delivers the queued keys.
        ASSERT_TRUE(waitUntil([&] { return f.router().currentPath() == u"/sale"; }));
        auto* sale = qobject_cast<SaleScreen*>(f.router().currentPage());
        ASSERT_NE(sale, nullptr);
        // The cart gains one line once barcode 111 has been looked up.
        EXPECT_TRUE(waitUntil([&] { return sale->cart().size() == 1; }));
    }
}

TEST(HomeScreen, HeldReleasedAndOtherKeysOpenNothing)
{
    HomeFixture f({"admin", "[]", true, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return focusInside(home); }));
    // An auto-repeated F5 must not open settings.
    press(Qt::Key_F5, /*autoRepeat=*/true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    // A lone release sent to the page must not open anything either.
    QApplication::sendEvent(home, &release);
    press(Qt::Key_F7);
    // F7 and F12 have no area.
    press(Qt::Key_F12);
    EXPECT_EQ(f.router().currentPath(), u"/home");
    // Nothing was pushed at all, not just popped back.
    EXPECT_FALSE(f.router().canPop());
}

TEST(HomeScreen, StartsThePhoneBridgeAndItsPhoneButtonOpensTheConnectionDialog)
{
    HomeFixture f({"admin", "[]", false, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    // Opening the home screen has started the singleton bridge: it has a session id and is
    // listening.
    SocketBridgeService& bridge = SocketBridgeService::instance();
    EXPECT_EQ(bridge.deviceName(), u"Norvelle-Pos-pos-1");
    EXPECT_FALSE(bridge.sessionId().isEmpty());
    EXPECT_TRUE(bridge.isListening());
    EXPECT_EQ(home->phoneButton()->toolTip(), u"ربط الهاتف");
    EXPECT_EQ(home->phoneButton()->accessibleName(), u"ربط الهاتف");

    home->phoneButton()->click();
    // The phone button opens the connection dialog, which can be dismissed; OK closes it.
    auto* dialog = norvelle::testing::openDialog<PhoneConnectionDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), u"ربط التطبيق الخارجي بالهاتف");
    EXPECT_TRUE(dialog->isDismissible());
    dialog->okButton()->click();
    EXPECT_TRUE(waitUntil([&] { return norvelle::testing::openDialog<PhoneConnectionDialog>(0) == nullptr; }));
}

TEST(HomeScreen, IncomingNotificationTexts)
{
    const struct {
        const char* payload;
        IncomingNotificationText text;
    } cases[] = {
        {R"({"notification":{"title":"تحويل","body":"وصل"},"transaction":{"amount":500,"currency":"SDG","bank":"بنك الخرطوم","bankName":"x"}})",
         {u"تحويل"_qs, u"وصل"_qs, u"المبلغ: 500 SDG"_qs, u"البنك: بنك الخرطوم"_qs}},
        {R"({"notification":{"title":"تحويل"},"transaction":{"amount":12.5,"bankName":"فيصل"}})",
         {u"تحويل"_qs, u"تم استلام بيانات من الهاتف"_qs, u"المبلغ: 12.5 "_qs, u"البنك: فيصل"_qs}},
        {R"({"notification":{"title":null,"body":"<b>وصل</b>"},"transaction":{}})",
         {u"إشعار جديد"_qs, u"<b>وصل</b>"_qs, u"المبلغ:  "_qs, u"البنك: "_qs}},
        {R"({"notification":"نص","transaction":[1]})", {u"إشعار جديد"_qs, u"تم استلام بيانات من الهاتف"_qs, {}, {}}},
        {R"({})", {u"إشعار جديد"_qs, u"تم استلام بيانات من الهاتف"_qs, {}, {}}},
        {R"({"notification":{"title":7,"body":true},"transaction":{"amount":"1,500","bank":null,"bankName":"النيل"}})",
         {u"7"_qs, u"true"_qs, u"المبلغ: 1,500 "_qs, u"البنك: النيل"_qs}},
    };
    // Fallbacks seen in the cases: a missing, null or non-object title or body gets default texts.
    // Non-string scalars are printed (7 and true). A non-object transaction gives empty amount and
    // bank lines. "bank" wins over "bankName" unless it is null. A missing currency leaves a
    // trailing space.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const IncomingNotificationText text = describeIncoming(json::parse(c.payload));
        EXPECT_EQ(text.title, c.text.title);
        EXPECT_EQ(text.body, c.text.body);
        // The body is kept as given, markup included.
        EXPECT_EQ(text.amountLine, c.text.amountLine);
        EXPECT_EQ(text.bankLine, c.text.bankLine);
    }
}

TEST(HomeScreen, AConnectedPhoneIsOnlyAnnounced)
{
    HomeFixture f({"admin", "[]", true, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    // A connection_established event is only announced.
    SocketBridgeService::instance().publishIncoming(
        {u"session-1"_qs, json{{"event", "connection_established"}, {"status", "connected"}, {"sessionId", "session-1"}}});
    SnackBarHost& snack = f.test.app->context().snackBar;
    EXPECT_EQ(snack.currentText(), u"تم الاتصال بنجاح مع OCR");
    EXPECT_EQ(snack.currentKind(), SnackBarHost::Kind::Success);
    // Waits in case storing happens asynchronously, so the empty check below is not premature.
    QTest::qWait(100);
    EXPECT_TRUE(storedNotifications(f.providers()).empty());
    EXPECT_EQ(openNotificationDialog(home), nullptr);
}

// Each answer to a stored event, given while another area is pushed over the
// home screen: the event still reaches it.
TEST(HomeScreen, AnEventIsStoredShownAndAnswered)
{
    const struct {
        Answer answer;
        const char* status;
        bool confirmedAt;
        int broadcasts;
    } cases[] = {
        {Answer::ConfirmSaving, "confirmed", true, 0},
        {Answer::CancelSaving, "cancelled", false, 0},
        {Answer::ReadAgain, "pending", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        HomeFixture f({"admin", "[]", true, false});
        HomeScreen* home = f.openHome();
        ASSERT_NE(home, nullptr);
        // The stored row must carry the id of the shift open when the event arrived.
        const QString shiftId = f.providers().currentShift.read()->state()->id;
        // The sale screen is pushed over home and not awaited; the event must still reach the
        // covered home screen.
        QCoro::Task<QVariant> sale = f.router().push(u"/sale"_qs);
        QList<QByteArray> lines;
        SocketBridgeService& bridge = SocketBridgeService::instance();
        // Records every line the bridge broadcasts; returning true lets delivery go on.
        bridge.addSubscriber(u"test-phone"_qs, [&lines](const QByteArray& line) {
            lines << line;
            return true;
        });

        const json payload = json::parse(R"({"notification":{"title":"تحويل وارد"},"transaction":{"amount":500,"currency":"SDG","bankName":"فيصل"}})");
        bridge.publishIncoming({u"session-9"_qs, payload});
        SnackBarHost& snack = f.test.app->context().snackBar;
        EXPECT_EQ(snack.currentText(), u"تم استلام حدث من OCR");
        EXPECT_EQ(snack.currentKind(), SnackBarHost::Kind::Success);
        ASSERT_TRUE(waitUntil([&] { return openNotificationDialog(home) != nullptr; }));
        IncomingNotificationDialog* dialog = openNotificationDialog(home);
        EXPECT_EQ(dialog->titleLabel()->text(), u"بيانات OCR جديدة");
        // The dialog cannot be dismissed, so only an answer closes it.
        EXPECT_FALSE(dialog->isDismissible());
        // The four lines are describeIncoming's texts for this payload, with the body fallback
        // since it has none.
        EXPECT_EQ(dialog->lines(), QStringList({u"تحويل وارد"_qs, u"تم استلام بيانات من الهاتف"_qs,
                                                u"المبلغ: 500 SDG"_qs, u"البنك: فيصل"_qs}));
        std::vector<LocalReadNotification> rows = storedNotifications(f.providers());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].status, u"pending");
        EXPECT_EQ(rows[0].shiftId, shiftId);

        dialog->button(c.answer)->click();
        // If the dialog stays open, its error text is printed with the failure.
        ASSERT_TRUE(waitUntil([&] { return openNotificationDialog(home) == nullptr; })) << dialog->errorText().toStdString();
        rows = storedNotifications(f.providers());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].status, QString::fromLatin1(c.status));
        EXPECT_EQ(rows[0].confirmedAt.has_value(), c.confirmedAt);
        ASSERT_EQ(lines.size(), c.broadcasts);
        if (c.broadcasts) {
            // The broadcast is compact JSON naming the event's session, ended by a newline.
            EXPECT_EQ(lines[0], R"({"type":"notification_read_request","sessionId":"session-9"})" "\n");
        }
        // The bridge is a singleton that outlives each fixture, so the subscriber must be removed
        // before the next case.
        bridge.removeSubscriber(u"test-phone"_qs);
        // Answering does not navigate: the sale screen is still on top.
        EXPECT_EQ(f.router().currentPath(), u"/sale");
    }
}

TEST(HomeScreen, AFailedSaveOrAnswerSaysSoAndLeavesNothingStuck)
{
    HomeFixture f({"admin", "[]", false, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    SocketBridgeService& bridge = SocketBridgeService::instance();
    // Even an empty payload is stored and shown.
    bridge.publishIncoming({u"session-1"_qs, json::object()});
    ASSERT_TRUE(waitUntil([&] { return openNotificationDialog(home) != nullptr; }));
    IncomingNotificationDialog* dialog = openNotificationDialog(home);
    // With no shift open the row's shiftId is empty.
    EXPECT_EQ(storedNotifications(f.providers()).at(0).shiftId, std::nullopt) << "no shift open";

    AppDatabase& db = *f.providers().database.read();
    // Renaming the table makes every later write to it fail.
    await(db.customStatement(u"ALTER TABLE local_read_notifications RENAME TO gone"_qs));
    dialog->button(Answer::ConfirmSaving)->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_TRUE(dialog->errorText().startsWith(u"تعذّر تنفيذ الطلب: "));
    // After a failed answer the dialog stays open, shows the error and lets the same button be
    // pressed again.
    EXPECT_TRUE(dialog->button(Answer::ConfirmSaving)->isEnabled()) << "it can be answered again";
    EXPECT_EQ(openNotificationDialog(home), dialog);

    // A second event while the table is missing cannot be stored: an error snack bar appears and
    // no second dialog opens.
    bridge.publishIncoming({u"session-1"_qs, json::object()});
    SnackBarHost& snack = f.test.app->context().snackBar;
    ASSERT_TRUE(waitUntil([&] { return snack.currentKind() == SnackBarHost::Kind::Error; }));
    EXPECT_TRUE(snack.currentText().startsWith(u"تعذّر حفظ بيانات OCR: "));
    EXPECT_EQ(home->findChildren<IncomingNotificationDialog*>().size(), 1) << "no dialog for what was not stored";

    await(db.customStatement(u"ALTER TABLE gone RENAME TO local_read_notifications"_qs));
    // With the table back, the same dialog's answer succeeds and the row becomes confirmed.
    dialog->button(Answer::ConfirmSaving)->click();
    ASSERT_TRUE(waitUntil([&] { return openNotificationDialog(home) == nullptr; }));
    EXPECT_EQ(storedNotifications(f.providers()).at(0).status, u"confirmed");
}

TEST(HomeScreen, EventsWithoutAHomeScreenAreIgnored)
{
    HomeFixture f({"admin", "[]", false, false});
    ASSERT_NE(f.openHome(), nullptr);
    SocketBridgeService& bridge = SocketBridgeService::instance();

    // The screen goes while the event is being stored: the row stays
    // pending and no dialog opens.
    bridge.publishIncoming({u"session-1"_qs, json{{"notification", {{"title", "a"}}}}});
    // Leaving home right after publishing means the store finishes with no screen to show it on.
    f.router().go(u"/login"_qs);
    ASSERT_TRUE(waitUntil([&] { return storedNotifications(f.providers()).size() == 1; }));
    QTest::qWait(50);
    // The row stays pending, and no dialog exists anywhere in the application.
    EXPECT_EQ(storedNotifications(f.providers()).at(0).status, u"pending");
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<IncomingNotificationDialog*>(w), nullptr);

    // No home screen: nothing is stored or shown.
    SnackBarHost& snack = f.test.app->context().snackBar;
    snack.showMessage(u"قبل"_qs, SnackBarHost::Kind::Warning);
    // With no home screen the event is neither stored nor announced: the row count stays 1 and the
    // earlier snack text stays.
    bridge.publishIncoming({u"session-1"_qs, json{{"notification", {{"title", "b"}}}}});
    QTest::qWait(50);
    EXPECT_EQ(storedNotifications(f.providers()).size(), 1u);
    EXPECT_EQ(snack.currentText(), u"قبل");

    // A new home screen does not replay the last event.
    HomeScreen* again = f.openHome();
    ASSERT_NE(again, nullptr);
    QTest::qWait(50);
    // The bridge does not replay the last event to a new home screen.
    EXPECT_EQ(storedNotifications(f.providers()).size(), 1u);
    EXPECT_EQ(openNotificationDialog(again), nullptr);
}
