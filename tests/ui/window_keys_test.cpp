#include "ui/app_dialog.h"
#include "ui/app_router.h"
#include "ui/window_keys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace norvelle;

namespace {

// A page that starts at its search field, with a button below it, and
// below that a part with a button that runs work and one that cancels.
class SearchPage : public QWidget {
public:
    SearchPage()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(search);
        layout->addWidget(button);
        auto* actions = new QVBoxLayout(part);
        actions->addWidget(work);
        actions->addWidget(cancel);
        layout->addWidget(part);
    }

    QLineEdit* search = new QLineEdit;
    QPushButton* button = new QPushButton(QStringLiteral("زر"));
    QWidget* part = new QWidget;
    QPushButton* work = new QPushButton(QStringLiteral("نسخة احتياطية"));
    QPushButton* cancel = new QPushButton(QStringLiteral("إلغاء الصنف"));
};

// A page whose content shows once it is read: a field.
class LatePage : public QWidget {
public:
    LatePage()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        field->hide();
    }

    QLineEdit* field = new QLineEdit;
};

// The main window's answer to Qt's question where the keys go next.
class PagesWindow : public QWidget {
protected:
    bool focusNextPrevChild(bool next) override { return handKeysOnSafely(this) || QWidget::focusNextPrevChild(next); }
};

// The router's page in an active window whose keys stay on its pages.
class WindowKeysTest : public ::testing::Test {
protected:
    WindowKeysTest()
    {
        router.addRoute(u"/page"_qs, [](const std::any&) { return std::make_unique<SearchPage>(); });
        router.addRoute(u"/late"_qs, [](const std::any&) { return std::make_unique<LatePage>(); });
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
    PagesWindow window;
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

// The control that has the keys goes out of sight while its work runs (a
// card hides its buttons meanwhile): the keys go to the page's start, never
// on to the next stop of the window's chain, which cancels; and back to the
// control once it shows again, unless the person did something meanwhile.
TEST_F(WindowKeysTest, KeysOfAControlGoingOutOfSightWaitOnThePagesStart)
{
    enum class Meanwhile { Nothing, KeyPressed, Clicked };
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::KeyPressed, Meanwhile::Clicked}) {
        SCOPED_TRACE(int(meanwhile));
        page->search->clear();
        page->work->setFocus(Qt::TabFocusReason);
        page->work->hide();
        EXPECT_TRUE(page->search->hasFocus()) << "the keys went to " << QApplication::focusWidget();
        if (meanwhile == Meanwhile::KeyPressed)
            QTest::keyClick(page->search, Qt::Key_4);
        if (meanwhile == Meanwhile::Clicked)
            QTest::mouseClick(page->search, Qt::LeftButton);
        page->work->show();
        QWidget* wanted = meanwhile == Meanwhile::Nothing ? static_cast<QWidget*>(page->work) : page->search;
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == wanted; }));
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), wanted);
    }
}

// The control that opened a dialog is hidden while the dialog is up (a
// backup's button while its file dialog asks where to save), or turned off
// as it opens it ("حفظ الطلب" while the ticket it saved goes through the
// system's print dialog): once the dialog is cancelled the keys are on the
// page's start, not on the next stop ("حفظ وإغلاق", a line's cancel) nor on
// the control turned off, which Qt gives none, and back on the button as it
// shows and is on again.
TEST_F(WindowKeysTest, ADialogsOpenerHiddenOrTurnedOffTakesTheKeysBackAsItReturns)
{
    enum class Opener { HiddenMeanwhile, TurnedOffAsItOpens };
    for (const Opener opener : {Opener::HiddenMeanwhile, Opener::TurnedOffAsItOpens}) {
        SCOPED_TRACE(int(opener));
        page->work->setFocus(Qt::TabFocusReason);
        if (opener == Opener::TurnedOffAsItOpens) {
            page->work->setEnabled(false);
            ASSERT_EQ(window.focusWidget(), page->work);
        }
        // A kit's dialog, or the system's print dialog (none of the kit's,
        // modal over the whole program).
        QPointer<QDialog> dialog;
        if (opener == Opener::HiddenMeanwhile) {
            auto* kits = new AppDialog(page, QStringLiteral("حفظ النسخة الاحتياطية"));
            kits->body()->addWidget(new QLineEdit);
            kits->open();
            dialog = kits;
        } else {
            dialog = new QDialog(&window);
            dialog->setWindowModality(Qt::ApplicationModal);
            (new QVBoxLayout(dialog))->addWidget(new QLineEdit);
            dialog->show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        if (opener == Opener::HiddenMeanwhile)
            page->work->hide();
        dialog->reject();
        delete dialog;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.focusWidget() == page->search; }))
            << "the keys went to " << window.focusWidget();
        QTest::qWait(20);
        EXPECT_EQ(window.focusWidget(), page->search);
        page->work->show();
        page->work->setEnabled(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.focusWidget() == page->work; }));
    }
}

// A page whose content is read after it came on top takes the keys as its
// start shows, not only once a key comes: a reader hears where it is.
TEST_F(WindowKeysTest, APageWhoseContentComesLaterTakesTheKeysAsItShows)
{
    router.go(u"/late"_qs);
    auto* late = static_cast<LatePage*>(router.currentPage());
    QTest::qWait(20);
    ASSERT_EQ(window.focusWidget(), nullptr);
    late->field->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return late->field->hasFocus(); }));
}

// Keys typed while a page shows nothing to type into are kept for that page
// only: another page coming instead, or a click, drops them.
TEST_F(WindowKeysTest, KeysKeptForALoadingPageGoToThatPageOnly)
{
    enum class Meanwhile { Nothing, AnotherPage, Click };
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::AnotherPage, Meanwhile::Click}) {
        SCOPED_TRACE(int(meanwhile));
        router.go(u"/late"_qs);
        auto* late = static_cast<LatePage*>(router.currentPage());
        QTest::qWait(20);
        ASSERT_EQ(window.focusWidget(), nullptr);
        for (const Qt::Key key : {Qt::Key_4, Qt::Key_7, Qt::Key_1, Qt::Key_1})
            QTest::keyClick(window.windowHandle(), key);
        QLineEdit* typedInto = late->field;
        if (meanwhile == Meanwhile::AnotherPage) {
            router.go(u"/page"_qs);
            typedInto = static_cast<SearchPage*>(router.currentPage())->search;
        } else {
            if (meanwhile == Meanwhile::Click)
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            late->field->show();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return typedInto->hasFocus(); }));
        QTest::qWait(20);
        EXPECT_EQ(typedInto->text(), meanwhile == Meanwhile::Nothing ? u"4711"_qs : QString());
    }
}
