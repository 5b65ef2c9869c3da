#pragma once

#include <QAccessible>
#include <QRect>
#include <QStringList>

#include <vector>

namespace norvelle {

// A drop-down as a screen reader reads and works it: its entries are its
// children, list items named by their texts, the one it holds selected (so
// a reader reads it as the drop-down's value), and focused while the closed
// drop-down has the focus (Up and Down move it), each pressed to choose it
// as the person would. An entry is where the opened list shows it; while
// the list is closed no entry shows.
class AccessibleChoices {
public:
    virtual QStringList entryTexts() const = 0;
    // The entry held, or -1 for none.
    virtual int heldEntry() const = 0;
    virtual void chooseEntry(int entry) = 0;
    // Where the entry is drawn in the opened list, in global coordinates;
    // empty while the list is closed.
    virtual QRect entryRect(int entry) const = 0;
    // Some of the entry is in view: the list is open and not scrolled past it.
    virtual bool entryShown(int entry) const = 0;

protected:
    ~AccessibleChoices() = default;
};

// The entries of one drop-down's interface, made as a reader asks for them
// and made again when the entries change. They end with this object, which
// the drop-down's interface holds: none outlives it.
class ChoiceEntries {
public:
    ChoiceEntries(QAccessibleInterface* dropDown, AccessibleChoices* choices);
    ~ChoiceEntries();
    ChoiceEntries(const ChoiceEntries&) = delete;
    ChoiceEntries& operator=(const ChoiceEntries&) = delete;

    int count() const;
    QAccessibleInterface* entry(int index) const;
    int indexOf(const QAccessibleInterface* entry) const;

private:
    void follow() const;
    void drop() const;

    QAccessibleInterface* m_dropDown;
    AccessibleChoices* m_choices;
    mutable QStringList m_texts;
    mutable std::vector<QAccessible::Id> m_ids;
};

} // namespace norvelle
