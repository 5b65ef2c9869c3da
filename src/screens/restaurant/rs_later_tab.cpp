/*
 * A placeholder tab page: a lock card showing the tab's caption, an hourglass icon and a note that
 * the section is coming, whose button goes home.
 */
#include "screens/restaurant/rs_later_tab.h"

#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"

namespace norvelle {

RsLaterTab::RsLaterTab(AppContext& context, const QString& caption, QWidget* parent)
    : LockCard(caption, QStringLiteral("هذا القسم قيد الإعداد، وسيتوفر في تحديث قادم."),
               QStringLiteral("العودة للرئيسية"), parent)
{
    setIcon(IconGlyph::Hourglass, QColor::fromRgba(AppColors::secondary));
    connect(this, &LockCard::buttonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
}

} // namespace norvelle
