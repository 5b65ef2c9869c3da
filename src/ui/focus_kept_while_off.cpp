#include "ui/focus_kept_while_off.h"

#include <QApplication>
#include <QEvent>
#include <QSet>

namespace norvelle {

namespace {

// The controls that kept the focus as they were turned off, until they are
// on again: Qt asks the window again when Tab is pressed on one of them,
// and then the focus moves on.
class KeptControls : public QObject {
public:
    using QObject::QObject;

    static KeptControls& instance()
    {
        static QPointer<KeptControls> kept;
        if (!kept)
            kept = new KeptControls(QCoreApplication::instance());
        return *kept;
    }

    bool has(QWidget* control) const { return m_kept.contains(control); }

    void add(QWidget* control)
    {
        m_kept.insert(control);
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this, control] { m_kept.remove(control); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::EnabledChange)
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (!control->isEnabled() || !m_kept.remove(control))
            return false;
        control->removeEventFilter(this);
        disconnect(control, &QObject::destroyed, this, nullptr);
        // Its window took the keys again while it was off: Qt left them with
        // no widget, and the window's keys went to it all the same.
        if (control->window()->focusWidget() == control && control->isActiveWindow()
            && QApplication::focusWidget() != control)
            control->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QSet<QWidget*> m_kept;
};

} // namespace

bool keepFocusTurnedOff(QWidget* window)
{
    // Turned off, a control is still the window's focus while Qt asks where
    // the focus goes next. Asked again for the same control (Tab pressed on
    // it), or for one hidden (as it hides), the focus moves on.
    QWidget* focus = window->focusWidget();
    if (!focus || focus->isEnabled() || !focus->isVisible())
        return false;
    KeptControls& kept = KeptControls::instance();
    if (kept.has(focus))
        return false;
    kept.add(focus);
    return true;
}

FocusKeptWhileOff::FocusKeptWhileOff(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        m_controls.append(control);
        control->setEnabled(false);
    }
}

FocusKeptWhileOff::~FocusKeptWhileOff()
{
    for (const QPointer<QWidget>& control : m_controls)
        if (control)
            control->setEnabled(true);
}

void FocusKeptWhileOff::forget()
{
    m_controls.clear();
}

} // namespace norvelle
