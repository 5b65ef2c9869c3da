#include "ui/accessibility/focused_part.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace norvelle {

namespace {

// Watches one widget's focus; lives as its child.
class FocusedPartTeller : public QObject {
public:
    explicit FocusedPartTeller(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The toolkit tells the reader about the widget once its focus
            // handling is over: tell the part on the next turn, after it.
            QPointer<QWidget> widget = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [widget] {
                if (!widget || !widget->hasFocus() || !QAccessible::isActive())
                    return;
                QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(widget.data());
                QAccessibleInterface* part = whole ? whole->focusChild() : nullptr;
                if (!part || part == whole)
                    return;
                QAccessibleEvent focus(part, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void tellFocusedPart(QWidget* widget)
{
    new FocusedPartTeller(widget);
}

} // namespace norvelle
