#include "screens/shell/session_watcher.h"
#include "support/test_app.h"
#include "app/main_window.h"

#include "ui/app_router.h"
#include "app/app_routes.h"
#include "ui/busy_indicator.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>

#include <gtest/gtest.h>

using norvelle::AppRouter;
using norvelle::MainWindow;

TEST(MainWindow, StartsRightToLeftOnSplashInTajawal)
{
    norvelle::testing::TestApp test;
    test.app->start();
    AppRouter& router = test.app->router();
    MainWindow& window = test.app->window();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("نظام الكاشير المتكامل (Norvelle)"));
    EXPECT_EQ(router.currentPath(), QStringLiteral("/splash"));
    ASSERT_NE(router.currentPage(), nullptr);
    EXPECT_TRUE(router.currentPage()->isVisible());
    auto* spinner = router.currentPage()->findChild<norvelle::BusyIndicator*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_NE(qobject_cast<norvelle::SessionWatcher*>(window.pagesWrapper()), nullptr)
        << "one session watcher around every page";
    EXPECT_EQ(router.view()->parentWidget(), window.pagesWrapper());

    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(window.isRightToLeft());
    EXPECT_TRUE(router.currentPage()->isRightToLeft());
    QDialog dialog; // opened later from any page
    EXPECT_TRUE(dialog.isRightToLeft());
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));

    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tajawal")));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Tajawal"));
    EXPECT_EQ(QFontInfo(router.currentPage()->font()).family(), QStringLiteral("Tajawal"))
        << "the face itself was loaded, not a substitute";
}
