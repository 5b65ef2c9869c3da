#include "ui/focus_kept_while_off.h"
#include "ui/progress_button.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using norvelle::FocusKeptWhileOff;
using norvelle::ProgressButton;

namespace {

// A row of buttons in an active window, the keys on the first: "save",
// then "cancel" (where Qt hands the focus on to), "other" and "last".
struct Row {
    QWidget window;
    QPushButton* save = new QPushButton(QStringLiteral("حفظ"));
    QPushButton* cancel = new QPushButton(QStringLiteral("إلغاء"));
    QPushButton* other = new QPushButton(QStringLiteral("آخر"));
    QPushButton* last = new QPushButton(QStringLiteral("أخير"));

    Row()
    {
        auto* layout = new QHBoxLayout(&window);
        for (QPushButton* button : {save, cancel, other, last}) {
            button->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(button);
        }
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        save->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

// While a button's work runs the focus Qt hands on is no place anybody
// chose: the next Enter must not cancel or open what comes after.
TEST(FocusKeptWhileOff, ComesBackToTheButtonUnlessMovedOnMeanwhile)
{
    const struct {
        const char* name;
        std::function<void(Row&)> meanwhile;
        bool backOnSave;
    } cases[] = {
        {"nothing meanwhile", [](Row&) {}, true},
        {"the widget it went to goes", [](Row& row) { delete row.cancel; }, true},
        {"moved on by the person", [](Row& row) { row.last->setFocus(Qt::TabFocusReason); }, false},
    };
    for (const auto& c : cases) {
        Row row;
        ASSERT_EQ(row.window.focusWidget(), row.save) << c.name;
        {
            const FocusKeptWhileOff off({row.save});
            EXPECT_FALSE(row.save->isEnabled()) << c.name;
            EXPECT_NE(row.window.focusWidget(), row.save) << c.name;
            c.meanwhile(row);
        }
        EXPECT_TRUE(row.save->isEnabled()) << c.name;
        EXPECT_EQ(row.window.focusWidget() == row.save, c.backOnSave) << c.name;
    }
}

// Several buttons off at once: the focus went on past all of them, and
// comes back to the one that had it, not to the first one Qt tried.
TEST(FocusKeptWhileOff, SeveralOffComeBackToTheOneThatHadIt)
{
    Row row;
    row.cancel->setFocus(Qt::TabFocusReason);
    {
        const FocusKeptWhileOff off({row.save, row.cancel, row.other});
        EXPECT_EQ(row.window.focusWidget(), row.last);
    }
    EXPECT_EQ(row.window.focusWidget(), row.cancel);
    for (QPushButton* button : {row.save, row.cancel, row.other})
        EXPECT_TRUE(button->isEnabled());
}

// A busy button keeps the keys for when it is done; one that goes away
// while busy leaves quietly.
TEST(FocusKeptWhileOff, ABusyButtonGetsItsFocusBack)
{
    Row row;
    auto* busy = new ProgressButton(QIcon(), QStringLiteral("حفظ"), QStringLiteral("جاري الحفظ..."));
    row.window.layout()->addWidget(busy);
    busy->show();
    busy->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(row.window.focusWidget(), busy);
    busy->setBusy(true);
    EXPECT_NE(row.window.focusWidget(), busy);
    busy->setBusy(false);
    EXPECT_EQ(row.window.focusWidget(), busy);

    busy->setBusy(true);
    delete busy;
    EXPECT_TRUE(row.save->isEnabled());
}
