/*
 * Reads a view's editable items to a reader. A text field's value is the item's edit-role text,
 * and a drop-down's entries are the item's choices. Both write through setItemText, which sets the
 * model's data as an editor would and refreshes an editor already open on the item. A drop-down's
 * children are its entries, except while a widget sits in the item; that widget is then its only
 * child.
 */
#include "ui/accessibility/exposed_field_accessible.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

#include <algorithm>

namespace norvelle {

namespace {

// Sets the item as the person's editor would, and the editor open on it
// (if any) shows what was set, so that it does not write its old text back.
void setItemText(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    // A view that is gone, or an item whose row was removed (the persistent index turns invalid),
    // sets nothing.
    if (!view || !index.isValid())
        return;
    view->model()->setData(index, text, Qt::EditRole);
    // Only an editor already open is refreshed. The delegate reads the new data from the model
    // into it, so when the editor closes it writes back the value that was just set.
    if (QWidget* editor = view->indexWidget(index))
        if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index))
            delegate->setEditorData(editor, index);
}

} // namespace

QString ExposedTextFieldAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value ? wholeText() : ExposedItemAccessible::text(kind);
}

void ExposedTextFieldAccessible::setText(QAccessible::Text kind, const QString& text)
{
    // A reader's write reaches only an item that is still there and enabled. Any other text kind
    // is ignored.
    if (kind == QAccessible::Value && isValid() && !state().disabled)
        setItemText(view(), index(), text);
}

QAccessible::State ExposedTextFieldAccessible::state() const
{
    QAccessible::State state = ExposedItemAccessible::state();
    // An item is editable for as long as it answers for a row. An invalid one reports only that it
    // is invalid.
    state.editable = !state.invalid;
    return state;
}

void* ExposedTextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Both text interfaces come from this one object. Every other kind, such as the action and
    // table cell interfaces, goes to the item's own handling.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return ExposedItemAccessible::interface_cast(type);
}

void ExposedTextFieldAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ExposedTextFieldAccessible::text(int startOffset, int endOffset) const
{
    // The offsets count characters of the edit-role text. For example, with "kg 25", 0 to 2 gives
    // "kg".
    return wholeText().mid(startOffset, endOffset - startOffset);
}

int ExposedTextFieldAccessible::characterCount() const
{
    return int(wholeText().size());
}

void ExposedTextFieldAccessible::scrollToSubstring(int, int)
{
    // Any part of the text a reader asks to see brings the whole item into view, because the view
    // scrolls to the item.
    if (isValid())
        view()->scrollTo(index());
}

QString ExposedTextFieldAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString ExposedTextFieldAccessible::wholeText() const
{
    // Read in the edit role, the same role that setItemText writes. An item that is gone reads as
    // empty.
    return isValid() ? index().data(Qt::EditRole).toString() : QString();
}

ExposedDropDownAccessible::ExposedDropDownAccessible(QAbstractItemView* view, const QModelIndex& index,
                                                     SharedItemAccessibility how)
    : ExposedItemAccessible(view, index, std::move(how)), m_entries(this, this)
{
}

int ExposedDropDownAccessible::childCount() const
{
    // While a widget sits in the item, that widget is the only child and the entries are not
    // offered. Otherwise the entries are the children.
    return widget() ? 1 : m_entries.count();
}

QAccessibleInterface* ExposedDropDownAccessible::child(int index) const
{
    return widget() ? ExposedItemAccessible::child(index) : m_entries.entry(index);
}

int ExposedDropDownAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return widget() ? ExposedItemAccessible::indexOfChild(child) : m_entries.indexOf(child);
}

QString ExposedDropDownAccessible::text(QAccessible::Text kind) const
{
    // The value is the held choice in its edit-role text, read the same way heldEntry matches it
    // against the entries.
    return kind == QAccessible::Value && isValid() ? index().data(Qt::EditRole).toString()
                                                   : ExposedItemAccessible::text(kind);
}

QStringList ExposedDropDownAccessible::entryTexts() const
{
    // The entries come from the shared reading's choices for this item. There are none when that
    // reading gives no choices or the item's row is gone.
    return isValid() && how().choices ? how().choices(index()) : QStringList();
}

int ExposedDropDownAccessible::heldEntry() const
{
    // The held entry is found by text: the first entry equal to the item's value, or -1 when none
    // matches, such as a value typed outside the choices.
    return isValid() ? int(entryTexts().indexOf(index().data(Qt::EditRole).toString())) : -1;
}

void ExposedDropDownAccessible::chooseEntry(int entry)
{
    const QStringList texts = entryTexts();
    // An entry out of range does nothing. The chosen text is written in as the person's editor
    // would write it.
    if (entry >= 0 && entry < texts.size())
        setItemText(view(), index(), texts[entry]);
}

} // namespace norvelle
