/*
 * Starts a test app and checks the main window's state at startup: its title, the splash route
 * with a spinning busy indicator, a session watcher wrapping the router's view, right-to-left
 * layout for the window, its pages and later dialogs, and the Tajawal face really resolved. A
 * second test checks that on a small screen the maximized window stays inside the free area. The
 * last installs the toolkit's Arabic translation, checks that standard button texts contain Arabic
 * letters, and then removes and deletes the translator so later tests in the process are
 * unaffected.
 */
#include "screens/shell/session_watcher.h"
#include "support/test_app.h"
#include "app/main_window.h"

#include "ui/app_router.h"
#include "app/app_routes.h"
#include "ui/busy_indicator.h"
#include "platform/toolkit_translation.h"
#include "support/async.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>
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
    // The router's view sits directly inside the wrapper, so every page it shows falls under that
    // one session watcher.
    EXPECT_EQ(router.view()->parentWidget(), window.pagesWrapper());

    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(window.isRightToLeft());
    EXPECT_TRUE(router.currentPage()->isRightToLeft());
    // A parentless dialog built now still comes out right-to-left, because the direction is set on
    // the whole application rather than on the window.
    QDialog dialog; // opened later from any page
    EXPECT_TRUE(dialog.isRightToLeft());
    // The layout is right-to-left while the locale stays en_US, so here the direction is not
    // derived from the locale.
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));

    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tajawal")));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Tajawal"));
    // QFontInfo reports the face actually matched, whereas font().family() only echoes the family
    // requested.
    EXPECT_EQ(QFontInfo(router.currentPage()->font()).family(), QStringLiteral("Tajawal"))
        << "the face itself was loaded, not a substitute";
}

// On a screen smaller than the window's usual 1280×800 (the test platform's
// is 800×600), the window opens within the screen's free area, nothing of it
// beyond an edge.
TEST(MainWindow, OpensWithinASmallScreen)
{
    norvelle::testing::TestApp test;
    test.app->start();
    MainWindow& window = test.app->window();
    const QRect area = window.screen()->availableGeometry();
    ASSERT_LT(area.width(), 1280) << "the test platform's screen is small";
    // waitUntil retries the check, so a frame geometry that settles only after start still passes;
    // the message prints the frame's final size.
    EXPECT_TRUE(norvelle::testing::waitUntil([&] { return area.contains(window.frameGeometry()); }))
        << "frame " << window.frameGeometry().width() << "×" << window.frameGeometry().height();
    EXPECT_TRUE(window.isMaximized());
}

// The toolkit's own dialogs and buttons read Arabic once its translation is
// loaded, as at the start of the program.
TEST(MainWindow, TheToolkitSpeaksArabic)
{
    QTranslator* translation = norvelle::installToolkitArabic(*QCoreApplication::instance());
    ASSERT_NE(translation, nullptr) << "Debian's qt6-translations-l10n is installed (scripts/install-deps)";
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Open);
    for (QAbstractButton* button : buttons.buttons()) {
        const QString text = button->text();
        // Each button's text needs at least one Arabic-script character, and the streamed text
        // names the button that fails.
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; }))
            << text.toStdString();
    }
    // The translator is removed before it is deleted so the application never holds a dangling
    // pointer, and so the Arabic strings do not reach other tests in the same process.
    QCoreApplication::removeTranslator(translation);
    delete translation;
}
