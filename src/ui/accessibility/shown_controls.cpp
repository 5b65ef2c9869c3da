#include "ui/accessibility/shown_controls.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/button_accessible.h"
#include "ui/accessibility/label_accessible.h"
#include "ui/accessibility/progress_bar_accessible.h"
#include "ui/accessibility/text_field_accessible.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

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
    // A spin box's own field is read as the spin box, as the toolkit reads it.
    if (auto* edit = qobject_cast<QLineEdit*>(object); edit && object->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new TextFieldAccessible(edit);
    if (auto* bar = qobject_cast<QProgressBar*>(object))
        return new ProgressBarAccessible(bar);
    return nullptr;
}

} // namespace

void readControlsAsShown()
{
    installAccessibleFactoryOnce(&shownControlFactory);
}

} // namespace norvelle
