/*
 * Wraps the products panel in a permission gate: holders of pos.product.manage get a ProductsPanel
 * built for the gate's page frame, filling it, and anyone else gets the lock card.
 */
#include "screens/products/products_screen.h"

#include "screens/products/products_panel.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

ProductsScreen::ProductsScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context), QStringLiteral("pos.product.manage"),
                {QStringLiteral("شاشة مغلقة - صلاحية غير كافية"),
                 QStringLiteral("عذراً، ليس لديك الصلاحية الكافية لإدارة المنتجات والأصناف."),
                 QStringLiteral("العودة للرئيسية")},
                [&context](PageFrame* frame) { return new ProductsPanel(context, frame); }, parent,
                // The forms and the table fill the page and scroll each in its own area.
                PageFrame::Scrolling::Fill)
{
    // The lock card's button leads home, the same route the panel's header back button takes.
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

ProductsPanel* ProductsScreen::panel() const
{
    return qobject_cast<ProductsPanel*>(content());
}

} // namespace norvelle
