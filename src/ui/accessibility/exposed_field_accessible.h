#pragma once

#include "ui/accessibility/bounded_text_interface.h"
#include "ui/accessibility/exposed_item_accessible.h"
#include "ui/accessibility/whole_text_editing.h"
#include "ui/choice_entries.h"

namespace norvelle {

// A settable item that holds typed text (see ItemAccessibility::settable):
// a text field whose text a reader reads and sets.
class ExposedTextFieldAccessible : public ExposedItemAccessible,
                                   public BoundedTextInterface,
                                   public WholeTextEditing {
public:
    using ExposedItemAccessible::ExposedItemAccessible;

    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text, with no selection and the cursor at its end.
    void selection(int, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return characterCount(); }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override;
    QString attributes(int, int* startOffset, int* endOffset) const override;

protected:
    QString wholeText() const override;
    void takeWholeText(const QString& text) override { setText(QAccessible::Value, text); }
};

// A settable item that holds one of its choices (see
// ItemAccessibility::choices): a drop-down whose entries are its children.
// An editor open on the item takes the entries' place.
class ExposedDropDownAccessible : public ExposedItemAccessible, public AccessibleChoices {
public:
    ExposedDropDownAccessible(QAbstractItemView* view, const QModelIndex& index, SharedItemAccessibility how);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return QAccessible::ComboBox; }

    QStringList entryTexts() const override;
    int heldEntry() const override;
    void chooseEntry(int entry) override;
    // No list of its own opens: its editor's takes the entries' place.
    QRect entryRect(int) const override { return {}; }
    bool entryShown(int) const override { return false; }

private:
    ChoiceEntries m_entries;
};

} // namespace norvelle
