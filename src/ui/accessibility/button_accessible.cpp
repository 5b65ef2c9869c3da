/*
 * Answers a screen reader's questions about push, tool, check and radio buttons, checking the
 * button's concrete class on each call rather than once. role() picks the role from the class, a
 * menu, the popup mode and exclusivity; pressActions() turns that role into the first action, and
 * actionNames() and doAction() build on it, so a change to role() also changes the actions
 * offered.
 */
#include "ui/accessibility/button_accessible.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QToolButton>

namespace norvelle {

ButtonAccessible::ButtonAccessible(QAbstractButton* button) : ShownWidgetAccessible(button) {}

QString ButtonAccessible::text(QAccessible::Text kind) const
{
    QString said;
    if (kind == QAccessible::Name) {
        said = widget()->accessibleName();
        // No accessible name set: the visible text, passed through withoutMnemonics(); still
        // empty, the base class answers.
        if (said.isEmpty())
            said = withoutMnemonics(button()->text());
    }
    return said.isEmpty() ? ShownWidgetAccessible::text(kind) : said;
}

QAccessible::Role ButtonAccessible::role() const
{
    if (QToolButton* tool = toolButton()) {
        if (!tool->menu())
            return tool->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
        // With DelayedPopup the face presses and a held press opens the menu, hence a drop-down
        // button; the other popup modes give a menu button.
        return tool->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown : QAccessible::ButtonMenu;
    }
    if (auto* push = qobject_cast<QPushButton*>(button()); push && push->menu())
        return QAccessible::ButtonMenu;
    if (button()->isCheckable()) {
        // One of choices that exclude each other, in a group or by itself.
        const QButtonGroup* group = button()->group();
        // A checkable check box in an exclusive QButtonGroup is read as a radio button, as is any
        // auto-exclusive button.
        return button()->autoExclusive() || (group && group->exclusive()) ? QAccessible::RadioButton
                                                                           : QAccessible::CheckBox;
    }
    return QAccessible::Button;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = ShownWidgetAccessible::state();
    QAbstractButton* shown = button();
    state.checkable = shown->isCheckable();
    state.checked = shown->isChecked();
    // Mixed is reported only while the button is not checked.
    if (auto* box = qobject_cast<QCheckBox*>(shown); box && !shown->isChecked())
        state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
    state.pressed = shown->isDown();
    if (auto* push = qobject_cast<QPushButton*>(shown)) {
        state.defaultButton = push->isDefault();
        state.hasPopup = push->menu() != nullptr;
    }
    // Comes after the push-button case, so a tool button's menu decides hasPopup.
    if (QToolButton* tool = toolButton()) {
        state.hotTracked = tool->autoRaise();
        state.hasPopup = tool->menu() != nullptr;
    }
    return state;
}

QRect ButtonAccessible::rect() const
{
    QAbstractButton* shown = button();
    // A hidden button reports an empty rectangle.
    if (!shown->isVisible())
        return {};
    // A check or radio button is pressed on its mark and its text.
    QStyle::SubElement clickable = QStyle::SE_CustomBase;
    if (qobject_cast<QCheckBox*>(shown))
        clickable = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<QRadioButton*>(shown))
        clickable = QStyle::SE_RadioButtonClickRect;
    if (clickable == QStyle::SE_CustomBase)
        return ShownWidgetAccessible::rect();
    // The style sizes the click area from the text, icon and icon size; the result is in widget
    // coordinates, moved to the screen by mapping the widget's origin.
    QStyleOptionButton option;
    option.initFrom(shown);
    option.text = shown->text();
    option.icon = shown->icon();
    option.iconSize = shown->iconSize();
    return shown->style()->subElementRect(clickable, &option, shown).translated(shown->mapToGlobal(QPoint(0, 0)));
}

int ButtonAccessible::childCount() const
{
    // A tool button has no children but its menu, and only when it is a split button; the base
    // class is never asked.
    if (toolButton())
        return isSplitButton() ? 1 : 0;
    return ShownWidgetAccessible::childCount();
}

QAccessibleInterface* ButtonAccessible::child(int index) const
{
    if (QToolButton* tool = toolButton())
        return index == 0 && tool->menu() ? QAccessible::queryAccessibleInterface(tool->menu()) : nullptr;
    return ShownWidgetAccessible::child(index);
}

int ButtonAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (QToolButton* tool = toolButton())
        return child && tool->menu() && child->object() == tool->menu() ? 0 : -1;
    return ShownWidgetAccessible::indexOfChild(child);
}

QStringList ButtonAccessible::actionNames() const
{
    QToolButton* tool = toolButton();
    if (!tool)
        return pressActions();
    QStringList names;
    // A disabled tool button offers no action at all, not even the base class's.
    if (widget()->isEnabled()) {
        if (tool->menu())
            names << showMenuAction();
        // An instant-popup button opens its menu when pressed, so it offers only showing the menu.
        if (tool->popupMode() != QToolButton::InstantPopup)
            names << pressActions();
    }
    return names;
}

void ButtonAccessible::doAction(const QString& name)
{
    // Every action is ignored while the button is disabled.
    if (!widget()->isEnabled())
        return;
    QAbstractButton* shown = button();
    if (QToolButton* tool = toolButton()) {
        if (name == pressAction()) {
            tool->click();
            return;
        }
        if (name == showMenuAction()) {
            if (tool->popupMode() != QToolButton::InstantPopup) {
                // Drawn pressed while its menu is open.
                tool->setDown(true);
                tool->showMenu();
            }
            return;
        }
    }
    // Also reached by tool-button names other than press and show-menu: a push button with a menu
    // opens it, any other button plays a visible click.
    if (name == pressAction() || name == showMenuAction()) {
        if (auto* push = qobject_cast<QPushButton*>(shown); push && push->menu())
            push->showMenu();
        else
            shown->animateClick();
    } else if (name == toggleAction()) {
        shown->toggle();
    } else {
        ShownWidgetAccessible::doAction(name);
    }
}

QStringList ButtonAccessible::keyBindingsForAction(const QString& name) const
{
    // Only the press action has a key, the shortcut as text.
    return name == pressAction() ? QStringList{button()->shortcut().toString()} : QStringList();
}

QAbstractButton* ButtonAccessible::button() const
{
    // Holds because the constructor takes only a QAbstractButton.
    return static_cast<QAbstractButton*>(widget());
}

QToolButton* ButtonAccessible::toolButton() const
{
    return qobject_cast<QToolButton*>(widget());
}

bool ButtonAccessible::isSplitButton() const
{
    QToolButton* tool = toolButton();
    return tool && tool->menu() && tool->popupMode() == QToolButton::MenuButtonPopup;
}

QStringList ButtonAccessible::pressActions() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        // E.g. a checkable button of no special role gets toggle, a plain one press; the base
        // actions are added even while disabled.
        switch (role()) {
        case QAccessible::ButtonMenu:
            names << showMenuAction();
            break;
        case QAccessible::RadioButton:
            names << toggleAction();
            break;
        default:
            names << (button()->isCheckable() ? toggleAction() : pressAction());
            break;
        }
    }
    return names << ShownWidgetAccessible::actionNames();
}

} // namespace norvelle
