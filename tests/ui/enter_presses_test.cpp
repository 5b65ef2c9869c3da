/*
 * Sends each Enter key event straight to a push button set up with pressOnEnter and counts clicks:
 * a plain or keypad Enter gives one, while a held, Ctrl-modified or disabled case gives none.
 */
#include "ui/enter_presses.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvelle;

// Enter presses a card once, as Space does; not held, not with a modifier,
// not while the card is turned off.
TEST(EnterPresses, EnterPressesACardOnce)
{
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool enabled;
        int clicks;
    } cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, false, true, 1},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, false, true, 1},
        {"a held Enter", Qt::Key_Return, Qt::NoModifier, true, true, 0},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false, true, 0},
        {"a card turned off", Qt::Key_Return, Qt::NoModifier, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton card(u"بطاقة"_qs);
        // With auto-default off, the button's own Enter handling stays out, so any counted click
        // comes from pressOnEnter.
        card.setAutoDefault(false);
        pressOnEnter(&card);
        card.setEnabled(c.enabled);
        int clicks = 0;
        QObject::connect(&card, &QPushButton::clicked, [&] { ++clicks; });
        // The last argument marks the press as auto-repeated; sent directly, it needs no focus or
        // shown window.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, u"\r"_qs, c.autoRepeat);
        QCoreApplication::sendEvent(&card, &press);
        EXPECT_EQ(clicks, c.clicks);
    }
}
