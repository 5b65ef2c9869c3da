/*
 * Gives a QComboBox an accessible interface that keeps the widget's own name, reports the current
 * text as its value, and lists the box's entries as children through ChoiceEntries. The interface
 * also implements AccessibleChoices over the box itself, so its entries read texts, the held index
 * and choices straight from the box. nameChoiceByPurpose hands overrideAccessible a factory that
 * builds this interface for a QComboBox.
 */
#include "ui/choice_naming.h"

#include "ui/accessible_override.h"
#include "ui/choice_entries.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>

namespace norvelle {

namespace {

class PurposeNamedChoice : public QAccessibleWidget, public AccessibleChoices {
public:
    // It passes itself twice, as the drop-down interface the entries report to and as the choices
    // they read; the entries are deleted when it is.
    explicit PurposeNamedChoice(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox), m_entries(this, this)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // Only the value is replaced; every other text kind comes from the widget's default.
        if (kind == QAccessible::Value)
            return box()->currentText();
        // Name: the accessible name, else the buddy label's text.
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return m_entries.count(); }
    QAccessibleInterface* child(int index) const override { return m_entries.entry(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_entries.indexOf(child); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Expanded follows whether the popup's view is visible.
        state.expanded = box()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        // Both actions toggle the popup, opening it when closed and closing it when open; any
        // other name does nothing.
        if (name != showMenuAction() && name != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList entryTexts() const override
    {
        QStringList texts;
        // One text per item, in order, so an entry's index is the box's item index.
        for (int entry = 0; entry < box()->count(); ++entry)
            texts << box()->itemText(entry);
        return texts;
    }
    int heldEntry() const override { return box()->currentIndex(); }
    void chooseEntry(int entry) override
    {
        // As the person's choice in the opened list: the box takes it and
        // says so (whoever listens may rebuild the page, box and all).
        const QPointer<QComboBox> chosen = box();
        const QString text = chosen->itemText(entry);
        chosen->setCurrentIndex(entry);
        if (chosen)
            Q_EMIT chosen->activated(entry);
        if (chosen)
            Q_EMIT chosen->textActivated(text);
    }

private:
    // widget() is the box given at construction, so the cast holds.
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    ChoiceEntries m_entries;
};

} // namespace

void nameChoiceByPurpose(QComboBox* box)
{
    overrideAccessible(box, [](QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<QComboBox*>(object);
        // Any object that is not a QComboBox gets null.
        return shown ? new PurposeNamedChoice(shown) : nullptr;
    });
}

} // namespace norvelle
