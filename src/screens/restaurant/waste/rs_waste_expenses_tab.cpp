/*
 * Builds a tab with a choice row on top and the waste and operating-expenses sections stacked
 * below it, where only the section matching the chosen key is visible.
 */
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"

#include "screens/restaurant/waste/rs_expenses_section.h"
#include "screens/restaurant/waste/rs_waste_section.h"
#include "ui/app_theme.h"
#include "ui/choice_row.h"

#include <QVBoxLayout>

namespace norvelle {

RsWasteExpensesTab::RsWasteExpensesTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_choice(new ChoiceRow({{QStringLiteral("الهدر"), waste}, {QStringLiteral("المصروفات التشغيلية"), expenses}})),
      m_waste(new RsWasteSection(context)),
      m_expenses(new RsExpensesSection(context))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);
    layout->addWidget(m_choice);
    // The section shown fills the room under the choice.
    layout->addWidget(m_waste, 1);
    layout->addWidget(m_expenses, 1);
    connect(m_choice, &ChoiceRow::chosen, this, &RsWasteExpensesTab::show);
    show(waste);
}

// Both sections stay built and are only hidden, so switching keeps what was typed in each; a key
// matching neither string would hide both.
void RsWasteExpensesTab::show(const QString& section)
{
    m_waste->setVisible(section == waste);
    m_expenses->setVisible(section == expenses);
}

} // namespace norvelle
