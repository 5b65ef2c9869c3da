#include "ui/focus_kept_while_off.h"

namespace norvelle {

FocusKeptWhileOff::FocusKeptWhileOff(const QList<QWidget*>& controls)
{
    // Asked of the window, not of the application: a window under a dialog
    // keeps the widget its focus goes back to.
    for (QWidget* control : controls) {
        m_controls.append(control);
        if (control->window()->focusWidget() == control)
            m_focused = control;
    }
    for (QWidget* control : controls)
        control->setEnabled(false);
    if (m_focused) {
        m_handedTo = m_focused->window()->focusWidget();
        m_handedOn = !m_handedTo.isNull();
    }
}

FocusKeptWhileOff::~FocusKeptWhileOff()
{
    for (const QPointer<QWidget>& control : m_controls)
        if (control)
            control->setEnabled(true);
    if (!m_focused)
        return;
    QWidget* now = m_focused->window()->focusWidget();
    // Where Qt put it still, or gone since (a row redrawn by the work):
    // nobody chose another place.
    const bool untouched = now == m_handedTo.data() || (m_handedOn && m_handedTo.isNull());
    if (untouched)
        m_focused->setFocus(Qt::OtherFocusReason);
}

void FocusKeptWhileOff::forget()
{
    m_controls.clear();
    m_focused = nullptr;
}

} // namespace norvelle
