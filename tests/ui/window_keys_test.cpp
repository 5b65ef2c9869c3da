#include "ui/app_dialog.h"
#include "ui/app_router.h"
#include "ui/window_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace norvelle;

namespace {

// A page that starts at its search field, with a button below it.
class SearchPage : public QWidget {
public:
    SearchPage()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(search);
        layout->addWidget(button);
    }

    QLineEdit* search = new QLineEdit;
    QPushButton* button = new QPushButton(QStringLiteral("زر"));
};

// The router's page in an active window whose keys stay on its pages.
class WindowKeysTest : public ::testing::Test {
protected:
    WindowKeysTest()
    {
        router.addRoute(u"/page"_qs, [](const std::any&) { return std::make_unique<SearchPage>(); });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        keepKeysOnPages(&window, router);
        router.go(u"/page"_qs);
        window.resize(400, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        page = static_cast<SearchPage*>(router.currentPage());
        EXPECT_TRUE(QTest::qWaitFor([this] { return page->search->hasFocus(); }));
    }

    AppRouter router;
    QWidget window;
    SearchPage* page = nullptr;
};

} // namespace

// The control that has the keys goes (a list redrawn, a card rebuilt): the
// page's start takes them, and a key that comes before it has takes it
// there too, not to the window, which does nothing with it.
TEST_F(WindowKeysTest, KeysNeverStayWithTheWindowItself)
{
    page->button->setFocus(Qt::TabFocusReason);
    delete page->button;
    EXPECT_EQ(window.focusWidget(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([this] { return page->search->hasFocus(); }));

    page->search->clearFocus();
    ASSERT_EQ(window.focusWidget(), nullptr);
    QTest::keyClick(window.windowHandle(), Qt::Key_7);
    EXPECT_EQ(page->search->text(), u"7");
    EXPECT_TRUE(page->search->hasFocus());
}

// A dialog closed gives the window the keys back on the control that
// opened it, or on the page's start when that control went meanwhile, or
// on the start of the page that came on top and took the dialog with it.
TEST_F(WindowKeysTest, ADialogClosedGivesTheKeysBackToItsOpenerOrToThePage)
{
    enum class Meanwhile { Nothing, OpenerGoes, PageGoes };
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::OpenerGoes, Meanwhile::PageGoes}) {
        SCOPED_TRACE(int(meanwhile));
        QPointer<QPushButton> opener = new QPushButton(QStringLiteral("فتح"));
        page->layout()->addWidget(opener);
        opener->show();
        opener->setFocus(Qt::TabFocusReason);
        QPointer<AppDialog> dialog = new AppDialog(page, QStringLiteral("نافذة"));
        dialog->body()->addWidget(new QLineEdit);
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        if (meanwhile == Meanwhile::OpenerGoes)
            delete opener;
        if (meanwhile == Meanwhile::PageGoes) {
            router.go(u"/page"_qs);
            page = static_cast<SearchPage*>(router.currentPage());
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
        } else {
            dialog->reject();
            delete dialog;
        }
        QWidget* wanted = meanwhile == Meanwhile::Nothing ? static_cast<QWidget*>(opener) : page->search;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.focusWidget() == wanted; }));
        delete opener;
    }
}
