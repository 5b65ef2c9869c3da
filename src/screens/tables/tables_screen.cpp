/*
 * Wraps the tables floor in a permission gate: a user with either table permission gets a
 * TablesFloor built by the factory for the frame, and anyone else gets the lock card with these
 * texts.
 */
#include "screens/tables/tables_screen.h"

#include "screens/tables/tables_floor.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

TablesScreen::TablesScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context),
                QStringList{QStringLiteral("pos.table.order.create"), QStringLiteral("pos.table.manage")},
                {QStringLiteral("شاشة مغلقة - صلاحية غير كافية"),
                 QStringLiteral("عذراً، ليس لديك صلاحية الدخول لشاشة الطاولات."), QStringLiteral("العودة للرئيسية")},
                [&context](PageFrame* frame) { return new TablesFloor(context, frame); }, parent)
{
    // The lock card's button leads home.
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

TablesFloor* TablesScreen::floor() const
{
    // Null while the lock card shows, since the content is then not a TablesFloor.
    return qobject_cast<TablesFloor*>(content());
}

} // namespace norvelle
