/*
 * Keeps a table model pointed at the inventory expense-type list of the current item id. It
 * re-points the model when the id changes, and again one event-loop turn after the provider scope
 * reports that inventoryService changed.
 */
#include "screens/inventory/expense_types_source.h"

#include "providers/app_providers.h"

#include <QTimer>

namespace norvelle {

ExpenseTypesSource::ExpenseTypesSource(ProviderGraph& providers, std::vector<TableColumn<LocalRawExpenseType>> columns,
                                       QObject* parent)
    : QObject(parent), m_providers(providers), m_model(new LiveTableModel<LocalRawExpenseType>(std::move(columns), this))
{
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        // Read once the change has settled, not inside its announcement.
        if (cell == &m_providers.inventoryService)
            QTimer::singleShot(0, this, [this] { follow(); });
    });
}

void ExpenseTypesSource::setItemId(const std::optional<QString>& itemId)
{
    m_itemId = itemId;
    follow();
}

void ExpenseTypesSource::follow()
{
    // With no item id the model is given no list.
    m_model->setList(m_itemId ? m_providers.inventoryExpenseTypes(*m_itemId) : nullptr);
}

} // namespace norvelle
