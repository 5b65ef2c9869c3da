/*
 * Wraps the restaurant panel in a gated page. The panel is made by the factory passed to
 * GatedPage, and the lock texts and access cell decide who sees the lock card instead. The lock
 * card's button, like the panel's own back button, leads to "/home".
 */
#include "screens/restaurant/restaurant_screen.h"

#include "providers/app_providers.h"
#include "screens/restaurant/restaurant_panel.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

namespace {

GatedPage::LockTexts restaurantLockTexts()
{
    // The first of the three lock texts is left default-constructed.
    return {{},
            QStringLiteral("ليس لديك صلاحية إدارة مخزن المواد الأولية (الشاملة)."),
            QStringLiteral("العودة للرئيسية")};
}

} // namespace

RestaurantScreen::RestaurantScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context), context.providers.restaurantAccess, restaurantLockTexts(),
                [&context](PageFrame* frame) { return new RestaurantPanel(context, frame); }, parent,
                // The title row and the tab bar stay; the tab's page scrolls under them.
                PageFrame::Scrolling::None)
{
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

RestaurantPanel* RestaurantScreen::panel() const
{
    // qobject_cast gives null when the content is absent or is not a RestaurantPanel.
    return qobject_cast<RestaurantPanel*>(content());
}

} // namespace norvelle
