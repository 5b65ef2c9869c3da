#include "ui/accessibility/choice_naming.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/bounded_text_interface.h"
#include "ui/accessibility/choice_changes.h"
#include "ui/accessibility/shown_part.h"
#include "ui/accessibility/shown_widget_accessible.h"
#include "ui/choice_entries.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace norvelle {

namespace {

// The label whose buddy the box is: among the box's siblings, as the
// toolkit looks, else among the widgets around them (a label over a box
// that a loading state wraps), nearest first.
QLabel* buddyLabelOf(const QWidget* box)
{
    for (const QWidget* around = box->parentWidget(); around; around = around->parentWidget()) {
        for (QLabel* label : around->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == box)
                return label;
        if (around->isWindow())
            break;
    }
    return nullptr;
}

class PurposeNamedChoice : public ShownWidgetAccessible, public AccessibleChoices, public BoundedTextInterface {
public:
    explicit PurposeNamedChoice(QComboBox* box)
        : ShownWidgetAccessible(box, QAccessible::ComboBox), m_entries(this, this)
    {
        tellChoiceChanges(box);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->currentText();
        if (kind != QAccessible::Name || !box()->accessibleName().isEmpty())
            return ShownWidgetAccessible::text(kind);
        const QLabel* label = buddyLabelOf(box());
        return label ? withoutMnemonics(label->text()) : QString();
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        auto related = ShownWidgetAccessible::relations(match);
        // The toolkit finds a label among the box's siblings only; a name
        // of its own says more than any label.
        if ((match & QAccessible::Label) && box()->accessibleName().isEmpty())
            if (QLabel* label = buddyLabelOf(box()); label && label->parentWidget() != box()->parentWidget())
                related.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
        return related;
    }

    int childCount() const override { return m_entries.count(); }
    QAccessibleInterface* child(int index) const override { return m_entries.entry(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_entries.indexOf(child); }

    QAccessible::State state() const override
    {
        QAccessible::State state = ShownWidgetAccessible::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return ShownWidgetAccessible::interface_cast(type);
    }

    // Opens or closes the list; takes the focus as fields and buttons do.
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} << ShownWidgetAccessible::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return ShownWidgetAccessible::doAction(name);
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    // The entry shown, as the drop-down's text: a reader says it after the
    // drop-down's name when the focus comes to it (Orca reads a drop-down's
    // value there, the toolkit's bridge offering no chosen child). Read only.
    QString text(int startOffset, int endOffset) const override
    {
        const QString whole = shown();
        if (endOffset < 0 || endOffset > whole.size())
            endOffset = int(whole.size()); // to its end
        return whole.mid(startOffset, std::max(0, endOffset - startOffset));
    }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    QStringList entryTexts() const override
    {
        QStringList texts;
        for (int entry = 0; entry < box()->count(); ++entry)
            texts << box()->itemText(entry);
        return texts;
    }
    int heldEntry() const override { return box()->currentIndex(); }
    void chooseEntry(int entry) override
    {
        // As the person's click in the opened list: the list closes, the box
        // takes the entry and says so (whoever listens may rebuild the page,
        // box and all).
        const QPointer<QComboBox> chosen = box();
        const QString text = chosen->itemText(entry);
        if (chosen->view()->isVisible())
            chosen->hidePopup();
        if (!chosen)
            return;
        chosen->setCurrentIndex(entry);
        if (chosen)
            Q_EMIT chosen->activated(entry);
        if (chosen)
            Q_EMIT chosen->textActivated(text);
    }
    QRect entryRect(int entry) const override
    {
        // An item may reach past the list's side (it is as wide as the
        // list's widest entry); what of it shows stops at the list's edges.
        QRect drawn = drawnEntry(entry);
        QWidget* viewport = box()->view()->viewport();
        drawn.setLeft(qMax(drawn.left(), 0));
        drawn.setRight(qMin(drawn.right(), viewport->width() - 1));
        return drawn.isEmpty() ? QRect() : QRect(viewport->mapToGlobal(drawn.topLeft()), drawn.size());
    }
    bool entryShown(int entry) const override
    {
        return !shownPart(box()->view()->viewport(), drawnEntry(entry)).isEmpty();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString shown() const { return box()->currentText(); }

    // The entry's rectangle in the opened list's viewport; empty while the
    // list is closed.
    QRect drawnEntry(int entry) const
    {
        QAbstractItemView* list = box()->view();
        if (!list->isVisible())
            return {};
        return list->visualRect(box()->model()->index(entry, box()->modelColumn(), box()->rootModelIndex()));
    }

    ChoiceEntries m_entries;
};

QAccessibleInterface* dropDownFactory(const QString& className, QObject* object)
{
    // Subclasses of the toolkit's drop-down reach here under its name.
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new PurposeNamedChoice(box) : nullptr;
}

} // namespace

void readDropDownsByPurpose()
{
    installAccessibleFactoryOnce(&dropDownFactory);
}

} // namespace norvelle
