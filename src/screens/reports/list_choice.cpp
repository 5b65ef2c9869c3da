/*
 * Wraps a ChoiceBox in a StateView under a label and keeps the chosen value itself, so the choice
 * outlives each rebuild of the entries. Only the user's activation of an entry sets the value and
 * emits chosen; setEntries and setValue change the selection with the box's signals blocked.
 */
#include "screens/reports/list_choice.h"

#include "ui/choice_box.h"
#include "ui/app_theme.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace norvelle {

ListChoice::ListChoice(const QString& label, QWidget* parent)
    : QWidget(parent), m_combo(new ChoiceBox), m_state(new StateView(m_combo))
{
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    auto* title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    title->setProperty(ThemeProperty::role, ThemeRole::fieldLabel);
    title->setBuddy(m_combo); // a screen reader names the drop-down by it
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(m_state);
    m_state->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // The value is taken from the item's data, not from its text.
        m_value = m_combo->itemData(index).toString();
        Q_EMIT chosen(*m_value);
    });
}

void ListChoice::showLoading()
{
    m_state->showLoading();
}

void ListChoice::showError(const QString& error)
{
    m_state->showError(error);
}

void ListChoice::setEntries(const std::vector<Entry>& entries)
{
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    for (const auto& [text, value] : entries)
        m_combo->addItem(text, value);
    // A kept value missing from the new entries leaves nothing selected while m_value still holds
    // it, so the choice comes back if the entry returns.
    m_combo->setCurrentIndex(m_value ? m_combo->findData(*m_value) : -1);
    m_state->showContent();
}

void ListChoice::setValue(const std::optional<QString>& value)
{
    m_value = value;
    const QSignalBlocker blocker(m_combo);
    m_combo->setCurrentIndex(value ? m_combo->findData(*value) : -1);
}

} // namespace norvelle
