/*
 * Turns one period's dashboard record into its figure cards, each a caption, a formatted value, a
 * colour and an optional muted line, deriving gross profit and the food-cost share from sales and
 * material cost.
 */
#include "screens/restaurant/dashboard/rs_dashboard_figures.h"

#include "screens/restaurant/common/rs_format.h"
#include "ui/app_colors.h"

namespace norvelle {

std::vector<RsDashboardFigure> rsDashboardFigures(const RsDashboard& d)
{
    using namespace AppColors;
    // Gross profit is sales less material cost only; for example 1000 and 350 give 650 in the
    // success colour, and below zero the error colour. The food-cost share of the same numbers is
    // 350 / 1000 * 100 = 35.
    const double grossProfit = d.sales - d.materialCost;
    // Without sales there is no share of them to speak of.
    const std::optional<double> foodCost =
        d.sales != 0.0 ? std::optional(d.materialCost / d.sales * 100.0) : std::nullopt;
    // The list order is the card order on screen; low stock turns to the warning colour from a
    // count of one, and a negative count variance turns to the error colour.
    return {
        {QStringLiteral("المبيعات"), rsMoney(d.sales), success, std::nullopt},
        {QStringLiteral("تكلفة المواد"), rsMoney(d.materialCost), warning, std::nullopt},
        {QStringLiteral("الربح الإجمالي"), rsMoney(grossProfit), grossProfit >= 0.0 ? success : error,
         QStringLiteral("ليس صافي الربح")},
        {QStringLiteral("نسبة تكلفة الطعام"), rsPct(foodCost), text, std::nullopt},
        {QStringLiteral("مواد ناقصة"), QString::number(d.lowStockCount), d.lowStockCount == 0 ? text : warning,
         std::nullopt},
        {QStringLiteral("الهدر"), rsMoney(d.wasteCost), error, std::nullopt},
        {QStringLiteral("انحراف المخزون (الجرد)"), rsMoney(d.countVariance), d.countVariance >= 0.0 ? text : error,
         QStringLiteral("من تسويات الجرد")},
    };
}

} // namespace norvelle
