// The kit's spoken outcome, as a screen reader finds it.

#include "support/async.h"
#include "support/qstring_printer.h"
#include "support/shown_times.h"
#include "ui/accessibility/reader_lull.h"
#include "ui/live_announcement.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

using namespace norvelle;
using norvelle::testing::ShownTimes;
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

// What a page says as it comes on top waits for a reader to take in the
// page's coming (fifty objects told of at once), which would drown it;
// one made meanwhile by a change takes its place, and it is not said after.
TEST(LiveAnnouncement, WhatAPageSaysAsItComesWaitsForAReaderToCatchUp)
{
    using namespace std::chrono;
    QWidget screen;
    screen.resize(300, 200);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    auto* announcement = new LiveAnnouncement(&screen, milliseconds(0));
    ReaderLull::TakeAReaderToListen listening;
    ShownTimes times(announcement);
    // Fifty events a reader takes kPerEvent apiece over, then kSettle to
    // take up what waits: a machine however slow only says it later.
    constexpr int kToldAsThePageComes = 50;
    const milliseconds caughtUpBy = kToldAsThePageComes * ReaderLull::kPerEvent + ReaderLull::kSettle;
    const auto pageComes = [&] {
        times.restart();
        for (int i = 0; i < kToldAsThePageComes; ++i)
            ReaderLull::noteTold();
    };

    pageComes();
    announcement->announceOnceCaughtUp(u"على الطاولة صنفان، المستحق 6.00 ج"_qs);
    ASSERT_TRUE(waitUntil([&] { return announcement->isVisible(); }));
    // A millisecond or two of the clocks' rounding.
    EXPECT_GE(times.shown, (caughtUpBy - milliseconds(3)).count()) << "said before the reader had caught up";
    EXPECT_EQ(announcement->text(), u"على الطاولة صنفان، المستحق 6.00 ج"_qs);

    pageComes();
    announcement->announceOnceCaughtUp(u"على الطاولة 3 أصناف، المستحق 9.00 ج"_qs);
    announcement->announce(u"شاي، الكمية 1، المستحق 11.50 ج"_qs);
    // Asked for once the first has come due, a wait comes due after it
    // whatever the order the two were set off in.
    QObject marker;
    bool pastTheFirst = false;
    ReaderLull::after(&marker, [&] {
        ReaderLull::after(&marker, [&pastTheFirst] { pastTheFirst = true; });
    });
    ASSERT_TRUE(waitUntil([&] { return pastTheFirst; }));
    nextTurns();
    EXPECT_FALSE(announcement->isPending());
    EXPECT_EQ(announcement->text(), u"شاي، الكمية 1، المستحق 11.50 ج"_qs);
}
