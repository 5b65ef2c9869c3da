/*
 * Gives screen readers two views of a table item, a text field and a drop-down. Both read the
 * item's EditRole text and write through setItemText, which also refreshes an editor open on the
 * item. The drop-down exposes each choice as a registered child entry with a press action. The
 * entries are rebuilt whenever the choice list changes and are deleted with the drop-down. While
 * the item holds a widget, the drop-down hands its children over to the base.
 */
#include "ui/exposed_field_accessible.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

#include <algorithm>

namespace norvelle {

namespace {

// Sets the item as the person's editor would, and the editor open on it
// (if any) shows what was set, so that it does not write its old text back.
void setItemText(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    if (!view || !index.isValid())
        return;
    // The model takes the text first, and then the open editor is refreshed from the model, not
    // the other way round.
    view->model()->setData(index, text, Qt::EditRole);
    if (QWidget* editor = view->indexWidget(index))
        if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index))
            delegate->setEditorData(editor, index);
}

// One entry of a drop-down item. It lives as long as its drop-down, which
// deletes it.
class ExposedChoiceAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ExposedChoiceAccessible(ExposedDropDownAccessible* dropDown, QString choice)
        : m_dropDown(dropDown), m_choice(std::move(choice))
    {
    }

    // Invalid once the drop-down is, or once its text is no longer among the choices.
    bool isValid() const override { return m_dropDown->isValid() && m_dropDown->choices().contains(m_choice); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_dropDown->window(); }
    QAccessibleInterface* parent() const override { return m_dropDown; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? m_choice : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // Uses its drop-down's rectangle, having no area of its own.
    QRect rect() const override { return m_dropDown->rect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        // Starts from the drop-down's state so that flags such as disabled pass down, then makes
        // the entry selectable but never focusable.
        QAccessible::State state = m_dropDown->state();
        state.focusable = false;
        state.focused = false;
        state.selectable = true;
        // Selected only when the item's EditRole text equals this choice exactly.
        state.selected = m_dropDown->index().data(Qt::EditRole).toString() == m_choice;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Does nothing for any other action name, for a stale entry or for a disabled drop-down.
        if (name == pressAction() && isValid() && !m_dropDown->state().disabled)
            m_dropDown->choose(m_choice);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ExposedDropDownAccessible* m_dropDown;
    QString m_choice;
};

} // namespace

QString ExposedTextFieldAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value ? typed() : ExposedItemAccessible::text(kind);
}

void ExposedTextFieldAccessible::setText(QAccessible::Text kind, const QString& text)
{
    // Writes only the Value while valid and not disabled; other kinds are ignored.
    if (kind == QAccessible::Value && isValid() && !state().disabled)
        setItemText(view(), index(), text);
}

QAccessible::State ExposedTextFieldAccessible::state() const
{
    QAccessible::State state = ExposedItemAccessible::state();
    // Editable exactly when the base does not report the item invalid.
    state.editable = !state.invalid;
    return state;
}

void* ExposedTextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return ExposedItemAccessible::interface_cast(type);
}

// Never reports any part of the text as selected.
void ExposedTextFieldAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ExposedTextFieldAccessible::text(int startOffset, int endOffset) const
{
    // mid stops at the end of the text: for "abc", text(1, 10) gives "bc".
    return typed().mid(startOffset, endOffset - startOffset);
}

int ExposedTextFieldAccessible::characterCount() const
{
    return int(typed().size());
}

void ExposedTextFieldAccessible::scrollToSubstring(int, int)
{
    // Scrolls the whole item into view; the offsets are not used.
    if (isValid())
        view()->scrollTo(index());
}

// One empty attribute run that spans all the text.
QString ExposedTextFieldAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void ExposedTextFieldAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void ExposedTextFieldAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void ExposedTextFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    QString whole = typed();
    // Offsets are clamped into the text and the end is kept at or past the start. For "abcd",
    // replaceText(3, 1, "x") becomes start 3 and end 3, an insertion that gives "abcxd".
    const int start = std::clamp(startOffset, 0, int(whole.size()));
    const int end = std::clamp(endOffset, start, int(whole.size()));
    // The new whole text goes through setText, so edits get the same validity and disabled checks.
    setText(QAccessible::Value, whole.replace(start, end - start, text));
}

QString ExposedTextFieldAccessible::typed() const
{
    // An invalid interface reads as empty, so every count and range becomes 0.
    return isValid() ? index().data(Qt::EditRole).toString() : QString();
}

ExposedDropDownAccessible::~ExposedDropDownAccessible()
{
    // Each registered entry holds a raw pointer back to this drop-down, so all of them are deleted
    // here.
    for (QAccessible::Id id : m_entries)
        QAccessible::deleteAccessibleInterface(id);
}

int ExposedDropDownAccessible::childCount() const
{
    // With a widget on the item, it reports one child, taken from the base; otherwise one child
    // per current choice.
    return widget() ? 1 : int(entries().size());
}

QAccessibleInterface* ExposedDropDownAccessible::child(int index) const
{
    if (widget())
        return ExposedItemAccessible::child(index);
    const std::vector<QAccessible::Id>& shown = entries();
    // An index outside the entries gives null.
    return index >= 0 && index < int(shown.size()) ? QAccessible::accessibleInterface(shown[size_t(index)]) : nullptr;
}

int ExposedDropDownAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (widget())
        return ExposedItemAccessible::indexOfChild(child);
    const std::vector<QAccessible::Id>& shown = entries();
    // Looks the child up by its registered id; a child not among the entries gives -1.
    const auto found = std::find(shown.cbegin(), shown.cend(),
                                 QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)));
    return found == shown.cend() ? -1 : int(found - shown.cbegin());
}

QString ExposedDropDownAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value && isValid() ? index().data(Qt::EditRole).toString()
                                                   : ExposedItemAccessible::text(kind);
}

QStringList ExposedDropDownAccessible::choices() const
{
    // Empty when the interface is invalid or no choices function is set.
    return isValid() && how().choices ? how().choices(index()) : QStringList();
}

void ExposedDropDownAccessible::choose(const QString& choice)
{
    // A choice that is not in the current list is ignored, so only listed text is ever written.
    if (choices().contains(choice))
        setItemText(view(), index(), choice);
}

const std::vector<QAccessible::Id>& ExposedDropDownAccessible::entries() const
{
    const QStringList now = choices();
    // Rebuilt lazily from const readers, and only when the choices differ from those the entries
    // were made for. Then every old entry is deleted and new ids are registered: choices A,B
    // followed by A,B,C give three new entries.
    if (now != m_entryChoices) {
        for (QAccessible::Id id : m_entries)
            QAccessible::deleteAccessibleInterface(id);
        m_entries.clear();
        // The entries need a non-const parent pointer even though they are built from const
        // getters.
        auto* self = const_cast<ExposedDropDownAccessible*>(this);
        for (const QString& choice : now)
            m_entries.push_back(QAccessible::registerAccessibleInterface(new ExposedChoiceAccessible(self, choice)));
        m_entryChoices = now;
    }
    return m_entries;
}

} // namespace norvelle
