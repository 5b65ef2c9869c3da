#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace norvelle {

// Controls turned off while their work runs, without losing the keyboard's
// place. Qt hands the focus of a control turned off on to the next stop, and
// the next key of a hurried cashier, or of a blind one who hears nothing of
// the move, would press that: sign out, cancel the dialog, open another row.
// When the controls come on again (as this ends), the focus comes back to
// the one that had it, unless it moved on from where Qt had put it.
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
    QPointer<QWidget> m_focused;  // the control that had the focus
    QPointer<QWidget> m_handedTo; // where Qt put the focus instead
    bool m_handedOn = false;      // Qt put it somewhere (that may go since)
};

} // namespace norvelle
