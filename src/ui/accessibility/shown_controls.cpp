#include "ui/accessibility/shown_controls.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/button_accessible.h"
#include "ui/accessibility/label_accessible.h"
#include "ui/accessibility/progress_bar_accessible.h"
#include "ui/accessibility/spin_box_accessible.h"
#include "ui/accessibility/text_field_accessible.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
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
    // A spin box's own field is no child of it (the toolkit leaves it out
    // of the tree), but its caret's moves come from it, and a reader asks
    // it about the words around the caret: it is read as any field.
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return new TextFieldAccessible(edit);
    if (auto* box = qobject_cast<QAbstractSpinBox*>(object))
        return new SpinBoxAccessible(box);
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
