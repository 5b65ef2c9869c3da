/*
 * Drives the dining floor on top of TablesFixture. Each test seeds tables, signs in with chosen
 * permissions and opens /tables, then checks cards by title, badge, reservation button and
 * accessible names. Changes are made through the UI (card clicks, the add dialog) or through
 * TableService. Because the floor updates asynchronously, tests wait with waitUntil for the cards
 * to show a change before asserting on them or on rows read back from the database.
 */
#include "screens/tables/add_table_dialog.h"
#include "screens/tables/table_card.h"
#include "screens/tables/table_grid.h"
#include "tables_fixture.h"
#include "ui/form_row.h"
#include "ui/input_dialog.h"
#include "ui/lock_card.h"
#include "ui/page_header.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace norvelle::testing {
namespace {

class TablesFloorTest : public TablesFixture {
protected:
    // Titles are collected in the order floor->cards() returns them, which is the order the floor
    // shows them in.
    QStringList cardTitles(TablesFloor* floor)
    {
        QStringList titles;
        for (TableCard* card : floor->cards())
            titles << card->titleText();
        return titles;
    }

    // Searches floor->cards() afresh on every call, so a lookup made after a change sees the
    // current list. Returns nullptr when no card has that number, and callers that dereference the
    // result rely on that table existing.
    TableCard* card(TablesFloor* floor, const QString& number)
    {
        for (TableCard* card : floor->cards())
            if (card->table().number == number)
                return card;
        return nullptr;
    }
};

// Who gets the floor, and with which of the manager's controls.
TEST_F(TablesFloorTest, PermissionsDecideTheFloorAndItsControls)
{
    addTable(u"1"_qs);
    addTable(u"2"_qs, u"reserved"_qs);
    // Only the table-order or table-manage permission opens the floor. pos.sale.create, though it
    // is a permission, gets the same lock card as none at all. Manage alone also brings the add
    // button and the reservation buttons.
    const struct {
        QStringList permissions;
        bool floor;
        bool manage;
    } cases[] = {
        {{}, false, false},
        {{u"pos.sale.create"_qs}, false, false},
        {{u"pos.table.order.create"_qs}, true, false},
        {{u"pos.table.manage"_qs}, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.permissions.join(u',').toStdString());
        // Each case signs in a fresh id (u1, u2, ...) because signIn inserts a new employee row
        // every time.
        signIn(c.permissions, u"u"_qs + QString::number(++n));
        // For the lock-card cases openFloor returns nullptr, so the screen is fetched separately
        // to reach its lock card.
        TablesFloor* floor = openFloor();
        auto* screen = qobject_cast<TablesScreen*>(test.app->router().currentPage());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->lockCard() != nullptr, !c.floor);
        if (!c.floor) {
            EXPECT_EQ(screen->lockCard()->textLabel()->text(), u"عذراً، ليس لديك صلاحية الدخول لشاشة الطاولات.");
            // The lock card's button leads home. The continue skips the floor checks, which have
            // no floor to act on.
            screen->lockCard()->button()->click();
            EXPECT_EQ(test.app->router().currentPath(), u"/home");
            continue;
        }
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(floor->addButton() != nullptr, c.manage);
        // Both the available and the reserved table must agree with the manage flag, so neither
        // status shows a reservation button to a waiter.
        for (TableCard* card : floor->cards())
            EXPECT_EQ(card->reserveButton() != nullptr, c.manage);
    }
}

TEST_F(TablesFloorTest, NumbersSortAsWholeNumbersThenAsText)
{
    // The sort compares whole numbers by value: "1", "2", "007" and "10" order as 1, 2, 7, 10, so
    // 007 lands between 2 and 10 and keeps its leading zeros in the title. "A" and "B" are not
    // whole numbers and follow all numeric ones, sorted as text.
    for (const char* number : {"B", "10", "2", "A", "1", "007"})
        addTable(QString::fromLatin1(number));
    signIn(kWaiter);
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(cardTitles(floor), (QStringList{u"طاولة 1"_qs, u"طاولة 2"_qs, u"طاولة 007"_qs, u"طاولة 10"_qs,
                                              u"طاولة A"_qs, u"طاولة B"_qs}));
}

TEST_F(TablesFloorTest, StatusesShowTheirBadgeAndReservationButton)
{
    addTable(u"1"_qs);
    addTable(u"2"_qs, u"reserved"_qs);
    addTable(u"3"_qs, u"occupied"_qs);
    addTable(u"4"_qs, u"cleaning"_qs);
    signIn(kManager);
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    const struct {
        const char* number;
        QString badge;
        // An empty tooltip in a case means the card must have no reservation button.
        QString reserveTooltip; // empty: no button
    } cases[] = {
        {"1", u"متاحة"_qs, u"حجز الطاولة"_qs},
        {"2", u"محجوزة"_qs, u"إلغاء الحجز"_qs},
        {"3", u"مشغولة"_qs, {}},
        {"4", u"متاحة"_qs, u"حجز الطاولة"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        TableCard* found = card(floor, QString::fromLatin1(c.number));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->badgeText(), c.badge);
        EXPECT_EQ(found->reserveButton() ? found->reserveButton()->toolTip() : QString(), c.reserveTooltip);
        if (found->reserveButton()) {
            // The accessible name is the tooltip, then ": طاولة " and the number, so a reader
            // hears which table the button acts on.
            EXPECT_EQ(found->reserveButton()->accessibleName(), c.reserveTooltip + u": طاولة "_qs + c.number);
        }
    }
}

TEST_F(TablesFloorTest, ReservationTogglesBothWaysThroughTheCard)
{
    const QString id = addTable(u"5"_qs);
    signIn(kManager);
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    // Two clicks on the same button: the first reserves the free table, the second cancels the
    // reservation. Both the card and the stored row must follow each step.
    for (const char* expected : {"reserved", "available"}) {
        SCOPED_TRACE(expected);
        card(floor, u"5"_qs)->reserveButton()->click();
        // The card is looked up again on every poll, and a null card is tolerated while the floor
        // refreshes.
        ASSERT_TRUE(waitUntil([&] { return card(floor, u"5"_qs) && card(floor, u"5"_qs)->table().status == QLatin1String(expected); }));
        // front() is valid here because table 5 is the only row.
        EXPECT_EQ(tableRows().front().status, QLatin1String(expected));
    }
    // A successful toggle shows no snack message.
    EXPECT_TRUE(snack().currentText().isEmpty());
}

// Every button inside a card says which table it acts on, as a reader
// hears it going from card to card, and says it anew as the table changes.
TEST_F(TablesFloorTest, ButtonsInsideACardNameItsTable)
{
    for (const char* number : {"1", "2", "17"})
        addTable(QString::fromLatin1(number));
    signIn(kManager);
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    // Reads the name that assistive technology receives through QAccessible, or an empty string
    // when the widget has no accessible interface.
    const auto heard = [](QWidget* widget) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        return read ? read->text(QAccessible::Name) : QString();
    };
    const auto eachNamesItsTable = [&](const char* when) {
        for (TableCard* card : floor->cards()) {
            const QList<QAbstractButton*> inside = card->findChildren<QAbstractButton*>();
            // Requiring at least one button keeps the check from passing vacuously on a card with
            // no buttons.
            EXPECT_FALSE(inside.isEmpty()) << when << ": " << card->titleText().toStdString();
            for (QAbstractButton* button : inside)
                EXPECT_TRUE(heard(button).endsWith(u": "_qs + card->titleText()))
                    << when << ": " << heard(button).toStdString() << " on " << card->titleText().toStdString();
        }
    };
    eachNamesItsTable("free");
    // Reserving table 17 turns its button from reserve into cancel. Its name must change with it
    // and still end with the table's title.
    card(floor, u"17"_qs)->reserveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return card(floor, u"17"_qs)->table().status == u"reserved"; }));
    EXPECT_EQ(heard(card(floor, u"17"_qs)->reserveButton()), u"إلغاء الحجز: طاولة 17");
    eachNamesItsTable("one reserved");
}

// A reader on a table's card, or on its reservation button, stays on it
// while tables are reserved and opened: each card is the same widget (and
// so the same object on the accessibility bus), showing the change.
TEST_F(TablesFloorTest, CardsStayWhileTablesChange)
{
    addTable(u"1"_qs);
    addTable(u"2"_qs);
    const QString third = addTable(u"3"_qs);
    signIn(kManager);
    openShift();
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    // A QPointer becomes null if the card it holds is deleted, so a floor that rebuilt its cards
    // would fail the comparisons below.
    std::vector<QPointer<TableCard>> held;
    for (TableCard* card : floor->cards())
        held.emplace_back(card);
    const QPointer<QToolButton> reserve = card(floor, u"2"_qs)->reserveButton();

    reserve->click();
    ASSERT_TRUE(waitUntil([&] { return card(floor, u"2"_qs)->table().status == u"reserved"; }));
    // The session is opened through TableService rather than a tap. shift-1 exists because
    // openShift ran above.
    await(tables().openSession(third, u"w1"_qs, u"shift-1"_qs));
    ASSERT_TRUE(waitUntil([&] { return card(floor, u"3"_qs)->table().status == u"occupied"; }));
    // Flushes pending deleteLater calls. Any card the floor had replaced is now actually
    // destroyed, and its QPointer would read null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(floor->cards().size(), held.size());
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_EQ(floor->cards()[i], held[i].data()) << i;
    // held[1] is table 2 and held[2] is table 3, because cards sort 1, 2, 3. Their accessible
    // names carry the new status.
    EXPECT_EQ(held[1]->accessibleName(), u"طاولة 2 - محجوزة");
    EXPECT_EQ(held[1]->reserveButton(), reserve.data());
    EXPECT_EQ(reserve->accessibleName(), u"إلغاء الحجز: طاولة 2");
    EXPECT_EQ(held[2]->accessibleName(), u"طاولة 3 - مشغولة");
    // Once table 3 is occupied its card has no reservation button, as for any occupied table.
    EXPECT_EQ(held[2]->reserveButton(), nullptr);
}

TEST_F(TablesFloorTest, AddingATableChecksTheFieldAndAddsTheTrimmedNumber)
{
    signIn(kManager);
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    // With no tables the floor shows its empty state, whose own add-first button opens the same
    // dialog as the header's add button.
    EXPECT_TRUE(floor->isEmptyShown());
    ASSERT_NE(floor->addFirstButton(), nullptr);

    floor->addFirstButton()->click();
    auto* dialog = openDialog<InputDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), u"إضافة طاولة جديدة");
    // Both an empty field and spaces only are refused: the dialog stays open with the field's
    // error and nothing is stored.
    for (const char* blank : {"", "   "}) {
        dialog->field()->setText(QString::fromLatin1(blank));
        dialog->confirmButton()->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->row()->errorText(), u"مطلوب");
    }
    EXPECT_TRUE(tableRows().empty());
    // The number is trimmed before it is stored, so "  12  " becomes a table whose title shows 12.
    dialog->field()->setText(u"  12  "_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return floor->cards().size() == 1; }));
    EXPECT_EQ(floor->cards().front()->titleText(), u"طاولة 12");
    EXPECT_EQ(snack().currentText(), u"تم إضافة الطاولة بنجاح");

    // The same number again is a second table; cancelling adds nothing.
    floor->addButton()->click();
    dialog = openDialog<InputDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(u"12"_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return floor->cards().size() == 2; }));
    floor->addButton()->click();
    dialog = openDialog<InputDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(u"13"_qs);
    dialog->cancelButton()->click();
    // Gives a wrongly made insert time to land before the rows are counted. Two rows means cancel
    // added nothing.
    QTest::qWait(100);
    EXPECT_EQ(tableRows().size(), 2u);
}

TEST_F(TablesFloorTest, NarrowFloorShortensTheAddButtonAndItsCells)
{
    signIn(kManager);
    addTable(u"1"_qs);
    // At width 500 the add button shows its short text and a card is at most 175 pixels wide. At
    // 1280 it shows the full text and cards are at most 200 pixels wide.
    for (const auto& [width, text, cell] : {std::tuple{500, u"إضافة"_qs, 175}, {1280, u"إضافة طاولة"_qs, 200}}) {
        SCOPED_TRACE(width);
        TablesFloor* floor = openFloor({width, 800});
        ASSERT_NE(floor, nullptr);
        // The text follows the window's size after layout, so the test waits for it rather than
        // checking at once.
        ASSERT_TRUE(waitUntil([&] { return floor->addButton()->text() == text; }));
        EXPECT_LE(floor->cards().front()->width(), cell);
    }
}

TEST_F(TablesFloorTest, TapOpensTheOrderScreenOnceWithTheOpenSession)
{
    addTable(u"1"_qs);
    const QString busy = addTable(u"2"_qs);
    signIn(kWaiter);
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);

    // No shift: a red message and nothing pushed.
    card(floor, u"1"_qs)->click();
    EXPECT_EQ(snack().currentText(), u"الرجاء فتح وردية أولاً قبل فتح طاولة");
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Error);
    EXPECT_FALSE(test.app->router().canPop());

    openShift();
    const LocalTableSession session = await(tables().openSession(busy, u"w1"_qs, u"shift-1"_qs));
    ASSERT_TRUE(waitUntil([&] { return card(floor, u"2"_qs)->table().status == u"occupied"; }));
    // The free table 1 opens orders with no session id. The occupied table 2 opens with the id of
    // its existing session.
    for (const auto& [number, expected] : {std::pair{u"1"_qs, std::optional<QString>()}, {u"2"_qs, std::optional(session.id)}}) {
        SCOPED_TRACE(number.toStdString());
        TableCard* tapped = card(floor, number);
        tapped->click();
        // A second tap before the first has finished opening must not push a second page. The
        // single pop below leaving canPop false proves exactly one page was pushed.
        tapped->click(); // a double tap opens the table once
        ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables/orders"; }));
        auto* orders = qobject_cast<TableOrdersScreen*>(test.app->router().currentPage());
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->sessionId(), expected);
        test.app->router().pop();
        EXPECT_FALSE(test.app->router().canPop());
        // Waits until the floor has finished opening before the next tap, so that tap is not
        // ignored as a repeat.
        ASSERT_TRUE(waitUntil([&] { return !floor->isOpening(); }));
    }
    // Only the session opened through TableService exists, so tapping the free table did not open
    // one.
    EXPECT_EQ(sessions().size(), 1u); // a tap never opens a session
}

} // namespace
} // namespace norvelle::testing
