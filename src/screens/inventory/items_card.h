#pragma once

#include "services/inventory/inventory_records.h"
#include "ui/card.h"
#include "ui/live_table_model.h"

#include <optional>

class QPushButton;

namespace norvelle {

class LiveListView;
class ProviderGraph;

// The ledger's item list: the products (for choosing only) and the raw
// items, the latter with an edit and a delete button. Tapping a row chooses
// it; the chosen row stays marked while the list changes.
class ItemsCard : public Card {
    Q_OBJECT
public:
    static constexpr int kActionColumn = 3;

    ItemsCard(ProviderGraph& providers, QWidget* parent = nullptr);

    LiveTableModel<InventoryItemView>* model() const { return m_items; }
    LiveListView* listView() const { return m_list; }
    QPushButton* addButton() const { return m_add; }

    void setSelectedId(const std::optional<QString>& id);
    // The row that shows the item, or -1.
    int rowOf(const QString& id) const;

Q_SIGNALS:
    void addRequested();
    void chosen(const InventoryItemView& item);
    void editRequested(const InventoryItemView& item);
    void deleteRequested(const InventoryItemView& item);

private:
    void markSelected();
    QWidget* rowActions(int row);

    LiveTableModel<InventoryItemView>* m_items;
    LiveListView* m_list;
    QPushButton* m_add;
    std::optional<QString> m_selected;
};

// A price as the lists show it: two decimals, a sign kept in front.
QString ledgerMoney(double value);

} // namespace norvelle
