#include "ui/app_dialog.h"
#include "ui/focus_kept_while_off.h"
#include "ui/progress_button.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using norvelle::AppDialog;
using norvelle::FocusKeptWhileOff;
using norvelle::ProgressButton;

namespace {

// A dialog of the kit, active, with a row of buttons, the keys on "save":
// "first", "save", then "cancel" (where Qt hands the focus on to) and the
// dialog's primary button, "other". Every press is counted.
struct Row {
    QStringList pressed;
    QStringList focusMoves;
    AppDialog window{nullptr, QStringLiteral("نافذة")};
    QPushButton* first = new QPushButton(QStringLiteral("أول"));
    QPushButton* save = new QPushButton(QStringLiteral("حفظ"));
    QPushButton* cancel = new QPushButton(QStringLiteral("إلغاء"));
    QPushButton* other = nullptr;

    Row()
    {
        for (QPushButton* button : {first, save, cancel})
            window.body()->addWidget(button);
        other = window.addButton(QStringLiteral("آخر"), AppDialog::ButtonKind::Filled);
        for (QPushButton* button : {first, save, cancel, other})
            QObject::connect(button, &QPushButton::clicked, &window, [this, button] { pressed << button->text(); });
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        save->setFocus(Qt::TabFocusReason);
        QObject::connect(qApp, &QApplication::focusChanged, &window, [this](QWidget*, QWidget* now) {
            const auto* button = qobject_cast<QPushButton*>(now);
            focusMoves << (button ? button->text() : QStringLiteral("(none)"));
        });
    }

    QString keys() const
    {
        const auto* focus = qobject_cast<const QPushButton*>(QApplication::focusWidget());
        return focus ? focus->text() : QStringLiteral("(none)");
    }
};

} // namespace

// A button turned off while it has the keys keeps them: a reader finds it
// focused and dimmed, a key presses nothing (neither it nor the dialog's
// primary button, nor the one Qt would have handed the focus on to), and
// Tab or Shift+Tab move on from it as from any other.
TEST(FocusKeptWhileOff, AButtonTurnedOffKeepsTheKeysAndPressesNothing)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* keysAfter;
    } presses[] = {
        {Qt::Key_Space, Qt::NoModifier, "حفظ"},
        {Qt::Key_Return, Qt::NoModifier, "حفظ"},
        {Qt::Key_Tab, Qt::NoModifier, "إلغاء"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "أول"},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(QKeySequence(press.key).toString().toStdString());
        Row row;
        row.save->setEnabled(false);
        EXPECT_EQ(row.keys(), u"حفظ");
        EXPECT_EQ(row.window.focusWidget(), row.save);
        EXPECT_EQ(row.focusMoves, QStringList()) << "a reader hears no move";
        const QAccessible::State state = QAccessible::queryAccessibleInterface(row.save)->state();
        EXPECT_TRUE(state.focused);
        EXPECT_TRUE(state.disabled);

        QTest::keyClick(row.window.windowHandle(), press.key, press.modifiers);
        EXPECT_EQ(row.pressed, QStringList());
        EXPECT_EQ(row.keys(), QString::fromUtf8(press.keysAfter));
    }
}

// Back on, the button has the keys as before, and keeps them again when it
// is turned off again; hidden while off, it hands them on, never to the
// next stop ("إلغاء"): to the dialog itself, which has no harmless stop.
TEST(FocusKeptWhileOff, KeptEachTimeItIsTurnedOffAndHandedOnWhenHidden)
{
    Row row;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        row.save->setEnabled(false);
        EXPECT_EQ(row.keys(), u"حفظ");
        row.save->setEnabled(true);
        EXPECT_EQ(row.keys(), u"حفظ");
        QTest::keyClick(row.window.windowHandle(), Qt::Key_Space);
        EXPECT_EQ(row.pressed.size(), round + 1) << "on again, it is pressed";
    }
    row.save->setEnabled(false);
    row.save->hide();
    EXPECT_EQ(QApplication::focusWidget(), &row.window);
    QTest::keyClick(row.window.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(row.pressed.size(), 2) << "a stray Space pressed " << row.pressed.join(u", ").toStdString();
}

// Turned off while its window lets the keys go (another window took them):
// the window takes them again while the button is still off, which Qt can
// give to no widget, and the button has them once it is on again.
TEST(FocusKeptWhileOff, BackOnAfterItsWindowTookTheKeysAgain)
{
    Row row;
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    row.save->setEnabled(false);
    EXPECT_EQ(row.window.focusWidget(), row.save);
    QApplication::setActiveWindow(&row.window);
    EXPECT_EQ(row.keys(), u"(none)");
    row.save->setEnabled(true);
    EXPECT_EQ(row.keys(), u"حفظ");
}

// Several controls off while one work runs, the busy button among them:
// the one that had the keys keeps them, and every one still there is on
// again as the work ends; one that goes away meanwhile is left alone.
TEST(FocusKeptWhileOff, ControlsOffWhileTheirWorkRuns)
{
    Row row;
    row.cancel->setFocus(Qt::TabFocusReason);
    {
        const FocusKeptWhileOff off({row.save, row.cancel, row.other});
        EXPECT_EQ(row.keys(), u"إلغاء");
        for (QPushButton* button : {row.save, row.cancel, row.other})
            EXPECT_FALSE(button->isEnabled());
        delete row.other;
    }
    EXPECT_EQ(row.keys(), u"إلغاء");
    for (QPushButton* button : {row.save, row.cancel})
        EXPECT_TRUE(button->isEnabled());

    auto* busy = new ProgressButton(QIcon(), QStringLiteral("حفظ"), QStringLiteral("جاري الحفظ..."));
    row.window.body()->addWidget(busy);
    busy->show();
    busy->setFocus(Qt::TabFocusReason);
    busy->setBusy(true);
    EXPECT_FALSE(busy->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), busy);
    busy->setBusy(false);
    EXPECT_TRUE(busy->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), busy);
    busy->setBusy(true);
    delete busy;
    EXPECT_TRUE(row.save->isEnabled());
}
