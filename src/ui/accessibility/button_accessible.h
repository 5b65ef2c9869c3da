#pragma once

#include "ui/accessibility/shown_widget_accessible.h"

class QAbstractButton;
class QToolButton;

namespace norvelle {

// A button as the toolkit reads it (a push, tool, check or radio button:
// its role, name, states and actions), told that it shows only while it is
// in view. A check-style button that excludes the others of its group is a
// radio button, whatever it looks like.
class ButtonAccessible : public ShownWidgetAccessible {
public:
    explicit ButtonAccessible(QAbstractButton* button);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QAbstractButton* button() const;
    // The button when it is a tool button, else null.
    QToolButton* toolButton() const;
    // A tool button with a menu beside its face: the menu is its child.
    bool isSplitButton() const;
    QStringList pressActions() const;
};

} // namespace norvelle
