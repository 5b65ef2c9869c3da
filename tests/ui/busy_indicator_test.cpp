#include "ui/busy_indicator.h"
#include "ui/progress_button.h"

#include <QTest>
#include <gtest/gtest.h>

using norvelle::BusyIndicator;
using norvelle::ProgressButton;

// A ring turns only while it can be seen: a page that is hidden (another page
// on top of it) or closed costs no repaints.
TEST(BusyIndicator, TurnsOnlyWhileShown)
{
    QWidget page;
    auto* ring = new BusyIndicator(32, &page);
    auto* button =
        new ProgressButton(QIcon(), QStringLiteral("تسجيل الدخول"), QStringLiteral("جاري تسجيل الدخول..."), &page);
    EXPECT_FALSE(ring->isSpinning());

    button->setBusy(true);
    EXPECT_FALSE(button->isSpinning()) << "not shown yet";
    page.show();
    EXPECT_TRUE(ring->isSpinning());
    EXPECT_TRUE(button->isSpinning());

    page.hide();
    EXPECT_FALSE(ring->isSpinning());
    EXPECT_FALSE(button->isSpinning());

    page.show();
    button->setBusy(false);
    EXPECT_FALSE(button->isSpinning());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(ring->isSpinning());
}
