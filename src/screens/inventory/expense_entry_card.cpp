#include "screens/inventory/expense_entry_card.h"

#include "screens/inventory/expense_types_source.h"
#include "screens/inventory/items_card.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/state_view.h"
#include "ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int kQuantityWidth = 90;

} // namespace

ExpenseEntryCard::ExpenseEntryCard(ProviderGraph& providers, QWidget* parent)
    : Card(QStringLiteral("تسجيل مصروف"), parent),
      m_types(new ExpenseTypesSource(providers, {}, this)),
      m_rowsBox(new QWidget),
      m_rows(new QVBoxLayout(m_rowsBox))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(ThemeSize::fieldSpacing);
    m_state = new StateView(m_rowsBox, QStringLiteral("لا توجد بنود مصروفات لهذا الصنف - أضفها من شاشة إدارة الأصناف."));
    addWidget(m_state);
    connect(m_types->model(), &LiveTableModelBase::stateChanged, this, &ExpenseEntryCard::showTypes);
}

void ExpenseEntryCard::setItemId(const std::optional<QString>& itemId)
{
    m_types->setItemId(itemId);
}

NumberField* ExpenseEntryCard::quantityField(const QString& typeId)
{
    QPointer<NumberField>& field = m_fields[typeId];
    if (!field) {
        field = new NumberField(this);
        field->setPlaceholderText(QStringLiteral("الكمية"));
        field->setAccessibleName(QStringLiteral("الكمية"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setFixedWidth(kQuantityWidth);
        field->hide();
    }
    return field;
}

QToolButton* ExpenseEntryCard::addButton(const QString& typeId) const
{
    return m_buttons.value(typeId);
}

void ExpenseEntryCard::showTypes()
{
    // The fields outlive their rows: they go back to the card before the
    // rows are deleted.
    for (const QPointer<NumberField>& field : std::as_const(m_fields)) {
        if (field) {
            field->hide();
            field->setParent(this);
        }
    }
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_buttons.clear();

    const LiveTableModel<LocalRawExpenseType>* model = m_types->model();
    switch (model->state()) {
    case LiveTableModelBase::State::Loading:
        // Nothing stands here while the list loads.
        m_state->showContent();
        return;
    case LiveTableModelBase::State::Error:
        m_state->showError(model->error());
        return;
    case LiveTableModelBase::State::Ready:
        break;
    }
    if (model->rows().empty())
        return m_state->showEmpty();
    for (const LocalRawExpenseType& type : model->rows()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* name = new ElidedLabel;
        name->setFullText(type.name + QStringLiteral(" (") + ledgerMoney(type.unitPrice) + QStringLiteral("/وحدة)"));
        layout->addWidget(name, 1);
        NumberField* field = quantityField(type.id);
        layout->addWidget(field);
        field->show();
        QToolButton* add = makeIconButton(IconGlyph::Plus, QStringLiteral("تسجيل المصروف"), row);
        add->setIcon(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::warning)));
        connect(add, &QToolButton::clicked, this, [this, type] { Q_EMIT addRequested(type); });
        layout->addWidget(add);
        m_buttons.insert(type.id, add);
        m_rows->addWidget(row);
    }
    m_state->showContent();
}

} // namespace norvelle
