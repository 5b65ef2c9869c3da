#pragma once

#include "ui/accessibility/bounded_text_interface.h"
#include "ui/accessibility/shown_widget_accessible.h"
#include "ui/accessibility/whole_text_editing.h"

#include <QLineEdit>
#include <QPointer>

namespace norvelle {

// A one-line text field as the toolkit reads it (its text, read and set,
// its cursor and selection, the text of an empty field's placeholder as its
// description), told that it shows only while it is in view: the toolkit
// says a field scrolled out of a form shows, below the window. A field that
// hides its text (a password) is read as it shows it, a password character
// for each character, in its text, its ranges, its length and its value;
// one that shows nothing reads empty, its cursor at the start.
class TextFieldAccessible : public ShownWidgetAccessible,
                            public BoundedTextInterface,
                            public WholeTextEditing {
public:
    explicit TextFieldAccessible(QLineEdit* edit);

    bool isValid() const override;

    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    // Words, lines and characters around an offset are found in the same
    // text (see BoundedTextInterface).
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    // The field hands out no rectangle of a character.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    // The whole text is one run without attributes, whatever the offset.
    QString attributes(int, int* startOffset, int* endOffset) const override;

protected:
    // A widget read as the field it holds (a spin box), in the role given.
    TextFieldAccessible(QWidget* holder, QLineEdit* edit, QAccessible::Role role);

    QString wholeText() const override;
    // Sets the whole text when the field's validator takes it.
    void takeWholeText(const QString& text) override;

private:
    QLineEdit* edit() const;
    // The text as the field shows it.
    QString shown() const;
    // False for a field that shows nothing of its text, not even its length.
    bool showsAnything() const;

    QPointer<QLineEdit> m_edit;
};

} // namespace norvelle
