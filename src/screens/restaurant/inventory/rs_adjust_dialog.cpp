/*
 * Builds the stock adjustment dialog and reads its fields into a request. ask shows the dialog and
 * waits for it without blocking, then returns the request only when it was accepted.
 */
#include "screens/restaurant/inventory/rs_adjust_dialog.h"

#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_quantity_in_unit.h"
#include "ui/app_theme.h"
#include "ui/choice_row.h"
#include "ui/form_row.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

// These are the values of the direction choice. request compares against kRsIncrease only, so any
// other value counts as a decrease.
const QString kRsIncrease = QStringLiteral("increase");
const QString kRsDecrease = QStringLiteral("decrease");

} // namespace

// m_quantity is handed m_material. This works because m_material is declared, and so built, before
// it.
RsAdjustDialog::RsAdjustDialog(ProviderGraph& providers, const std::optional<QString>& warehouseId, QWidget* parent)
    : AppDialog(parent, QStringLiteral("تعديل مخزون"), Dismissal::OutsideTapOrEsc),
      m_material(new RsMaterialDropdown(providers, false)),
      m_warehouse(new RsWarehouseDropdown(providers, QStringLiteral("المخزن"), false)),
      m_direction(new ChoiceRow({{QStringLiteral("زيادة"), kRsIncrease}, {QStringLiteral("نقص"), kRsDecrease}})),
      m_quantity(new RsQuantityInUnit(m_material, QStringLiteral("kg"))),
      m_reason(new QLineEdit)
{
    m_warehouse->setChosenId(warehouseId);
    body()->setSpacing(ThemeSize::cardSpacing);
    body()->addWidget(m_material);
    body()->addWidget(m_warehouse);
    body()->addWidget(m_direction);
    body()->addWidget(m_quantity);
    body()->addWidget(new FormRow(QStringLiteral("السبب (إلزامي) *"), m_reason));
    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_apply = addButton(QStringLiteral("تنفيذ"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Apply only accepts; nothing is checked, so missing choices and an empty reason travel in the
    // request as they are.
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
}

RsAdjustRequest RsAdjustDialog::request() const
{
    // The quantity is taken in base units from RsQuantityInUnit, whatever entry unit was chosen.
    return {m_material->chosenId(), m_warehouse->chosenId(), m_direction->value() == kRsIncrease,
            m_quantity->baseQuantity(), m_reason->text()};
}

QCoro::Task<std::optional<RsAdjustRequest>> RsAdjustDialog::ask(ProviderGraph& providers,
                                                                std::optional<QString> warehouseId, QWidget* parent)
{
    auto* dialog = new RsAdjustDialog(providers, warehouseId, parent);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto answer = std::make_shared<std::optional<RsAdjustRequest>>();
    // The request is copied on accept, while the dialog is still alive. The shared pointer keeps
    // the copy reachable after the dialog is gone.
    connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->request(); });
    const int result = co_await runDialog(dialog);
    // A cancel, an outside tap or Esc gives no request.
    co_return result == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace norvelle
