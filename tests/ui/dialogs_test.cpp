#include "support/async.h"
#include "support/qstring_printer.h"
#include "support/shown_times.h"
#include "ui/button_row.h"
#include "ui/confirm_dialog.h"
#include "ui/input_dialog.h"
#include "ui/app_dialog.h"
#include "ui/app_theme.h"
#include "ui/plain_label.h"
#include "ui/reachable_figure.h"
#include "ui/snack_bar_host.h"
#include "ui/accessibility/reader_lull.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::ShownTimes;
using norvelle::testing::waitUntil;

namespace {

// The dialog the kit has open now, once it is shown.
template <typename D>
D* openDialog()
{
    D* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// Runs a task to its end in the background and keeps what it gave.
template <typename T>
struct Pending {
    std::optional<T> result;
    bool done = false;
    QCoro::Task<void> runner;

    explicit Pending(QCoro::Task<T>&& task) : runner(run(std::move(task))) {}

    QCoro::Task<void> run(QCoro::Task<T> task)
    {
        result = co_await std::move(task);
        done = true;
    }
};

InputOptions openingBalance()
{
    InputOptions options;
    options.title = QStringLiteral("فتح وردية");
    options.label = QStringLiteral("الرصيد الافتتاحي");
    options.text = QStringLiteral("0");
    options.confirmText = QStringLiteral("فتح");
    options.dismissal = AppDialog::Dismissal::OutsideTapOrEsc;
    return options;
}

// A window with its message bar, and a kit dialog over it (not yet open,
// so that a test can fill it first).
struct MessagesUnderADialog {
    QWidget window;
    SnackBarHost* host;
    AppDialog* dialog;

    explicit MessagesUnderADialog(const QString& title) : host(new SnackBarHost(&window))
    {
        window.resize(800, 600);
        window.show();
        dialog = new AppDialog(&window, title);
    }
    ~MessagesUnderADialog() { delete dialog; }

    bool open()
    {
        dialog->open();
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowExposed(dialog);
    }

    // The dialog's own bar once it shows a message, else null.
    SnackBarHost* dialogsBar()
    {
        SnackBarHost* bar = nullptr;
        waitUntil([&] {
            bar = dialog->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly);
            return bar && bar->isVisible();
        });
        return bar && bar->isVisible() ? bar : nullptr;
    }
};

} // namespace

// "فتح" closes the dialog only with a number: unreadable texts leave it open
// with the text as typed.
TEST(InputDialog, StaysOpenUntilTheTextReads)
{
    QWidget page;
    page.resize(800, 600);
    page.show();
    Pending<std::optional<double>> asked(InputDialog::askNumber(&page, openingBalance()));
    auto* dialog = openDialog<InputDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->geometry(), page.geometry()) << "the sheet covers the window";

    for (const char* unreadable : {"abc", "", "nan", "inf", "1e999"}) {
        dialog->field()->setText(QString::fromLatin1(unreadable));
        dialog->confirmButton()->click();
        QTest::qWait(10);
        EXPECT_TRUE(dialog->isVisible()) << unreadable;
        EXPECT_FALSE(asked.done) << unreadable;
    }
    dialog->field()->setText(QStringLiteral(" -5 "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return asked.done; }));
    EXPECT_EQ(*asked.result, -5.0);
}

// Cancel, a tap beside the panel and Esc all give no value where the dialog
// may be dismissed; where it may not, only its own buttons close it.
TEST(InputDialog, DismissalFollowsItsSetting)
{
    QWidget page;
    page.resize(800, 600);
    page.show();
    const QPoint beside(5, 5); // on the dimmed window, outside the panel
    for (const char* way : {"cancel", "tap", "esc"}) {
        Pending<std::optional<double>> asked(InputDialog::askNumber(&page, openingBalance()));
        auto* dialog = openDialog<InputDialog>();
        ASSERT_NE(dialog, nullptr) << way;
        if (QString::fromLatin1(way) == u"cancel"_qs)
            dialog->cancelButton()->click();
        else if (QString::fromLatin1(way) == u"tap"_qs)
            QTest::mouseClick(dialog, Qt::LeftButton, {}, beside);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return asked.done; })) << way;
        EXPECT_EQ(*asked.result, std::nullopt) << way;
    }

    InputOptions fixed = openingBalance();
    fixed.dismissal = AppDialog::Dismissal::ButtonsOnly;
    Pending<std::optional<QString>> asked(InputDialog::askText(&page, fixed));
    auto* dialog = openDialog<InputDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, beside);
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QTest::qWait(20);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(asked.done);
    dialog->field()->setText(QStringLiteral("نص"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return asked.done; }));
    EXPECT_EQ(*asked.result, QStringLiteral("نص"));
}

// A page closed while its question is open: the question ends as declined,
// and the asking code resumes only once the page is wholly gone, so its
// check of the page after the wait sees that.
TEST(ConfirmDialog, EndsDeclinedWhenItsPageIsDestroyed)
{
    auto* page = new QWidget;
    page->resize(600, 400);
    page->show();
    QPointer<QWidget> watched(page);
    bool pageAliveAtResume = true;
    bool confirmed = true;
    bool done = false;
    auto asking = [&]() -> QCoro::Task<void> {
        ConfirmOptions options;
        options.title = QStringLiteral("حذف المنتج");
        options.text = QStringLiteral("هل تريد الحذف؟");
        options.destructive = true;
        confirmed = co_await ConfirmDialog::ask(page, options);
        pageAliveAtResume = !watched.isNull();
        done = true;
    };
    auto task = asking();
    auto* dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmButton()->property("role").toString(), QStringLiteral("destructive"));
    delete page;
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(confirmed);
    EXPECT_FALSE(pageAliveAtResume);
}

TEST(ConfirmDialog, ConfirmGivesTrue)
{
    QWidget page;
    page.show();
    Pending<bool> asked(ConfirmDialog::ask(&page, ConfirmOptions{QStringLiteral("تأكيد"), QStringLiteral("متابعة؟")}));
    auto* dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    QPointer<ConfirmDialog> alive(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return asked.done; }));
    EXPECT_TRUE(*asked.result);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the dialog is deleted once it has finished";
}

// A message raised while a dialog is open shows on the topmost dialog, where
// the user looks, not under it on the window; when the dialogs close before
// its time is over, the rest of it shows on what is under them.
TEST(SnackBarHost, ShowsOnTheDialogsOverItsWindow)
{
    QWidget window;
    window.resize(800, 600);
    auto* host = new SnackBarHost(&window);
    window.show();
    const int untilTheEnd = 60000; // never over within the test
    // The visible bar of the widget's own sheet with the text, if any.
    auto barOn = [](QWidget* sheet, const QString& text) -> SnackBarHost* {
        for (auto* bar : sheet->findChildren<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && bar->currentText() == text && sheet->rect().contains(bar->geometry()))
                return bar;
        return nullptr;
    };

    Pending<std::optional<QString>> outer(InputDialog::askText(&window, openingBalance()));
    auto* first = openDialog<InputDialog>();
    ASSERT_NE(first, nullptr);
    host->showMessage(u"أكمل بيانات كل البنود"_qs, SnackBarHost::Kind::Error, untilTheEnd);
    EXPECT_TRUE(waitUntil([&] { return barOn(first, u"أكمل بيانات كل البنود"_qs) != nullptr; }));
    EXPECT_FALSE(host->isVisible()) << "nothing is drawn under the dialog";

    Pending<bool> inner(ConfirmDialog::ask(first->field(), ConfirmOptions{u"تأكيد"_qs, u"متابعة؟"_qs}));
    auto* second = openDialog<ConfirmDialog>();
    ASSERT_NE(second, nullptr);
    host->showMessage(u"تعذر الحفظ"_qs, SnackBarHost::Kind::Error, untilTheEnd);
    EXPECT_TRUE(waitUntil([&] { return barOn(second, u"تعذر الحفظ"_qs) != nullptr; }))
        << "on the dialog opened from the dialog";

    second->cancelButton()->click();
    EXPECT_TRUE(waitUntil([&] { return barOn(first, u"تعذر الحفظ"_qs) != nullptr; }));
    first->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return outer.done; }));
    EXPECT_TRUE(waitUntil([&] { return host->isVisible(); }));
    EXPECT_EQ(host->currentText(), u"تعذر الحفظ"_qs);
}

// Enter presses the button that has the focus; in a field it presses the
// dialog's primary action, never another button of the content.
TEST(AppDialog, EnterPressesTheFocusedButtonOrThePrimaryAction)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* dialog = new AppDialog(&window, u"فاتورة"_qs);
    auto* field = new QLineEdit;
    auto* addLine = new QPushButton(u"إضافة بند"_qs); // first in the content, as in an invoice
    dialog->body()->addWidget(addLine);
    dialog->body()->addWidget(field);
    QPushButton* cancel = dialog->addButton(u"إلغاء"_qs, AppDialog::ButtonKind::Text);
    QPushButton* save = dialog->addButton(u"حفظ"_qs, AppDialog::ButtonKind::Filled);
    QStringList pressed;
    for (QPushButton* button : {addLine, cancel, save})
        QObject::connect(button, &QPushButton::clicked, dialog, [&pressed, button] { pressed << button->text(); });
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    struct Case {
        QWidget* focus;
        Qt::Key key;
        bool saveEnabled;
        QStringList expected;
    };
    const Case cases[] = {
        {field, Qt::Key_Return, true, {u"حفظ"_qs}},
        {field, Qt::Key_Enter, true, {u"حفظ"_qs}},
        {field, Qt::Key_Return, false, {}},
        {addLine, Qt::Key_Return, true, {u"إضافة بند"_qs}},
        {cancel, Qt::Key_Return, true, {u"إلغاء"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qobject_cast<QPushButton*>(c.focus) ? "a button" : "the field");
        pressed.clear();
        save->setEnabled(c.saveEnabled);
        c.focus->setFocus();
        ASSERT_EQ(dialog->focusWidget(), c.focus);
        QTest::keyClick(c.focus, c.key);
        EXPECT_EQ(pressed, c.expected);
    }
    delete dialog;
}

// A message said just before its dialog closes (a success, then the dialog
// accepted) shows once, on the window: it never goes to the dialog, whose
// sheet goes at once (a reader would be told of a message it can no longer
// read, then of the same again on the window).
TEST(SnackBarHost, AMessageSaidAsItsDialogClosesShowsOnTheWindowAlone)
{
    MessagesUnderADialog under(u"فاتورة شراء جديدة"_qs);
    ASSERT_TRUE(under.open());

    const QString posted = u"تم حفظ فاتورة الشراء وتحديث المخزون"_qs;
    under.host->showMessage(posted, SnackBarHost::Kind::Success, 60000);
    under.dialog->accept();
    EXPECT_TRUE(waitUntil([&] { return under.host->isVisible(); }));
    EXPECT_EQ(under.host->currentText(), posted);
    for (SnackBarHost* bar : under.dialog->findChildren<SnackBarHost*>())
        EXPECT_EQ(bar->currentText(), QString()) << "the closing dialog was given the message";
}

// While a reader listens a message waits for it to catch up before it shows.
// A dialog that had the last message and closes meanwhile must not show the
// waiting one early: it would show again once the wait is over, and the
// reader would hear the outcome twice.
TEST(SnackBarHost, AMessageWaitingForAReaderShowsOnceAfterItsDialogCloses)
{
    MessagesUnderADialog under(u"إغلاق الوردية"_qs);
    ASSERT_TRUE(under.open());
    under.host->showMessage(u"تم إرسال التقرير للطابعة الحرارية"_qs, SnackBarHost::Kind::Success, 60000);
    ASSERT_NE(under.dialogsBar(), nullptr);

    ReaderLull::TakeAReaderToListen listening;
    ShownTimes times(under.host);

    const QString closed = u"تم قفل الوردية، الرصيد الفعلي عند القفل: 50.00 ج"_qs;
    times.restart();
    under.dialog->accept();
    // The page under the dialog tells a reader of itself as it comes back:
    // fifty events, kPerEvent apiece, then kSettle to take up what waits. A
    // machine however slow only shows the message later.
    constexpr int kToldAsThePageComesBack = 50;
    for (int i = 0; i < kToldAsThePageComesBack; ++i)
        ReaderLull::noteTold();
    const auto caughtUpBy = kToldAsThePageComesBack * ReaderLull::kPerEvent + ReaderLull::kSettle;
    under.host->showMessage(closed, SnackBarHost::Kind::Success, 60000);
    ASSERT_TRUE(waitUntil([&] { return under.host->isVisible(); }));
    EXPECT_EQ(under.host->currentText(), closed);
    // A millisecond or two of the clocks' rounding.
    EXPECT_GE(times.shown, (caughtUpBy - std::chrono::milliseconds(3)).count()) << "shown before the reader had caught up";
}

// While a reader listens, a message waits for it to take in what the
// program told it before: behind a thousand events told at once, or while
// a page keeps telling of its progress (a recipe's older sales booking).
// Whatever the wait, the message shows, and for its whole time from when it
// shows (it used to count from the call, and the wait outlasted it).
TEST(SnackBarHost, AMessageWaitingForAReaderShowsForItsWholeTime)
{
    QWidget window;
    window.resize(800, 600);
    auto* host = new SnackBarHost(&window);
    window.show();
    ReaderLull::TakeAReaderToListen listening;
    ShownTimes times(host);

    const struct {
        const char* what;
        int toldBefore;
        bool stream;
    } cases[] = {{"behind a thousand events", 1000, false}, {"behind a steady stream of events", 0, true}};
    const int lasts = 500;
    for (const auto& tried : cases) {
        SCOPED_TRACE(tried.what);
        times.restart();
        for (int i = 0; i < tried.toldBefore; ++i)
            ReaderLull::noteTold();
        QTimer stream;
        QObject::connect(&stream, &QTimer::timeout, [] {
            for (int i = 0; i < 4; ++i)
                ReaderLull::noteTold();
        });
        if (tried.stream)
            stream.start(10);
        host->showMessage(u"تم حفظ الوصفة"_qs, SnackBarHost::Kind::Success, lasts);
        EXPECT_EQ(host->currentText(), u"تم حفظ الوصفة"_qs) << "a message waiting is the bar's";
        ASSERT_TRUE(waitUntil([&] { return times.shown >= 0; }, 20000)) << "never shown";
        EXPECT_EQ(host->currentText(), u"تم حفظ الوصفة"_qs);
        ASSERT_TRUE(waitUntil([&] { return times.hidden >= 0; }, 20000));
        // A timer may end up to a twentieth early, and starts just before the bar shows.
        EXPECT_GE(times.hidden - times.shown, lasts * 9 / 10);
        EXPECT_EQ(host->currentText(), QString());
    }
}

// A message over a dialog covers none of its buttons, nor the total that
// stands beside them: under the panel while there is room there, over the
// panel's title once the panel fills the window's height, the message
// still showing as the panel grows.
TEST(SnackBarHost, KeepsOffTheDialogsButtons)
{
    MessagesUnderADialog under(u"فاتورة شراء جديدة"_qs);
    AppDialog* dialog = under.dialog;
    dialog->body()->addWidget(new QLineEdit(u"بند"_qs));
    auto* total = new QLabel(u"الإجمالي: 90500.00"_qs);
    dialog->addFooter(total);
    dialog->addButton(u"إلغاء"_qs, AppDialog::ButtonKind::Text);
    dialog->addButton(u"حفظ وترحيل"_qs, AppDialog::ButtonKind::Filled);
    ASSERT_TRUE(under.open());
    QTest::qWait(20);
    under.host->showMessage(u"أكمل بيانات كل البنود (مادة، كمية، إجمالي)\nسطر ثان من الرسالة"_qs,
                            SnackBarHost::Kind::Error, 60000);
    SnackBarHost* bar = under.dialogsBar();
    ASSERT_NE(bar, nullptr);
    const auto place = [dialog](QWidget* widget) { return QRect(widget->mapTo(dialog, QPoint()), widget->size()); };
    EXPECT_FALSE(bar->geometry().intersects(dialog->panel()->geometry())) << "under a short panel";
    EXPECT_TRUE(dialog->rect().contains(bar->geometry()));

    for (int i = 0; i < 40; ++i)
        dialog->body()->addWidget(new QLineEdit(u"بند %1"_qs.arg(i)));
    ASSERT_TRUE(waitUntil([&] { return dialog->panel()->height() > 500; }));
    QTest::qWait(20);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(dialog->rect().contains(bar->geometry()));
    EXPECT_FALSE(bar->geometry().intersects(place(dialog->buttonRow()))) << "over the buttons";
    EXPECT_FALSE(bar->geometry().intersects(place(total))) << "over the total";
}

// A figure the keys stop at shows it in a dialog as on a page: the dialog's
// panel clears its labels' backgrounds, the focused one's too.
TEST(AppDialog, AFocusedFigureShowsWhereTheKeysAre)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* dialog = new AppDialog(&window, u"قفل الوردية"_qs);
    dialog->setStyleSheet(AppTheme::darkTheme().styleSheet);
    QLabel* figures[2];
    for (QLabel*& figure : figures) {
        figure = plainLabel(u"50.00 ج"_qs, ThemeRole::figure);
        reachFigure(figure, u"الرصيد الافتتاحي: 50.00 ج"_qs);
        dialog->body()->addWidget(figure);
    }
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    figures[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return figures[0]->hasFocus(); }));
    const QPoint corner(2, figures[0]->height() / 2);
    const QColor focused = figures[0]->grab().toImage().pixelColor(corner);
    const QColor other = figures[1]->grab().toImage().pixelColor(corner);
    EXPECT_NE(focused, other) << "the focused figure looks like the other";
    dialog->reject();
}
