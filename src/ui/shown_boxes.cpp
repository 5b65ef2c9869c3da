/*
 * Installs, once per application, a filter that looks at each widget as it is polished. Where the
 * toolkit reads that widget with its generic QAccessibleWidget interface in the Client or Border
 * role, the filter swaps in a ShownWidgetAccessible with the same role. Widgets that already have
 * an override, and those the toolkit reads as controls, keep their readings.
 */
#include "ui/shown_boxes.h"

#include "ui/accessible_override.h"
#include "ui/shown_widget_accessible.h"

#include <QApplication>
#include <QEvent>

#include <typeinfo>

namespace norvelle {

namespace {

void readAsShownBox(QWidget* widget)
{
    if (hasAccessibleOverride(widget))
        return;
    // Only where the toolkit reads the widget as a plain box; its readings
    // of controls, lists and the like stay.
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(widget);
    // An exact type match: a subclass of QAccessibleWidget, as a control's interface is, fails it
    // and keeps its reading.
    if (!own || typeid(*own) != typeid(QAccessibleWidget))
        return;
    const QAccessible::Role role = own->role();
    if (role != QAccessible::Client && role != QAccessible::Border)
        return;
    // The role is captured, so a Client box stays Client and a Border box stays Border.
    overrideAccessible(widget, [role](QObject* object) -> QAccessibleInterface* {
        auto* box = qobject_cast<QWidget*>(object);
        return box ? new ShownWidgetAccessible(box, role) : nullptr;
    });
}

class BoxPolishWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            readAsShownBox(static_cast<QWidget*>(watched));
        // The event is never consumed, so polishing goes on as usual.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void readBoxesAsShown()
{
    // A function-local static is initialised only once, so calls after the first do nothing; the
    // filter is a child of qApp and lives as long as the application does.
    static const bool installed = [] {
        qApp->installEventFilter(new BoxPolishWatch(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace norvelle
