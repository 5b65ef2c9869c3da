#include "ui/progress_button.h"

#include "ui/app_colors.h"
#include "ui/busy_indicator.h"

namespace norvelle {

ProgressButton::ProgressButton(const QIcon& icon, const QString& text, const QString& busyText, QWidget* parent)
    : IconTextButton(icon, text, parent), m_idleIcon(icon), m_idleText(text), m_busyText(busyText),
      m_clock(new SpinClock(this)), m_ringIcon(busyRingIcon(m_clock, QColor::fromRgba(AppColors::primary)))
{
}

void ProgressButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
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
