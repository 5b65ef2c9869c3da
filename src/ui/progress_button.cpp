/*
 * Swaps between idle icon and text and busy ring and text, with a FocusKeptWhileOff holding the
 * button off while busy. The ring's clock runs only while busy and visible: setBusy starts it only
 * when shown, and the show and hide events restart and stop it.
 */
#include "ui/progress_button.h"

#include "ui/app_colors.h"
#include "ui/busy_indicator.h"

namespace norvelle {

ProgressButton::ProgressButton(const QIcon& icon, const QString& text, const QString& busyText, QWidget* parent)
    : IconTextButton(icon, text, parent), m_idleIcon(icon), m_idleText(text), m_busyText(busyText),
      m_clock(new SpinClock(this)), m_ringIcon(busyRingIcon(m_clock, QColor::fromRgba(AppColors::primary)))
{
}

ProgressButton::~ProgressButton()
{
    // forget() runs before the optional destroys it, so a dying button is not turned back on.
    if (m_off)
        m_off->forget(); // going: nothing to turn on again
}

void ProgressButton::setBusy(bool busy)
{
    // A repeated state returns early, so no second FocusKeptWhileOff is made.
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Off while busy; the focus a cashier left on it comes back with it.
    if (busy)
        m_off.emplace(QList<QWidget*>{this});
    else
        m_off.reset();
    setText(busy ? m_busyText : m_idleText);
    setIcon(busy ? m_ringIcon : m_idleIcon);
    m_clock->setRunning(busy && isVisible());
}

bool ProgressButton::isSpinning() const
{
    return m_clock->isRunning();
}

void ProgressButton::showEvent(QShowEvent* event)
{
    IconTextButton::showEvent(event);
    m_clock->setRunning(m_busy);
}

void ProgressButton::hideEvent(QHideEvent* event)
{
    IconTextButton::hideEvent(event);
    m_clock->setRunning(false);
}

} // namespace norvelle
