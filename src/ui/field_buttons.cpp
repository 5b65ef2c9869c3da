#include "ui/field_buttons.h"

#include <QAction>
#include <QLineEdit>

namespace norvelle {

void nameFieldButtons(QLineEdit* field, const QString& label)
{
    // The toolkit's own clear button is the action of this name.
    static const QString clearAction = QStringLiteral("_q_qlineeditclearaction");
    QString name = label.trimmed();
    if (name.endsWith(u'*')) // a required field's mark is no part of its name
        name = name.chopped(1).trimmed();
    // The field owns the actions of its buttons, the clear button's included
    // (which its list of actions leaves out).
    for (QAction* action : field->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action->objectName() == clearAction)
            action->setText(QStringLiteral("مسح النص"));
        else if (action->text().isEmpty())
            action->setText(name);
    }
}

} // namespace norvelle
