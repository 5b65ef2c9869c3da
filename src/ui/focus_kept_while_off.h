#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace norvelle {

// A control turned off while it has the keyboard's focus keeps it. Qt hands
// the focus of a control turned off on to the next stop of its window's
// chain (from a page's last button round to the top bar's "إغلاق
// الوردية"), and the next key of a hurried cashier, or of a blind one who
// hears nothing of the move, would press that: close the shift, cancel the
// dialog, open another row. Kept, the control takes no key itself (a key
// goes on to the page around it, so function keys and Escape work, and
// Space and Enter press nothing), a reader finds it where it was, dimmed,
// and Tab and Shift+Tab move on from it as from any other; hidden, it hands
// the focus on as before. Back on, it has the keys as before, also when its
// window took the keys again meanwhile (Qt gives no focus to a control that
// is off when a window is activated).
//
// Qt asks the window through focusNextPrevChild() where the focus goes
// next; the system's windows (the main window, the kit's dialogs) ask this
// (through handKeysOnSafely, window_keys.h), which answers true, and so
// keeps the focus where it is, when the window's focus is on a control that
// has just been turned off.
bool keepFocusTurnedOff(QWidget* window);

// Controls turned off while their work runs (a second press cannot start
// it twice) and on again as this ends: those still there, unless forgotten.
// The focus stays on the one that had it meanwhile (keepFocusTurnedOff).
class FocusKeptWhileOff {
public:
    explicit FocusKeptWhileOff(const QList<QWidget*>& controls);
    ~FocusKeptWhileOff();
    FocusKeptWhileOff(const FocusKeptWhileOff&) = delete;
    FocusKeptWhileOff& operator=(const FocusKeptWhileOff&) = delete;

    // The controls go away with their owner: nothing is turned on again.
    void forget();

private:
    QList<QPointer<QWidget>> m_controls;
};

} // namespace norvelle
