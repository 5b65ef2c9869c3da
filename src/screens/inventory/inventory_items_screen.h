#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class InventoryItemsPanel;

// The raw-materials ledger's items and expense types. Open on a main cashier
// to holders of "pos.inventory.manage"; anyone else sees only the lock card,
// which leads home.
class InventoryItemsScreen : public GatedPage {
    Q_OBJECT
public:
    explicit InventoryItemsScreen(AppContext& context, QWidget* parent = nullptr);

    // The page while the user may use it, else null.
    InventoryItemsPanel* panel() const;
};

// What the ledger's pages show to a user who may not use them.
GatedPage::LockTexts inventoryLockTexts();

} // namespace norvelle
