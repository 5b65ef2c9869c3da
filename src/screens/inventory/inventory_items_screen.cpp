/*
 * Builds the ledger's items screen on GatedPage. The page gets a status bar, the inventory access
 * cell, the shared lock texts and a factory that makes the items panel inside the frame. The lock
 * card's button routes home.
 */
#include "screens/inventory/inventory_items_screen.h"

#include "providers/app_providers.h"
#include "screens/inventory/inventory_items_panel.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

GatedPage::LockTexts inventoryLockTexts()
{
    return {QStringLiteral("شاشة مغلقة - صلاحية غير كافية"),
            QStringLiteral("عذراً، ليس لديك الصلاحية الكافية لإدارة مخزن المواد الأولية."),
            QStringLiteral("العودة للرئيسية")};
}

InventoryItemsScreen::InventoryItemsScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context), context.providers.inventoryAccess, inventoryLockTexts(),
                [&context](PageFrame* frame) { return new InventoryItemsPanel(context, frame); }, parent,
                // The two lists fill the page and scroll within themselves.
                PageFrame::Scrolling::Fill)
{
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

InventoryItemsPanel* InventoryItemsScreen::panel() const
{
    // qobject_cast turns a null content, or content of any other type, into null.
    return qobject_cast<InventoryItemsPanel*>(content());
}

} // namespace norvelle
