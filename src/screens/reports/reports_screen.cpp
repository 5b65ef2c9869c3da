/*
 * Wraps the reports panel in a page gated on the "pos.report.view" permission. The gate receives
 * the lock card's title, message and button texts. It also receives a factory that builds the
 * panel inside the frame. Both the lock card's button and the panel's back button lead to /home.
 */
#include "screens/reports/reports_screen.h"

#include "screens/reports/reports_panel.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "widgets/status_bar.h"

namespace norvelle {

ReportsScreen::ReportsScreen(AppContext& context, QWidget* parent)
    : GatedPage(context.providers, new StatusBar(context), QStringLiteral("pos.report.view"),
                {QStringLiteral("شاشة مغلقة - صلاحية غير كافية"),
                 QStringLiteral("عذراً، ليس لديك الصلاحية الكافية لعرض وإصدار التقارير المالية."),
                 QStringLiteral("العودة للرئيسية")},
                [&context](PageFrame* frame) { return new ReportsPanel(context, frame); }, parent,
                // The title row and the tab bar stay; each tab scrolls its own parts.
                PageFrame::Scrolling::Fill)
{
    connect(this, &GatedPage::lockButtonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

ReportsPanel* ReportsScreen::panel() const
{
    // Null whenever the gate's content is not a ReportsPanel.
    return qobject_cast<ReportsPanel*>(content());
}

} // namespace norvelle
