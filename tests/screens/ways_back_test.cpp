#include "home_fixture.h"
#include "screens/link/link_pairing_screen.h"
#include "screens/link/qr_link_scanner_screen.h"
#include "screens/login/login_screen.h"
#include "support/async.h"
#include "support/test_app.h"
#include "ui/app_bar.h"
#include "ui/app_router.h"
#include "ui/harmless_controls.h"
#include "ui/page_entry.h"
#include "models/table_order_args.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::HomeFixture;
using norvelle::testing::TestApp;
using norvelle::testing::await;
using norvelle::testing::waitUntil;

// Every page whose back button promises "(ESC)" goes back to the menu on
// the key, wherever the focus sits on it, and when nothing has the focus.
TEST(WaysBack, EscapeDoesWhatTheBackButtonPromises)
{
    HomeFixture admin({"admin", "[]", true, false});
    ASSERT_NE(admin.openHome(), nullptr);
    for (const char* path : {"/sale", "/products", "/users", "/reports", "/settings", "/tables"}) {
        for (const bool focused : {true, false}) {
            SCOPED_TRACE(std::string(path) + (focused ? " with a focused control" : " with nothing focused"));
            (void)admin.router().push(QString::fromLatin1(path));
            QWidget* page = admin.router().currentPage();
            ASSERT_EQ(admin.router().currentPath(), QString::fromLatin1(path));
            QTest::qWait(20); // a page focuses its field once it is up
            QWidget* target = &admin.test.app->window();
            if (focused) {
                QWidget* control = nullptr;
                for (QWidget* w : page->findChildren<QWidget*>())
                    if (!control && w->isVisible() && (w->focusPolicy() & Qt::ClickFocus))
                        control = w;
                ASSERT_NE(control, nullptr);
                control->setFocus();
                target = control;
            } else if (QWidget* focus = QApplication::focusWidget()) {
                focus->clearFocus();
            }
            QTest::keyClick(target, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return admin.router().currentPath() == u"/home"; }))
                << admin.router().currentPath().toStdString();
        }
    }
}

// Every page, once its content shows, has a start the keys can go to when
// nobody chose where (it comes on top, the control that had them went):
// one that a stray key cannot act on. A page with none would keep every key
// for a start that never comes.
TEST(WaysBack, EveryPageHasAStartAStrayKeyCannotActOn)
{
    HomeFixture admin({"admin", "[]", true, false});
    ASSERT_NE(admin.openHome(), nullptr);
    auto table = LocalTablesCompanion::insert(u"table-1"_qs, u"1"_qs, QDateTime::currentDateTime());
    table.beneficiaryId = u"t1"_qs;
    await(admin.providers().database.read()->insert(table));
    const std::pair<const char*, std::any> pages[] = {
        {"/home", {}},          {"/sale", {}},
        {"/products", {}},      {"/users", {}},
        {"/reports", {}},       {"/settings", {}},
        {"/tables", {}},        {"/tables/orders", TableOrderArgs{u"table-1"_qs, std::nullopt}},
        {"/restaurant", {}},    {"/inventory/items", {}},
        {"/inventory/transactions", {}}, {"/link-pairing", {}},
        {"/link-qr-scan", {}},
    };
    for (const auto& [path, argument] : pages) {
        SCOPED_TRACE(path);
        admin.router().go(QString::fromLatin1(path), argument);
        QWidget* page = admin.router().currentPage();
        // Generous: a page reads its content first, slowly under the sanitizers on a busy machine.
        ASSERT_TRUE(waitUntil([&] { return pageStart(page) != nullptr; }, 30000));
        EXPECT_TRUE(isHarmless(pageStart(page)));
        // The window's keys (it need not have them from the system meanwhile).
        QWidget& window = admin.test.app->window();
        EXPECT_TRUE(waitUntil([&] { return window.focusWidget() == pageStart(page); }, 30000));
    }
}

// The pairing form opened from another page has a back button in its bar,
// for a mouse or a finger; a device that starts on the form has nowhere to
// go back to and shows none. The scanner page's close button speaks Arabic.
TEST(WaysBack, ThePairingFormLeadsBackWhenThereIsAPageToReturnTo)
{
    TestApp test;
    AppRouter& router = test.app->router();
    test.app->window().show();
    router.go(u"/login"_qs);
    (void)router.push(u"/link-qr-scan"_qs);
    auto* scanner = qobject_cast<QrLinkScannerScreen*>(router.currentPage());
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->closeButton()->toolTip(), u"إغلاق");
    EXPECT_EQ(scanner->closeButton()->accessibleName(), u"إغلاق");

    scanner->manualEntryButton()->click();
    auto* form = qobject_cast<LinkPairingScreen*>(router.currentPage());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(waitUntil([&] { return form->backBar()->isVisible(); })) << "opened over the scanner page";
    EXPECT_EQ(form->backBar()->button()->accessibleName(), u"رجوع");
    form->backBar()->button()->click();
    EXPECT_EQ(router.currentPage(), scanner);

    router.go(u"/link-pairing"_qs);
    form = qobject_cast<LinkPairingScreen*>(router.currentPage());
    ASSERT_NE(form, nullptr);
    QTest::qWait(20);
    EXPECT_FALSE(form->backBar()->isVisible()) << "the first page of an unpaired device";
}
