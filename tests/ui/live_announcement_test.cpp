// The kit's spoken outcome, as a screen reader finds it.

#include "support/async.h"
#include "support/qstring_printer.h"
#include "ui/live_announcement.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::waitUntil;

namespace {

// Runs what the event loop has to do now, timers that wait no time included.
void nextTurns()
{
    for (int i = 0; i < 3; ++i)
        QTest::qWait(0);
}

} // namespace

// Announcements that come while one waits are said once, as the newest, on
// a pixel of the screen where a reader takes it for shown. While its screen
// is away nothing is said, and the last one does not show again with the
// screen; one withdrawn is not said. (It waits no time here: a turn of the
// event loop.)
TEST(LiveAnnouncement, SaysTheNewestOfThoseWaitingAndNothingWhileItsScreenIsAway)
{
    QWidget screen;
    screen.resize(300, 200);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    auto* announcement = new LiveAnnouncement(&screen, std::chrono::milliseconds(0));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(announcement);

    for (const QString& text : {u"شاي، الكمية 1"_qs, u"شاي، الكمية 2"_qs, u"شاي، الكمية 3"_qs})
        announcement->announce(text);
    EXPECT_TRUE(announcement->isPending());
    EXPECT_FALSE(announcement->isVisible()) << "said before it waited";
    ASSERT_TRUE(waitUntil([&] { return announcement->isVisible(); }));
    EXPECT_FALSE(announcement->isPending());
    EXPECT_EQ(announcement->text(), u"شاي، الكمية 3"_qs);
    EXPECT_EQ(read->role(), QAccessible::Notification);
    EXPECT_EQ(read->text(QAccessible::Name), u"شاي، الكمية 3"_qs);
    EXPECT_FALSE(read->state().invisible);
    EXPECT_FALSE(read->state().offscreen);

    screen.hide();
    announcement->announce(u"قهوة، الكمية 1"_qs);
    nextTurns();
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    nextTurns();
    EXPECT_FALSE(announcement->isVisible()) << "shown again with its screen";
    EXPECT_EQ(announcement->text(), u"شاي، الكمية 3"_qs);

    announcement->announce(u"السلة فارغة"_qs);
    ASSERT_TRUE(waitUntil([&] { return announcement->isVisible(); }));
    EXPECT_EQ(read->text(QAccessible::Name), u"السلة فارغة"_qs);

    announcement->announce(u"عصير، الكمية 1"_qs);
    announcement->cancel();
    nextTurns();
    EXPECT_FALSE(announcement->isPending());
    EXPECT_EQ(announcement->text(), u"السلة فارغة"_qs) << "said once withdrawn";
}
