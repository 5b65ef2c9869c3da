/*
 * Builds the transactions screen the same way as the items screen, with the same lock texts and
 * the same route home, but its content is a TransactionsPage and the frame keeps its default
 * scrolling.
 */
#include "screens/inventory/inventory_transactions_screen.h"

#include "providers/app_providers.h"
#include "screens/inventory/inventory_items_screen.h"
#include "screens/inventory/transactions_page.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

InventoryTransactionsScreen::InventoryTransactionsScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context), context.providers.inventoryAccess, inventoryLockTexts(),
                [&context](PageFrame* frame) { return new TransactionsPage(context, frame); }, parent)
{
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

TransactionsPage* InventoryTransactionsScreen::page() const
{
    // Null while content() is not a TransactionsPage.
    return qobject_cast<TransactionsPage*>(content());
}

} // namespace norvelle
