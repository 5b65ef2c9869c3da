#include "widgets/shift_fixture.h"

#include "ui/form_row.h"
#include "ui/input_dialog.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "ui/elided_label.h"
#include "widgets/shift_close_dialog.h"
#include "widgets/shift_badge.h"
#include "widgets/status_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class StatusBarTest : public ShiftFixture {
protected:
    StatusBarTest() : ShiftFixture(/*withOpenShift=*/false) {}

    // The bar on a page of its own, shown, so that it follows its width.
    StatusBar* showBar()
    {
        app().window().show();
        app().router().go(u"/bar"_qs);
        return topBar();
    }

    InputDialog* pressForOpening(StatusBar* bar)
    {
        EXPECT_TRUE(waitUntil([&] { return bar->shiftButton()->isEnabled(); }));
        bar->shiftButton()->click();
        return openDialog<InputDialog>();
    }
};

LocalEmployee employee(const QString& name, const QString& role)
{
    LocalEmployee e;
    e.id = u"e-"_qs + role;
    e.fullName = name;
    e.role = role;
    return e;
}

} // namespace

// The user block follows whoever is signed in; only the exact role "admin"
// reads as the system's manager.
TEST_F(StatusBarTest, UserBlockFollowsTheSignedInUser)
{
    StatusBar* bar = showBar();
    ASSERT_NE(bar, nullptr);
    const struct {
        std::optional<LocalEmployee> user;
        QString name;
        QString role;
    } cases[] = {
        {std::nullopt, u"غير مسجل"_qs, u"موظف كاشير"_qs},
        {employee(u"سارة"_qs, u"admin"_qs), u"سارة"_qs, u"مدير النظام"_qs},
        {employee(u"<b>علي</b>"_qs, u"manager"_qs), u"<b>علي</b>"_qs, u"موظف كاشير"_qs},
        {employee(u"منى"_qs, u"Admin"_qs), u"منى"_qs, u"موظف كاشير"_qs},
        {employee(u"سعيد"_qs, u"waiter"_qs), u"سعيد"_qs, u"موظف كاشير"_qs},
        {std::nullopt, u"غير مسجل"_qs, u"موظف كاشير"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        providers().currentUser.set(c.user);
        ASSERT_TRUE(waitUntil([&] { return bar->nameLabel()->fullText() == c.name; }));
        EXPECT_EQ(bar->nameLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(bar->roleLabel()->text(), c.role);
    }
}

// Compact strictly below 480: no role line, and the badge is its icon alone.
TEST_F(StatusBarTest, CompactBelow480Wide)
{
    StatusBar bar(app().context());
    bar.show();
    for (const auto& [width, compact] : {std::pair{1280, false}, {480, false}, {479, true}, {400, true}, {800, false}}) {
        SCOPED_TRACE(width);
        bar.resize(width, 60);
        ASSERT_TRUE(waitUntil([&] { return bar.width() == width; }));
        EXPECT_EQ(bar.height(), 60);
        EXPECT_EQ(bar.isCompact(), compact);
        EXPECT_EQ(bar.roleLabel()->isHidden(), compact);
        EXPECT_EQ(bar.shiftBadge()->isCompact(), compact);
        EXPECT_EQ(bar.shiftBadge()->accessibleName(), u"مغلقة");
    }
}

// "فتح" opens nothing until the text reads as a number; a number opens the
// tenant's shift with it, negative ones included, and the badge turns green.
TEST_F(StatusBarTest, OpeningTakesOnlyANumber)
{
    signIn();
    StatusBar* bar = showBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->shiftButton()->toolTip(), u"فتح وردية");

    const struct {
        QString text;
        std::optional<double> opens;
    } cases[] = {{u"abc"_qs, {}}, {u""_qs, {}}, {u"nan"_qs, {}}, {u" 12.5 "_qs, 12.5}, {u"-5"_qs, -5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        InputDialog* dialog = pressForOpening(bar);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), u"فتح وردية");
        EXPECT_EQ(dialog->row()->label()->text(), u"الرصيد الافتتاحي");
        EXPECT_EQ(dialog->field()->text(), u"0");
        EXPECT_TRUE(dialog->isDismissible());
        dialog->field()->setText(c.text);
        dialog->confirmButton()->click();
        if (!c.opens) {
            QTest::qWait(50);
            EXPECT_TRUE(dialog->isVisible());
            dialog->cancelButton()->click();
            ASSERT_TRUE(waitUntil([&] { return bar->shiftButton()->isEnabled(); }));
            EXPECT_FALSE(notifierHasShift());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return bar->shiftBadge()->isOpen(); }));
        const LocalShift open = *providers().currentShift.read()->state();
        EXPECT_EQ(open.openingBalance, *c.opens);
        EXPECT_EQ(open.employeeId, u"e1");
        EXPECT_EQ(open.beneficiaryId, u"t1");
        EXPECT_EQ(bar->shiftButton()->toolTip(), u"إغلاق الوردية");
        EXPECT_EQ(bar->shiftButton()->accessibleName(), u"إغلاق الوردية");
        ASSERT_TRUE(await(providers().currentShift.read()->close(0))); // ready for the next case
        ASSERT_TRUE(waitUntil([&] { return !bar->shiftBadge()->isOpen(); }));
    }
}

TEST_F(StatusBarTest, WithNobodySignedInOpeningOpensNothing)
{
    StatusBar* bar = showBar();
    ASSERT_NE(bar, nullptr);
    InputDialog* dialog = pressForOpening(bar);
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(u"12.5"_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bar->shiftButton()->isEnabled(); }));
    EXPECT_EQ(await(db().get(db::select(db().localShifts()))).size(), 0u);
}

// With a shift open the button offers the close dialog of that shift, which
// closes it; the badge turns red again.
TEST_F(StatusBarTest, WithAShiftOpenThePressClosesItThroughTheCloseDialog)
{
    signIn();
    StatusBar* bar = showBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(await(providers().currentShift.read()->open(u"e1"_qs, 20)));
    ASSERT_TRUE(waitUntil([&] { return bar->shiftBadge()->isOpen(); }));

    bar->shiftButton()->click();
    auto* dialog = openDialog<ShiftCloseDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isDismissible());
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->countedField()->text(), u"20.00");
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !bar->shiftBadge()->isOpen(); }));
    EXPECT_EQ(bar->shiftBadge()->accessibleName(), u"مغلقة");
    ASSERT_TRUE(waitUntil([&] { return bar->shiftButton()->isEnabled(); }));
}

// Signing out forgets the user, here and in the stored sign-in, and goes to
// the login page; the shift stays open for the next cashier.
TEST_F(StatusBarTest, SignOutGoesToLoginAndLeavesTheShiftOpen)
{
    signIn();
    StatusBar* bar = showBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(await(providers().currentShift.read()->open(u"e1"_qs, 50)));
    ASSERT_TRUE(waitUntil([&] { return bar->shiftBadge()->isOpen(); }));
    const QString shiftId = providers().currentShift.read()->state()->id;

    bar->signOutButton()->click();
    ASSERT_TRUE(waitUntil([&] { return app().router().currentPath() == u"/login"; }));
    EXPECT_FALSE(providers().currentUser.read().has_value());
    EXPECT_FALSE(providers().authService.read()->currentUser().has_value());
    EXPECT_FALSE(test.preferences->containsKey(u"auth_user_id"_qs));
    EXPECT_EQ(shiftRow(shiftId)->status, u"open");
}

// The back button shows only while there is a page to go back to.
TEST_F(StatusBarTest, BackButtonOnlyWhenThereIsAPageBelow)
{
    StatusBar* first = showBar();
    ASSERT_NE(first, nullptr);
    QTest::qWait(20);
    EXPECT_FALSE(first->backButton()->isVisible());

    auto pushed = app().router().push(u"/bar"_qs);
    StatusBar* second = topBar();
    ASSERT_NE(second, first);
    ASSERT_TRUE(waitUntil([&] { return second->backButton()->isVisible(); }));
    EXPECT_EQ(second->backButton()->toolTip(), u"رجوع");

    second->backButton()->click();
    ASSERT_EQ(topBar(), first);
    QTest::qWait(20);
    EXPECT_FALSE(first->backButton()->isVisible());
}
