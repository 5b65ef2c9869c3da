#include "ui/accessibility/stack_accessible.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QStackedWidget>

namespace norvelle {

namespace {

QAccessibleInterface* stackFactory(const QString& className, QObject* object)
{
    // Asked for each class up from the object's own: a stack of whatever
    // kind answers here, unless the object is read through an interface of
    // its own.
    if (className != QLatin1String("QStackedWidget") || hasAccessibleOverride(object))
        return nullptr;
    auto* stack = qobject_cast<QStackedWidget*>(object);
    return stack ? new ShownWidgetAccessible(stack, QAccessible::Client) : nullptr;
}

} // namespace

void readStacksAsContainers()
{
    installAccessibleFactoryOnce(&stackFactory);
}

} // namespace norvelle
