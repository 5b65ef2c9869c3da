#include "ui/shown_controls.h"

#include "ui/accessible_override.h"
#include "ui/button_accessible.h"
#include "ui/label_accessible.h"

#include <QAbstractButton>
#include <QLabel>

namespace norvelle {

namespace {

QAccessibleInterface* shownControlFactory(const QString& className, QObject* object)
{
    // The toolkit asks for each class the object derives from, its own
    // first: answer that once.
    if (!object || className != QLatin1String(object->metaObject()->className()) || hasAccessibleOverride(object))
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return new ButtonAccessible(button);
    if (auto* label = qobject_cast<QLabel*>(object))
        return new LabelAccessible(label);
    return nullptr;
}

} // namespace

void readControlsAsShown()
{
    installAccessibleFactoryOnce(&shownControlFactory);
}

} // namespace norvelle
