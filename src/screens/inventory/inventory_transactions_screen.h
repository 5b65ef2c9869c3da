#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class TransactionsPage;
class TransactionsPanel;

// Records the raw-materials ledger's sales and expenses in the open shift.
// Open on a main cashier to holders of "pos.inventory.manage"; anyone else
// sees only the lock card, which leads home.
class InventoryTransactionsScreen : public GatedPage {
    Q_OBJECT
public:
    explicit InventoryTransactionsScreen(AppContext& context, QWidget* parent = nullptr);

    // The page while the user may use it, else null.
    TransactionsPage* page() const;
};

} // namespace norvelle
