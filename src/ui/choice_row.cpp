/*
 * Lays out checkable buttons in a QButtonGroup, where each button's id is its index into m_values,
 * so value and setValue map between ids and values. Checks made by code set m_quiet around them,
 * so that only the user's toggles emit chosen.
 */
#include "ui/choice_row.h"

#include "ui/app_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace norvelle {

ChoiceRow::ChoiceRow(const std::vector<Option>& options, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::fieldSpacing);
    for (const auto& [text, value] : options) {
        auto* button = new QPushButton(text);
        button->setCheckable(true);
        button->setProperty(ThemeProperty::role, ThemeRole::choice);
        button->setProperty(ThemeProperty::tone, "primary");
        // Narrower than its text rather than forcing the row wider.
        button->setMinimumWidth(1);
        // The id is taken before the push, so m_values[id] is this button's value.
        m_group->addButton(button, int(m_values.size()));
        m_values.push_back(value);
        layout->addWidget(button, 1);
        connect(button, &QPushButton::toggled, this, [this, value](bool checked) {
            // Only the button that becomes checked emits; the one the group unchecks stays silent.
            if (checked && !m_quiet)
                Q_EMIT chosen(value);
        });
    }
    // With no options, no button is checked and value() is empty.
    if (!m_values.empty()) {
        m_quiet = true;
        m_group->button(0)->setChecked(true);
        m_quiet = false;
    }
}

QString ChoiceRow::value() const
{
    const int id = m_group->checkedId();
    // No checked button gives id -1 and an empty value.
    return id < 0 ? QString() : m_values[size_t(id)];
}

void ChoiceRow::setValue(const QString& value)
{
    // The first option with that value wins; a value matching none changes nothing.
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i] == value) {
            m_quiet = true;
            m_group->button(int(i))->setChecked(true);
            m_quiet = false;
            return;
        }
    }
}

QPushButton* ChoiceRow::button(int index) const
{
    // Null for an index with no button.
    return qobject_cast<QPushButton*>(m_group->button(index));
}

} // namespace norvelle
