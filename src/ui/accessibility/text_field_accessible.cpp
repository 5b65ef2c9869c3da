/*
 * Reads a one-line field by asking the held QLineEdit through a guarded pointer, so the interface
 * turns invalid once the field is deleted. Text, length and ranges come from shown(), the text as
 * the field displays it. A reader's edits go through WholeTextEditing, which builds the new whole
 * text and hands it to takeWholeText to meet the field's rules.
 */
#include "ui/accessibility/text_field_accessible.h"

#include "ui/accessibility/hidden_text.h"

#include <QValidator>

#include <algorithm>

namespace norvelle {

TextFieldAccessible::TextFieldAccessible(QLineEdit* edit) : TextFieldAccessible(edit, edit, QAccessible::EditableText) {}

TextFieldAccessible::TextFieldAccessible(QWidget* holder, QLineEdit* edit, QAccessible::Role role)
    : ShownWidgetAccessible(holder, role), m_edit(edit)
{
}

bool TextFieldAccessible::isValid() const
{
    // Invalid as soon as the held field is deleted, even while its holder still stands.
    return ShownWidgetAccessible::isValid() && m_edit;
}

QString TextFieldAccessible::text(QAccessible::Text kind) const
{
    QString said;
    if (kind == QAccessible::Value)
        said = shown();
    // Any kind of text other than Value, and a Value whose shown text is empty, falls back to the
    // base reading.
    if (said.isEmpty())
        said = ShownWidgetAccessible::text(kind);
    // The placeholder serves only when no description is set, whether or not the field holds text.
    if (said.isEmpty() && kind == QAccessible::Description)
        said = edit()->placeholderText();
    return said;
}

void TextFieldAccessible::setText(QAccessible::Text kind, const QString& text)
{
    if (kind == QAccessible::Value)
        takeWholeText(text);
    else
        ShownWidgetAccessible::setText(kind, text);
}

QAccessible::State TextFieldAccessible::state() const
{
    QAccessible::State state = ShownWidgetAccessible::state();
    state.readOnly = edit()->isReadOnly();
    state.editable = !edit()->isReadOnly();
    state.passwordEdit = hidesText(edit());
    state.selectableText = true;
    return state;
}

void* TextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return ShownWidgetAccessible::interface_cast(type);
}

void TextFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int TextFieldAccessible::selectionCount() const
{
    // A field that shows nothing reports no selection, so a selected range cannot give away the
    // hidden text's length.
    return edit()->hasSelectedText() && showsAnything() ? 1 : 0;
}

void TextFieldAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void TextFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Offsets become the start and length the field takes: (2, 5) selects three characters
    // starting at 2.
    if (selectionIndex == 0)
        edit()->setSelection(startOffset, endOffset - startOffset);
}

int TextFieldAccessible::cursorPosition() const
{
    return showsAnything() ? edit()->cursorPosition() : 0;
}

void TextFieldAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString TextFieldAccessible::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset)
        return {};
    // Offsets count in the shown text; mid clips a range that runs past its end.
    return shown().mid(startOffset, endOffset - startOffset);
}

int TextFieldAccessible::characterCount() const
{
    return int(shown().size());
}

int TextFieldAccessible::offsetAtPoint(const QPoint& point) const
{
    // The point comes in screen coordinates and is moved into the field's own before the offset
    // there is found.
    return showsAnything() ? edit()->cursorPositionAt(edit()->mapFromGlobal(point)) : 0;
}

void TextFieldAccessible::scrollToSubstring(int startIndex, int)
{
    edit()->setCursorPosition(startIndex);
}

QString TextFieldAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    // The field's text has no attributes of its own: all of it is one run,
    // which holds every offset (the end's too, where the caret stands after
    // the last character). A reader builds what it says of the text from
    // its runs: an empty run would cost it a character.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString TextFieldAccessible::wholeText() const
{
    return edit()->text();
}

QLineEdit* TextFieldAccessible::edit() const
{
    return m_edit;
}

QString TextFieldAccessible::shown() const
{
    return shownText(edit(), edit()->text());
}

bool TextFieldAccessible::showsAnything() const
{
    return edit()->echoMode() != QLineEdit::NoEcho;
}

void TextFieldAccessible::takeWholeText(const QString& text)
{
    // A field that typing could not change refuses a reader's text too, and stays as it was.
    if (edit()->isReadOnly() || !edit()->isEnabled())
        return;
    QString taken = text;
    int at = 0;
    // Only a validator's Acceptable result is set, so Intermediate text is refused. Since validate
    // may rewrite the text it is given, a copy is passed, and the copy is what gets set.
    if (const QValidator* validator = edit()->validator();
        validator && validator->validate(taken, at) != QValidator::Acceptable)
        return;
    edit()->setText(taken);
}

} // namespace norvelle
