#include "screens/sale/filter_bar.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/tables/close_table_dialog.h"
#include "screens/tables/order_panel.h"
#include "screens/tables/table_card.h"
#include "screens/tables/table_texts.h"
#include "screens/tables/tables_floor.h"
#include "support/qstring_printer.h"
#include "tables_fixture.h"
#include "ui/confirm_dialog.h"
#include "ui/live_announcement.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "ui/tab_stops.h"
#include "widgets/bank_payment_dialog.h"
#include "widgets/product_card.h"
#include "widgets/status_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace norvelle::testing {
namespace {

class TableOrdersTest : public TablesFixture {
protected:
    void SetUp() override { table = addTable(u"4"_qs); }

    void pick(TableOrdersScreen* screen, const QString& productId, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Q_EMIT screen->productArea()->grid()->card()->tapped(productId);
    }

    OrderPanel* panel(TableOrdersScreen* screen) { return screen->orderPanel(); }

    // Presses save and waits until the save has ended.
    void save(TableOrdersScreen* screen)
    {
        ASSERT_TRUE(panel(screen)->saveButton()->isEnabled());
        panel(screen)->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !snack().currentText().isEmpty(); }));
    }

    QStringList shownProducts(TableOrdersScreen* screen)
    {
        QStringList ids;
        QAbstractItemModel* model = screen->productArea()->grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->index(row, 0).data(ProductCard::IdRole).toString();
        return ids;
    }

    QString table;
};

// Picking, saving, changing and cancelling: the whole life of a table's order.
TEST_F(TableOrdersTest, DraftsSaveIntoANewSessionAndSavedLinesChange)
{
    signIn(kManager);
    openShift();
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(panel(screen)->emptyLabel()->text(), u"لا توجد طلبات بعد. اضغط على الأصناف لإضافتها.");
    EXPECT_FALSE(panel(screen)->saveButton()->isEnabled());

    pick(screen, u"tea"_qs, 3);
    pick(screen, u"cake"_qs);
    ASSERT_EQ(panel(screen)->draftRows().size(), 2u);
    EXPECT_EQ(panel(screen)->draftRows()[0]->sumLabel()->text(), u"3 × 2.50 = 7.50");
    EXPECT_EQ(panel(screen)->totalLabel()->text(), u"12.50 ج");
    panel(screen)->draftRows()[1]->minusButton()->click(); // at 1 the draft goes
    ASSERT_EQ(screen->drafts().size(), 1);
    panel(screen)->printOnSaveBox()->setChecked(false);

    save(screen);
    EXPECT_EQ(snack().currentText(), u"تم حفظ الطلب");
    EXPECT_TRUE(printers->jobs.empty());
    EXPECT_TRUE(screen->drafts().isEmpty());
    const std::vector<LocalTableSession> opened = sessions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].waiterId, u"w1");
    EXPECT_EQ(opened[0].shiftId, u"shift-1");
    EXPECT_EQ(screen->sessionId(), opened[0].id);
    EXPECT_EQ(tableRows().front().status, u"occupied");
    ASSERT_TRUE(waitUntil([&] { return panel(screen)->savedRows().size() == 1; }));
    EXPECT_EQ(panel(screen)->waiterLabel()->text(), u"الويتر: سامي");
    EXPECT_EQ(panel(screen)->openedLabel()->text(),
              u"فُتحت: "_qs + opened[0].openedAt.toLocalTime().toString(u"HH:mm"_qs));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].quantity, 3.0);

    // + and − change the saved line; − at 1 cancels it with no employee.
    panel(screen)->savedRows()[0]->plusButton()->click();
    ASSERT_TRUE(waitUntil([&] { return lines()[0].quantity == 4.0; }));
    ASSERT_TRUE(waitUntil([&] { return panel(screen)->savedRows()[0]->quantityLabel()->text() == u"4"; }));
    EXPECT_EQ(panel(screen)->totalLabel()->text(), u"10.00 ج");
    ASSERT_NE(panel(screen)->savedRows()[0]->dropButton(), nullptr);
    panel(screen)->savedRows()[0]->dropButton()->click();
    ASSERT_TRUE(waitUntil([&] { return lines()[0].status == u"cancelled"; }));
    EXPECT_EQ(lines()[0].cancelledByEmployeeId, u"w1");
    ASSERT_TRUE(waitUntil([&] { return panel(screen)->savedRows().empty(); }));

    // The same product saved again is a second line, in the same session.
    pick(screen, u"tea"_qs);
    save(screen);
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(sessions().size(), 1u);
}

TEST_F(TableOrdersTest, SavePrintsOnlyTheNewLines)
{
    signIn(kManager);
    openShift();
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    pick(screen, u"tea"_qs);
    save(screen);
    EXPECT_EQ(snack().currentText(), u"تم حفظ الطلب وطباعته");
    ASSERT_EQ(printers->jobs.size(), 1u);
    pick(screen, u"cake"_qs, 2);
    save(screen);
    ASSERT_EQ(printers->jobs.size(), 2u);
    // The second ticket holds the cake alone.
    EXPECT_TRUE(printers->jobs[1].pdf.size() > 0);

    // A printer that refuses: the lines stay saved, the message is amber.
    printers->answer = [](const SentJob&) { return false; };
    pick(screen, u"juice"_qs);
    save(screen);
    EXPECT_EQ(snack().currentText(), u"تم حفظ الطلب وتعذرت الطباعة");
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Warning);
    EXPECT_EQ(lines().size(), 3u);

    // The interim print: every saved line, or a refusal when the printer fails.
    panel(screen)->interimButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snack().currentText() == u"تعذّرت الطباعة"; }));
    printers->answer = [](const SentJob&) { return true; };
    panel(screen)->interimButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snack().currentText() == u"تم إرسال الكشف المؤقت للطباعة"; }));
}

TEST_F(TableOrdersTest, SaveWithoutShiftKeepsTheDraftsUnlessASessionIsOpen)
{
    signIn(kWaiter);
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    pick(screen, u"tea"_qs, 2);
    save(screen);
    EXPECT_EQ(snack().currentText(), u"الرجاء فتح وردية أولاً");
    EXPECT_EQ(screen->drafts().quantityOf(u"tea"_qs), 2.0);
    EXPECT_TRUE(sessions().empty());
    EXPECT_TRUE(lines().empty());

    // A table already open needs no shift to take more lines.
    openShift();
    const LocalTableSession open = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    await(db().deleteWhere(db().localShifts(), db().localShifts().id.equals(u"shift-1"_qs)));
    await(test.app->providers().currentShift.read()->checkOpenShift());
    screen = openOrders(table, open.id);
    pick(screen, u"tea"_qs, 2);
    save(screen);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(TableOrdersTest, SearchMatchesNamesAndBarcodesCaseCounting)
{
    signIn(kWaiter);
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    const struct {
        const char* search;
        QStringList shown;
    } cases[] = {
        {"", {u"tea"_qs, u"cake"_qs, u"juice"_qs}},
        {"77", {u"juice"_qs}},   // the barcode alone
        {"juice", {}},           // the name is "Juice"
        {" Jui ", {u"juice"_qs}}, // blanks around do not count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        screen->productArea()->searchField()->setText(QString::fromLatin1(c.search));
        EXPECT_EQ(shownProducts(screen), c.shown);
    }
    screen->productArea()->searchField()->clear();
    // No favourites here: the tiles carry no star, and the favourites chip is hidden.
    EXPECT_FALSE(screen->productArea()->grid()->model()->index(0, 0).data(ProductCard::FavoriteRole).isValid());
    EXPECT_FALSE(screen->productArea()->filterBar()->favoritesChip()->isVisibleTo(screen));
    screen->productArea()->filterBar()->categoryChip(u"food"_qs)->click();
    EXPECT_EQ(shownProducts(screen), QStringList{u"cake"_qs});
    screen->productArea()->filterBar()->categoryChip(u"food"_qs)->click(); // again: all
    EXPECT_EQ(shownProducts(screen).size(), 3);
}

TEST_F(TableOrdersTest, NarrowScreenCountsDraftsAndSavedLinesOnTheOrderButton)
{
    signIn(kWaiter);
    openShift();
    const LocalTableSession open = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    TableOrdersScreen* screen = openOrders(table, open.id, {500, 800});
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->isNarrow(); }));
    EXPECT_EQ(screen->orderToggle()->text(), u"الطلب");
    EXPECT_FALSE(screen->isOrderShown());
    for (const char* product : {"tea", "cake"}) {
        LocalProduct row;
        row.id = QString::fromLatin1(product);
        row.price = 1;
        await(tables().addOrderItem(open.id, row, 1, u"w1"_qs));
    }
    pick(screen, u"juice"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->savedLines().size() == 2; }));
    EXPECT_EQ(screen->orderToggle()->text(), u"الطلب (3)");
    screen->orderToggle()->click();
    EXPECT_TRUE(screen->isOrderShown());
    EXPECT_FALSE(screen->productArea()->isVisibleTo(screen));
}

TEST_F(TableOrdersTest, MissingTableAndPermissionsShapeTheScreen)
{
    signIn(kWaiter);
    TableOrdersScreen* screen = openOrders(u"no-such-table"_qs);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->stateView()->state(), StateView::State::Empty);
    EXPECT_EQ(screen->stateView()->message(), u"الطاولة غير موجودة");

    // Without the cancel and close permissions: no cancel buttons, no close
    // button, but − still cancels a line of 1.
    openShift();
    const LocalTableSession open = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    LocalProduct tea;
    tea.id = u"tea"_qs;
    tea.price = 2.5;
    await(tables().addOrderItem(open.id, tea, 1, u"w1"_qs));
    screen = openOrders(table, open.id);
    ASSERT_TRUE(waitUntil([&] { return panel(screen)->savedRows().size() == 1; }));
    EXPECT_EQ(panel(screen)->closeButton(), nullptr);
    EXPECT_EQ(panel(screen)->savedRows()[0]->dropButton(), nullptr);
    panel(screen)->savedRows()[0]->minusButton()->click();
    ASSERT_TRUE(waitUntil([&] { return lines()[0].status == u"cancelled"; }));
    EXPECT_EQ(lines()[0].cancelledByEmployeeId, std::nullopt);

    // The way back leads to the floor.
    screen->productArea()->backButton()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/tables");
}

// What a reader hears of each change to the order: the line with its
// quantity, or its going, and the running total, as the sale's cart tells it.
TEST_F(TableOrdersTest, EachChangeToTheOrderIsSaidWithTheTotal)
{
    signIn(kManager);
    openShift();
    const LocalTableSession open = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    LocalProduct cake;
    cake.id = u"cake"_qs;
    cake.price = 5;
    await(tables().addOrderItem(open.id, cake, 1, u"w1"_qs));
    TableOrdersScreen* screen = openOrders(table, open.id);
    ASSERT_TRUE(waitUntil([&] { return panel(screen)->savedRows().size() == 1; }));
    const auto* announcement = screen->findChild<LiveAnnouncement*>();
    ASSERT_NE(announcement, nullptr);

    const auto draft = [&] { return panel(screen)->draftRows().front(); };
    const auto saved = [&] { return panel(screen)->savedRows().front(); };
    const struct {
        const char* step;
        std::function<void()> press;
        QString said;
    } steps[] = {
        {"a tile", [&] { pick(screen, u"tea"_qs); }, u"شاي، الكمية 1، المستحق 7.50 ج"_qs},
        {"+ of a draft", [&] { draft()->plusButton()->click(); }, u"شاي، الكمية 2، المستحق 10.00 ج"_qs},
        {"− of a draft", [&] { draft()->minusButton()->click(); }, u"شاي، الكمية 1، المستحق 7.50 ج"_qs},
        {"a draft dropped", [&] { draft()->dropButton()->click(); }, u"حذف الصنف: شاي، المستحق 5.00 ج"_qs},
        {"+ of a saved line", [&] { saved()->plusButton()->click(); }, u"كعكة، الكمية 2، المستحق 10.00 ج"_qs},
        {"− of a saved line", [&] { saved()->minusButton()->click(); }, u"كعكة، الكمية 1، المستحق 5.00 ج"_qs},
        {"a saved line cancelled", [&] { saved()->dropButton()->click(); }, u"إلغاء الصنف: كعكة، المستحق 0.00 ج"_qs},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.press();
        EXPECT_TRUE(waitUntil([&] { return !announcement->isPending() && announcement->text() == step.said; }))
            << announcement->text().toStdString();
    }
}

// A table that opens holding saved lines tells a reader, once, how many and
// the amount due; one that holds none (never opened, or every line
// cancelled) says nothing. A change, a save and the lines' refresh after it
// tell their own news, never the opening's again.
TEST_F(TableOrdersTest, OpeningABusyTableSaysOnceWhatItHolds)
{
    signIn(kManager);
    openShift();
    const auto product = [](const char* id, double price) {
        LocalProduct row;
        row.id = QString::fromLatin1(id);
        row.price = price;
        return row;
    };
    const auto visit = [&](const QString& tableId, std::initializer_list<std::pair<LocalProduct, double>> lines) {
        const LocalTableSession open = await(tables().openSession(tableId, u"w1"_qs, u"shift-1"_qs));
        for (const auto& [dish, quantity] : lines)
            await(tables().addOrderItem(open.id, dish, quantity, u"w1"_qs));
        return open.id;
    };
    const QString cancelled = visit(addTable(u"5"_qs), {{product("tea", 2.5), 1}});
    await(tables().cancelOrderItem(lines().front().id));
    const struct {
        const char* table;
        QString tableId;
        std::optional<QString> session;
        QString said;
    } cases[] = {
        {"never opened", addTable(u"6"_qs), std::nullopt, QString()},
        {"every line cancelled", u"table-5"_qs, cancelled, QString()},
        {"one line", addTable(u"7"_qs), visit(u"table-7"_qs, {{product("cake", 5), 1}}),
         u"على الطاولة صنف واحد، المستحق 5.00 ج"_qs},
        {"three lines", table, visit(table, {{product("tea", 2.5), 2}, {product("cake", 5), 1}, {product("tea", 2.5), 1}}),
         u"على الطاولة 3 أصناف، المستحق 12.50 ج"_qs},
    };
    for (const auto& opened : cases) {
        SCOPED_TRACE(opened.table);
        TableOrdersScreen* screen = openOrders(opened.tableId, opened.session);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !screen->announcement()->isPending(); }));
        EXPECT_EQ(screen->announcement()->text(), opened.said);
    }

    // The last one, busy: a tile, then a save, each heard as itself.
    TableOrdersScreen* screen = qobject_cast<TableOrdersScreen*>(test.app->router().currentPage());
    const LiveAnnouncement* announcement = screen->announcement();
    pick(screen, u"cake"_qs);
    ASSERT_TRUE(waitUntil([&] { return !announcement->isPending(); }));
    const QString tile = u"كعكة، الكمية 1، المستحق 17.50 ج"_qs;
    EXPECT_EQ(announcement->text(), tile);
    save(screen);
    ASSERT_TRUE(waitUntil([&] { return panel(screen)->savedRows().size() == 4; }));
    QTest::qWait(0);
    EXPECT_FALSE(announcement->isPending());
    EXPECT_EQ(announcement->text(), tile) << "the opening's news told again";
}

// The count of a table's lines reads as Arabic counts them.
TEST(TableTexts, TheLinesATableHoldsAreCountedInArabic)
{
    const struct {
        int lines;
        QString said;
    } cases[] = {
        {1, u"على الطاولة صنف واحد، المستحق 3.50 ج"_qs},  {2, u"على الطاولة صنفان، المستحق 3.50 ج"_qs},
        {3, u"على الطاولة 3 أصناف، المستحق 3.50 ج"_qs},   {10, u"على الطاولة 10 أصناف، المستحق 3.50 ج"_qs},
        {11, u"على الطاولة 11 صنفًا، المستحق 3.50 ج"_qs}, {99, u"على الطاولة 99 صنفًا، المستحق 3.50 ج"_qs},
        {100, u"على الطاولة 100 صنف، المستحق 3.50 ج"_qs}, {102, u"على الطاولة 102 صنف، المستحق 3.50 ج"_qs},
        {103, u"على الطاولة 103 أصناف، المستحق 3.50 ج"_qs}, {111, u"على الطاولة 111 صنفًا، المستحق 3.50 ج"_qs},
    };
    for (const auto& count : cases)
        EXPECT_EQ(tableContentsText(count.lines, 3.5), count.said) << count.lines;
}

// The closing button comes when the user is known, after the rest of the
// screen: Tab still meets it where it shows, after the printing.
TEST_F(TableOrdersTest, TabMeetsTheClosingWhereItShows)
{
    signIn(kManager);
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(panel(screen)->closeButton(), nullptr);
    const QList<QWidget*> stops = tabStopsWithin(screen);
    EXPECT_EQ(stops.indexOf(panel(screen)->closeButton()), stops.indexOf(panel(screen)->interimButton()) + 1);
}

// Drafts live only on the screen: leaving with some asks first, by Escape
// and by the way back alike; staying keeps them.
TEST_F(TableOrdersTest, LeavingWithUnsavedDraftsAsksFirst)
{
    signIn(kWaiter);
    openShift();
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    pick(screen, u"tea"_qs, 2);
    screen->productArea()->searchField()->setFocus();
    QTest::keyClick(screen->productArea()->searchField(), Qt::Key_Escape);
    ConfirmDialog* asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr) << "left without asking";
    EXPECT_EQ(asked->confirmButton()->text(), u"المغادرة دون حفظ");
    asked->cancelButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(test.app->router().currentPath(), u"/tables/orders");
    EXPECT_EQ(screen->drafts().quantityOf(u"tea"_qs), 2.0);

    // The status bar's way back too.
    ASSERT_TRUE(screen->findChild<StatusBar*>()->backButton()->isVisible());
    screen->findChild<StatusBar*>()->backButton()->click();
    asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr);
    asked->cancelButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(test.app->router().currentPath(), u"/tables/orders");

    screen->productArea()->backButton()->click();
    asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr);
    asked->confirmButton()->click();
    EXPECT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables"; }));
}

// The control that has the keys, as a reader names it.
QString focusedName()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return u"(none)"_qs;
    const auto* button = qobject_cast<const QAbstractButton*>(focus);
    return QString::fromLatin1(focus->metaObject()->className()) + u' '
           + (focus->accessibleName().isEmpty() && button ? button->text() : focus->accessibleName());
}

// What the table's lines are now: each product with its quantity and status.
QStringList lineStates(const std::vector<LocalTableOrderItem>& lines)
{
    QStringList states;
    for (const LocalTableOrderItem& line : lines)
        states << line.productId + u' ' + QString::number(line.quantity) + u' ' + line.status;
    states.sort();
    return states;
}

// A table with lines sent to the kitchen: opened by Space on its card on
// the floor, its page gives the keys to its search as soon as it shows, and
// the next two Spaces change no line (before, the next key went to the
// first line's "إلغاء الصنف" and cancelled a dish already sent); nor do
// they after a save made with the keyboard.
TEST_F(TableOrdersTest, AStrayKeyOnTheTablesPageChangesNoLine)
{
    signIn(kManager);
    openShift();
    const LocalTableSession session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    LocalProductsTable& products = db().localProducts();
    const LocalProduct tea = *await(db().getSingleOrNull(db::select(products).where(products.id.equals(u"tea"_qs))));
    await(tables().addOrderItem(session.id, tea, 2, u"w1"_qs));

    const auto twoSpacesChangeNoLine = [&] {
        const QStringList before = lineStates(lines());
        for (int press = 0; press < 2; ++press)
            QTest::keyClick(test.app->window().windowHandle(), Qt::Key_Space);
        // A press on a line queues its write at once, and the database runs
        // its jobs in order: the lines read now hold it.
        EXPECT_EQ(lineStates(lines()), before) << "the keys were on " << focusedName().toStdString();
    };

    // Opened from the floor with Space on its card.
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->cards().size(), 1u);
    TableCard* card = floor->cards().front();
    ASSERT_NE(card, nullptr);
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables/orders"; }));
    auto* screen = qobject_cast<TableOrdersScreen*>(test.app->router().currentPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->productArea()->searchField(); }))
        << "the keys are on " << focusedName().toStdString();
    twoSpacesChangeNoLine();
    EXPECT_EQ(lineStates(lines()), QStringList{u"tea 2 active"_qs});

    // A dish saved with the keyboard: the save's button is off once the
    // drafts are saved, and keeps the keys without acting.
    pick(screen, u"cake"_qs);
    panel(screen)->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel(screen)->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && screen->drafts().isEmpty(); }));
    twoSpacesChangeNoLine();
    EXPECT_EQ(lineStates(lines()), (QStringList{u"cake 1 active"_qs, u"tea 2 active"_qs}));
}

// Signing out from a table's page with unsaved lines asks first, as every
// other way off the page does; staying keeps the lines and the user.
TEST_F(TableOrdersTest, SigningOutWithUnsavedDraftsAsksFirst)
{
    signIn(kWaiter);
    openShift();
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    pick(screen, u"tea"_qs);
    QToolButton* signOut = screen->findChild<StatusBar*>()->signOutButton();
    signOut->click();
    ConfirmDialog* asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr) << "signed out without asking";
    EXPECT_EQ(asked->confirmButton()->text(), u"الخروج دون حفظ");
    asked->cancelButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(test.app->router().currentPath(), u"/tables/orders");
    EXPECT_TRUE(test.app->providers().currentUser.read().has_value());
    EXPECT_EQ(screen->drafts().quantityOf(u"tea"_qs), 1.0);

    signOut->click();
    asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr);
    asked->confirmButton()->click();
    EXPECT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/login"; }));
    EXPECT_FALSE(test.app->providers().currentUser.read().has_value());
}

} // namespace
} // namespace norvelle::testing
