/*
 * Gathers a transfer between two warehouses: a material, a source and a target warehouse, and a
 * quantity typed in a unit tied to the chosen material. ask shows the dialog and waits. On
 * acceptance, the request is read from the widgets, with the quantity field giving the amount in
 * base units.
 */
#include "screens/restaurant/inventory/rs_transfer_dialog.h"

#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_quantity_in_unit.h"
#include "ui/app_theme.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

RsTransferDialog::RsTransferDialog(ProviderGraph& providers, QWidget* parent)
    : AppDialog(parent, QStringLiteral("تحويل بين مخزنين"), Dismissal::OutsideTapOrEsc),
      m_material(new RsMaterialDropdown(providers, false)),
      m_from(new RsWarehouseDropdown(providers, QStringLiteral("من مخزن"), false)),
      m_to(new RsWarehouseDropdown(providers, QStringLiteral("إلى مخزن"), false)),
      m_quantity(new RsQuantityInUnit(m_material, QStringLiteral("kg")))
{
    body()->setSpacing(ThemeSize::cardSpacing);
    body()->addWidget(m_material);
    body()->addWidget(m_from);
    body()->addWidget(m_to);
    body()->addWidget(m_quantity);
    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_transfer = addButton(QStringLiteral("تحويل"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting does no checks, so the request can hold missing choices or the same warehouse
    // twice; handling them is left to whoever awaits ask.
    connect(m_transfer, &QPushButton::clicked, this, &QDialog::accept);
}

RsTransferRequest RsTransferDialog::request() const
{
    return {m_material->chosenId(), m_from->chosenId(), m_to->chosenId(), m_quantity->baseQuantity()};
}

QCoro::Task<std::optional<RsTransferRequest>> RsTransferDialog::ask(ProviderGraph& providers, QWidget* parent)
{
    auto* dialog = new RsTransferDialog(providers, parent);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto answer = std::make_shared<std::optional<RsTransferRequest>>();
    // The dialog is the connection's context, so the slot goes away with it, while the shared
    // answer lives on for the coroutine to read.
    connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->request(); });
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace norvelle
