/*
 * Puts the staff page behind the "pos.user.manage" gate. The gate gets a status bar, the lock
 * card's three texts and a factory that builds the UsersPanel inside the frame it is given, and
 * panel() finds that panel again.
 */
#include "screens/users/users_screen.h"

#include "screens/users/users_panel.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

UsersScreen::UsersScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context), QStringLiteral("pos.user.manage"),
                {QStringLiteral("شاشة مغلقة - صلاحية غير كافية"),
                 QStringLiteral("عذراً، ليس لديك الصلاحية الكافية لإدارة الحسابات والمستخدمين."),
                 QStringLiteral("العودة للرئيسية")},
                [&context](PageFrame* frame) { return new UsersPanel(context, frame); }, parent,
                // The form and the table fill the page and scroll each in its own area.
                PageFrame::Scrolling::Fill)
{
    // The lock card's button leads to "/home" through the router.
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

UsersPanel* UsersScreen::panel() const
{
    // qobject_cast gives null when content() is null or holds something other than a UsersPanel,
    // so callers must check the result.
    return qobject_cast<UsersPanel*>(content());
}

} // namespace norvelle
