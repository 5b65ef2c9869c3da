#include "ui/field_buttons.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

namespace norvelle {

namespace {

// A picture inside a field: no name, no action.
class FieldIconAccessible : public ShownWidgetAccessible {
public:
    explicit FieldIconAccessible(QWidget* icon) : ShownWidgetAccessible(icon, QAccessible::Graphic) {}

    QString text(QAccessible::Text) const override { return {}; }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override {}
};

} // namespace

void addFieldIcon(QLineEdit* field, const QIcon& icon)
{
    const QAction* action = field->addAction(icon, QLineEdit::LeadingPosition);
    // The field shows the action as a tool button of its own.
    for (QToolButton* shown : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (shown->defaultAction() != action)
            continue;
        overrideAccessible(shown, [](QObject* object) -> QAccessibleInterface* {
            auto* picture = qobject_cast<QWidget*>(object);
            return picture ? new FieldIconAccessible(picture) : nullptr;
        });
    }
}

void nameClearButton(QLineEdit* field)
{
    // The toolkit's own clear button is the action of this name, which the
    // field owns (its list of actions leaves it out).
    static const QString clearAction = QStringLiteral("_q_qlineeditclearaction");
    for (QAction* action : field->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        if (action->objectName() == clearAction)
            action->setText(QStringLiteral("مسح النص"));
}

} // namespace norvelle
