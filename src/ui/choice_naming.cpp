#include "ui/choice_naming.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QSet>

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

QSet<const QObject*>& purposeNamedChoices()
{
    static QSet<const QObject*> boxes;
    return boxes;
}

QAccessibleInterface* purposeNamedChoiceFactory(const QString&, QObject* object)
{
    if (!purposeNamedChoices().contains(object))
        return nullptr;
    return new PurposeNamedChoice(static_cast<QComboBox*>(object));
}

} // namespace

void nameChoiceByPurpose(QComboBox* box)
{
    // Asked before the toolkit's own factory, so it speaks for these boxes.
    static const bool installed = [] {
        QAccessible::installFactory(&purposeNamedChoiceFactory);
        return true;
    }();
    Q_UNUSED(installed);
    purposeNamedChoices().insert(box);
    // An interface made before (a box announces its entries and its name as
    // they are set, reader or not) is the toolkit's: let it go, so that the
    // next one asked for is this one.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(box)));
    QObject::connect(box, &QObject::destroyed, qApp, [box] { purposeNamedChoices().remove(box); });
}

} // namespace norvelle
