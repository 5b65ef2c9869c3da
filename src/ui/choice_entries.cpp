/*
 * Gives a drop-down's accessible interface one list-item child per entry text. ChoiceEntries
 * registers a ChoiceEntryAccessible for each text the AccessibleChoices reports and keeps their
 * ids. Whenever count or entry is called, it compares the current texts with those last seen; on
 * any difference it deletes every registered child and registers a fresh set, so a child's index
 * and text stay fixed for its life. The children read their rect, visibility, selection and
 * pressing from the AccessibleChoices, and their validity and focus from the drop-down's
 * interface.
 */
#include "ui/choice_entries.h"

#include <QAccessibleActionInterface>

#include <algorithm>

namespace norvelle {

namespace {

// One entry as a leaf list item: its index and text are fixed when it is made, while its state,
// rect and validity are asked of the drop-down's interface and the choices each time they are
// read.
class ChoiceEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChoiceEntryAccessible(QAccessibleInterface* dropDown, AccessibleChoices* choices, int entry, QString text)
        : m_dropDown(dropDown), m_choices(choices), m_entry(entry), m_text(std::move(text))
    {
    }

    bool isValid() const override { return m_dropDown->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_dropDown->window(); }
    QAccessibleInterface* parent() const override { return m_dropDown; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? m_text : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // The choices are asked only while the drop-down's interface is valid; otherwise the rect is
    // empty.
    QRect rect() const override { return isValid() ? m_choices->entryRect(m_entry) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        const QAccessible::State dropDown = m_dropDown->state();
        QAccessible::State state;
        state.invalid = dropDown.invalid;
        state.invisible = dropDown.invisible;
        // Offscreen is judged only while the drop-down is valid; entryShown is false while the
        // list is closed, so every entry then reads offscreen.
        state.offscreen = !dropDown.invalid && !m_choices->entryShown(m_entry);
        state.disabled = dropDown.disabled;
        state.selectable = true;
        // With heldEntry() 2, the child made for index 2 reads selected, and also focused while
        // the drop-down has the focus; a heldEntry of -1 selects none.
        state.selected = !dropDown.invalid && m_choices->heldEntry() == m_entry;
        // The entry held is the one the keys act on while the closed
        // drop-down has the focus, as a list's current item is.
        state.focusable = dropDown.focusable;
        state.focused = state.selected && dropDown.focused;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The text check keeps a child made for an older set of entries from choosing whatever now
    // sits at its index: if entry 1 read "kg" and now reads "g", pressing it does nothing.
    void doAction(const QString& name) override
    {
        // Only while the drop-down still offers this entry there.
        if (name == pressAction() && isValid() && !m_dropDown->state().disabled
            && m_choices->entryTexts().value(m_entry) == m_text)
            m_choices->chooseEntry(m_entry);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAccessibleInterface* m_dropDown;
    AccessibleChoices* m_choices;
    int m_entry;
    QString m_text;
};

} // namespace

// No child is made here; the first call to count or entry makes them.
ChoiceEntries::ChoiceEntries(QAccessibleInterface* dropDown, AccessibleChoices* choices)
    : m_dropDown(dropDown), m_choices(choices)
{
}

ChoiceEntries::~ChoiceEntries()
{
    // Deletes every registered child along with this object.
    drop();
}

int ChoiceEntries::count() const
{
    follow();
    return int(m_ids.size());
}

QAccessibleInterface* ChoiceEntries::entry(int index) const
{
    follow();
    // follow runs first, so the index is checked against the current entries; an index out of
    // range gives null.
    return index >= 0 && index < int(m_ids.size()) ? QAccessible::accessibleInterface(m_ids[size_t(index)]) : nullptr;
}

int ChoiceEntries::indexOf(const QAccessibleInterface* entry) const
{
    // Only the ids already made are searched, without follow: a child from a set since dropped is
    // not found, and the result is -1.
    const auto found = std::find_if(m_ids.cbegin(), m_ids.cend(),
                                    [entry](QAccessible::Id id) { return QAccessible::accessibleInterface(id) == entry; });
    return found == m_ids.cend() ? -1 : int(found - m_ids.cbegin());
}

void ChoiceEntries::follow() const
{
    // An invalid drop-down counts as having no entries, so its children are dropped and none are
    // made.
    const QStringList texts = m_dropDown->isValid() ? m_choices->entryTexts() : QStringList();
    // Equal lists mean the same count and the same text at each index, so every child's index and
    // text still hold and the children are kept.
    if (texts == m_texts)
        return;
    drop();
    m_texts = texts;
    // Registering hands each child to the accessibility registry; drop deletes it again through
    // its id.
    for (int entry = 0; entry < texts.size(); ++entry)
        m_ids.push_back(QAccessible::registerAccessibleInterface(
            new ChoiceEntryAccessible(m_dropDown, m_choices, entry, texts[entry])));
}

void ChoiceEntries::drop() const
{
    for (QAccessible::Id id : m_ids)
        QAccessible::deleteAccessibleInterface(id);
    // The texts are cleared as well, so the next follow rebuilds unless the drop-down now has no
    // entries.
    m_ids.clear();
    m_texts.clear();
}

} // namespace norvelle
