#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QObject>

#include <optional>

namespace norvelle {

class ProviderGraph;

// The live expense types of one ledger item, as a table model: none while
// no item is chosen. The list comes from the current inventory service and
// is taken again when the graph rebuilds that service.
class ExpenseTypesSource : public QObject {
    Q_OBJECT
public:
    ExpenseTypesSource(ProviderGraph& providers, std::vector<TableColumn<LocalRawExpenseType>> columns,
                       QObject* parent);

    void setItemId(const std::optional<QString>& itemId);
    const std::optional<QString>& itemId() const { return m_itemId; }
    LiveTableModel<LocalRawExpenseType>* model() const { return m_model; }

private:
    void follow();

    ProviderGraph& m_providers;
    std::optional<QString> m_itemId;
    LiveTableModel<LocalRawExpenseType>* m_model;
};

} // namespace norvelle
