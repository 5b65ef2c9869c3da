#include "ui/choice_naming.h"

#include "ui/accessible_override.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace norvelle {

namespace {

class PurposeNamedChoice : public QAccessibleWidget {
public:
    explicit PurposeNamedChoice(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->currentText();
        // Name: the accessible name, else the buddy label's text.
        return QAccessibleWidget::text(kind);
    }

    // The list the drop-down opens.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

} // namespace

void nameChoiceByPurpose(QComboBox* box)
{
    overrideAccessible(box, [](QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<QComboBox*>(object);
        return shown ? new PurposeNamedChoice(shown) : nullptr;
    });
}

} // namespace norvelle
