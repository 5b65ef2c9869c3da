/*
 * Builds the card that lists expense types: a header with the add button, then a stack holding
 * either a hint or a LiveListView over the ExpenseTypesSource model. setItemId decides which of
 * the two the stack shows and whether the add button is visible. The edit and delete buttons in
 * each row emit signals carrying that row's type.
 */
#include "screens/inventory/expense_types_card.h"

#include "providers/app_providers.h"
#include "ui/card_header.h"
#include "screens/inventory/expense_types_source.h"
#include "screens/inventory/items_card.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_text_button.h"
#include "ui/live_list_view.h"
#include "ui/painted_icon.h"
#include "ui/row_actions.h"

#include <QLabel>
#include <QStackedWidget>

namespace norvelle {

// Three columns: the name, the unit price in warning tone, and an action column with no text
// getter that kActionColumn (2) fills with buttons.
ExpenseTypesCard::ExpenseTypesCard(ProviderGraph& providers, QWidget* parent)
    : Card({}, parent),
      m_types(new ExpenseTypesSource(providers, 
          {
              {QStringLiteral("البند"), [](const LocalRawExpenseType& t) { return t.name; }, {},
               Qt::AlignVCenter | Qt::AlignLeading, true},
              {QStringLiteral("سعر الوحدة"), [](const LocalRawExpenseType& t) { return ledgerMoney(t.unitPrice); },
               [](const LocalRawExpenseType&) { return TextTone::Warning; }},
              {QStringLiteral("الإجراء"), {}},
          },
          this)),
      m_list(new LiveListView(m_types->model(), QStringLiteral("لا توجد بنود مصروفات لهذا الصنف بعد"))),
      m_hint(new QLabel(QStringLiteral("اختر صنفاً من القائمة لإدارة بنود مصروفاته"))),
      m_body(new QStackedWidget),
      m_add(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                               QStringLiteral("إضافة بند")))
{
    addCardHeader(this, QStringLiteral("بنود المصروفات للصنف المحدد"), {m_add});
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    m_body->addWidget(m_hint);
    m_body->addWidget(m_list);
    addWidget(m_body);
    // Each row's buttons capture a copy of the type when the cell is built, so a click sends the
    // values from that moment.
    m_list->setCellWidgets(kActionColumn, [this](int row) {
        const LocalRawExpenseType type = m_types->model()->rowAt(row);
        return makeEditDeleteButtons([this, type] { Q_EMIT editRequested(type); },
                                     [this, type] { Q_EMIT deleteRequested(type); });
    });
    connect(m_add, &QPushButton::clicked, this, &ExpenseTypesCard::addRequested);
    // The card starts with no item, so the hint shows and the add button is hidden until an item
    // is chosen.
    setItemId(std::nullopt);
}

void ExpenseTypesCard::setItemId(const std::optional<QString>& itemId)
{
    m_types->setItemId(itemId);
    m_add->setVisible(itemId.has_value());
    // The cast gives both branches of the conditional a common pointer type.
    m_body->setCurrentWidget(itemId ? static_cast<QWidget*>(m_list) : m_hint);
}

const std::optional<QString>& ExpenseTypesCard::itemId() const
{
    return m_types->itemId();
}

LiveTableModel<LocalRawExpenseType>* ExpenseTypesCard::model() const
{
    return m_types->model();
}

bool ExpenseTypesCard::showsHint() const
{
    return m_body->currentWidget() == m_hint;
}

} // namespace norvelle
