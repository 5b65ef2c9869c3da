/*
 * Turns rows fetched by the stock service into finished RsReport tables, one builder per report.
 * Each builder sets fixed column captions, adds one row of RsCell values per input row in the
 * order given, tones cells by the sign of a figure and sums totals into footer lines.
 * RsReportBasis supplies the costing method, the period's days and the material lookup used by the
 * footers and by rows that carry only a material id. The profit and valuation builders filter rows
 * themselves; the others show every row they receive.
 */
#include "screens/restaurant/reports/rs_report_builders.h"

#include "screens/restaurant/common/rs_codes.h"
#include "screens/restaurant/common/rs_format.h"
#include "services/stock/restaurant_service.h"
#include "util/bidi_text.h"

namespace norvelle {

namespace {

// Two placeholders: the long dash stands for an absent amount or share, the short one for absent
// text.
const QString kRsNoAmount = QStringLiteral("—");
const QString kRsNoText = QStringLiteral("-");

// Converted to local time before formatting, to the minute.
QString rsReportMinute(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString rsTextOrDash(const std::optional<QString>& text)
{
    // Whitespace-only text counts as absent; otherwise the text is returned untrimmed.
    return text && !text->trimmed().isEmpty() ? *text : kRsNoText;
}

// Written as the period's button writes it.
QString rsPeriodText(const RsReportBasis& basis)
{
    return rsPeriod(basis.firstDay, basis.lastDay);
}

// An amount inside an Arabic line, kept left to right so that a minus
// stays in front of its number.
QString rsFooterMoney(double amount)
{
    return isolateLeftToRight(rsMoney(amount));
}

bool rsIsFifo(const RsReportBasis& basis)
{
    // Any other method is labelled in the footers as the weighted average.
    return basis.costingMethod == RestaurantService::costingFifo;
}

// A material's name and base unit; a row whose material is gone shows "؟" in grams.
std::pair<QString, QString> rsMaterialOf(const RsReportBasis& basis, const QString& materialId)
{
    const auto found = basis.materials.constFind(materialId);
    if (found == basis.materials.constEnd())
        return {QStringLiteral("؟"), RsUnits::grams};
    return {found->name, found->baseUnit};
}

// Green when the figure is 0 or more, else red.
TextTone rsGainTone(double value)
{
    return value >= 0.0 ? TextTone::Success : TextTone::Error;
}

// Red when the figure is above 0 (more used than the recipes explain), else green.
TextTone rsOveruseTone(double value)
{
    return value > 0.0 ? TextTone::Error : TextTone::Success;
}

} // namespace

// Worked example: price 10 and recipe cost 4 give a unit profit of 6, a margin of 60% and a food
// cost of 40%. A row filtered out by productId adds nothing to the footer's totals, so the footer
// covers only the rows shown.
RsReport rsProfitReport(const std::vector<RsProfitRow>& rows, const std::optional<QString>& productId,
                        const RsReportBasis& basis)
{
    RsReport report;
    report.headers = {QStringLiteral("المنتج"),       QStringLiteral("سعر البيع"),      QStringLiteral("تكلفة الوصفة"),
                      QStringLiteral("ربح الوحدة"),   QStringLiteral("هامش %"),         QStringLiteral("تكلفة طعام %"),
                      QStringLiteral("المباع"),       QStringLiteral("المبيعات"),       QStringLiteral("التكلفة النظرية"),
                      QStringLiteral("الربح الإجمالي")};
    double revenue = 0.0;
    double theoreticalCost = 0.0;
    for (const RsProfitRow& row : rows) {
        if (productId && row.productId != *productId)
            continue;
        revenue += row.revenue;
        theoreticalCost += row.theoreticalCost;
        const std::optional<double> cost = row.recipeCost;
        // Shares of the price need a recipe cost and a price to divide by.
        const bool shares = cost && row.price != 0.0;
        // The incomplete flag wins over any cost present for this cell only; the unit profit and
        // shares still use the cost when there is one.
        const RsCell recipeCost = row.costIncomplete ? RsCell(QStringLiteral("ناقصة"), TextTone::Warning)
                                                     : RsCell(rsMoney(cost));
        // Taken from revenue and the theoretical cost of what was sold, not from the current
        // recipe cost, so it need not equal the unit profit times the quantity sold.
        const double grossProfit = row.revenue - row.theoreticalCost;
        report.rows.push_back({
            RsCell(row.name, TextTone::Normal, true),
            RsCell(rsMoney(row.price)),
            recipeCost,
            RsCell(cost ? rsMoney(row.price - *cost) : kRsNoAmount),
            RsCell(shares ? rsPct((row.price - *cost) / row.price * 100.0) : kRsNoAmount),
            RsCell(shares ? rsPct(*cost / row.price * 100.0) : kRsNoAmount),
            RsCell(QString::number(row.qtySold, 'f', 0)),
            RsCell(rsMoney(row.revenue)),
            RsCell(rsMoney(row.theoreticalCost)),
            RsCell(rsMoney(grossProfit), rsGainTone(grossProfit), true),
        });
    }
    report.footer = {
        QStringLiteral("الربح الإجمالي (Gross Profit) = المبيعات − تكلفة المواد النظرية = ") +
            rsFooterMoney(revenue - theoreticalCost),
        QStringLiteral("طريقة التكلفة: ") + (rsIsFifo(basis) ? QStringLiteral("FIFO") : QStringLiteral("المتوسط المرجّح")) +
            QStringLiteral(" - الفترة ") + rsPeriodText(basis),
    };
    return report;
}

// No filtering here: every usage row becomes a row, and a row marked costMissing shows a warning
// cell in place of its cost.
RsReport rsTheoreticalReport(const std::vector<RsUsageRow>& rows, const RsReportBasis& basis)
{
    RsReport report;
    report.headers = {QStringLiteral("المادة"), QStringLiteral("الكمية النظرية"), QStringLiteral("التكلفة النظرية")};
    for (const RsUsageRow& row : rows) {
        report.rows.push_back({
            RsCell(row.name, TextTone::Normal, true),
            RsCell(rsQuantity(row.baseUnit, row.quantity)),
            row.costMissing ? RsCell(QStringLiteral("ناقصة"), TextTone::Warning) : RsCell(rsMoney(row.cost)),
        });
    }
    report.footer = {QStringLiteral("الاستهلاك النظري = المبيعات × الوصفة (السارية وقت البيع) - الفترة ") +
                     rsPeriodText(basis)};
    return report;
}

// Worked example: theoretical 10 and actual 12 give a quantity difference of 2 in red (more used
// than explained) and a share of 20%. Each branch below adds the same number of cells, so every
// row keeps the nine columns of the headers.
RsReport rsVarianceReport(const std::vector<RsVarianceRow>& rows, const RsReportBasis& basis)
{
    RsReport report;
    report.headers = {QStringLiteral("المادة"),      QStringLiteral("نظري"),        QStringLiteral("فعلي"),
                      QStringLiteral("فرق الكمية"),  QStringLiteral("هدر مسجّل"),   QStringLiteral("تكلفة نظرية"),
                      QStringLiteral("تكلفة فعلية"), QStringLiteral("فرق القيمة"), QStringLiteral("نسبة %")};
    for (const RsVarianceRow& row : rows) {
        const QString& unit = row.baseUnit;
        std::vector<RsCell> cells = {RsCell(row.name, TextTone::Normal, true),
                                     RsCell(rsQuantity(unit, row.theoreticalQty))};
        if (row.actualQty) {
            const double difference = *row.actualQty - row.theoreticalQty;
            cells.emplace_back(rsQuantity(unit, *row.actualQty));
            cells.emplace_back(rsQuantity(unit, difference), rsOveruseTone(difference));
        } else {
            // Without a counted actual quantity the actual cell and the difference cell are filled
            // with a muted note and a dash, keeping the columns aligned.
            cells.emplace_back(QStringLiteral("لا جرد"), TextTone::Muted);
            cells.emplace_back(kRsNoAmount);
        }
        cells.emplace_back(rsQuantity(unit, row.wasteQty));
        cells.emplace_back(rsMoney(row.theoreticalCost));
        cells.emplace_back(rsMoney(row.actualCost));
        // The value difference needs only the actual cost; it is bold whether or not it can be
        // computed.
        if (row.actualCost) {
            const double difference = *row.actualCost - row.theoreticalCost;
            cells.emplace_back(rsMoney(difference), rsOveruseTone(difference), true);
        } else {
            cells.emplace_back(kRsNoAmount, TextTone::Normal, true);
        }
        // A theoretical quantity of 0 would divide by zero, so the share is then a dash, as it is
        // when nothing was counted.
        const bool share = row.actualQty && row.theoreticalQty != 0.0;
        cells.emplace_back(share ? rsPct((*row.actualQty - row.theoreticalQty) / row.theoreticalQty * 100.0)
                                 : kRsNoAmount);
        report.rows.push_back(std::move(cells));
    }
    report.footer = {
        QStringLiteral("الفعلي = رصيد أول المدة + الداخل − الخارج − رصيد الجرد الختامي، للمواد المجرودة ضمن الفترة "
                       "فقط. الانحراف = الفعلي − النظري."),
        QStringLiteral("تكلفة الفعلي بتكلفة الوحدة الحالية (") +
            (rsIsFifo(basis) ? QStringLiteral("FIFO") : QStringLiteral("متوسط مرجّح")) + QStringLiteral(")."),
    };
    return report;
}

// Filters are applied before totalling, so the footer's total covers only the rows shown, and a
// row with no value adds 0.
RsReport rsValuationReport(const std::vector<RsStockRow>& rows, bool lowOnly, const std::optional<QString>& materialId,
                           const RsReportBasis& basis)
{
    RsReport report;
    report.headers = {QStringLiteral("المادة"),      QStringLiteral("المخزون"), QStringLiteral("حد أدنى"),
                      QStringLiteral("إعادة طلب"),   QStringLiteral("تكلفة الوحدة"), QStringLiteral("القيمة"),
                      QStringLiteral("الحالة")};
    double total = 0.0;
    for (const RsStockRow& row : rows) {
        const LocalRsMaterial& material = row.material;
        // Low when the quantity reaches either threshold; for example quantity 5 with minimum 3
        // and reorder level 5 is low, as is any quantity at or below both.
        const bool low = row.quantity <= material.reorderLevel || row.quantity <= material.minimumStock;
        if ((lowOnly && !low) || (materialId && material.id != *materialId))
            continue;
        // The service values the stock by the costing method (by lots under FIFO).
        total += row.value.value_or(0.0);
        const QString& unit = material.baseUnit;
        report.rows.push_back({
            RsCell(material.name, TextTone::Normal, true),
            RsCell(rsQuantity(unit, row.quantity)),
            RsCell(rsQuantity(unit, material.minimumStock)),
            RsCell(rsQuantity(unit, material.reorderLevel)),
            RsCell(row.unitCost ? QString::number(*row.unitCost, 'f', 4) : QStringLiteral("غير معروفة")),
            RsCell(rsMoney(row.value)),
            low ? RsCell(QStringLiteral("ناقص"), TextTone::Warning) : RsCell(QStringLiteral("جيد"), TextTone::Success),
        });
    }
    report.footer = {QStringLiteral("إجمالي قيمة المخزون: ") + rsFooterMoney(total) + QStringLiteral(" (") +
                     (rsIsFifo(basis) ? QStringLiteral("FIFO") : QStringLiteral("متوسط مرجّح")) + QStringLiteral(")")};
    return report;
}

// Rows are shown as given; the number in the footer is not enforced here. Each row's material name
// and unit come from the basis lookup, with the fallback for a material no longer there.
RsReport rsMovementsReport(const std::vector<LocalRsMovement>& rows, const RsReportBasis& basis)
{
    RsReport report;
    report.headers = {QStringLiteral("التاريخ"), QStringLiteral("المادة"),  QStringLiteral("النوع"),
                      QStringLiteral("الكمية"),  QStringLiteral("التكلفة"), QStringLiteral("المرجع"),
                      QStringLiteral("ملاحظات")};
    for (const LocalRsMovement& row : rows) {
        const auto [name, unit] = rsMaterialOf(basis, row.materialId);
        report.rows.push_back({
            RsCell(rsReportMinute(row.movementDate)),
            RsCell(name),
            RsCell(row.movementType),
            RsCell(rsQuantity(unit, row.quantity), rsGainTone(row.quantity)),
            RsCell(rsMoney(row.totalCost)),
            RsCell(rsTextOrDash(row.referenceType)),
            RsCell(rsTextOrDash(row.notes)),
        });
    }
    report.footer = {QStringLiteral("يعرض آخر 300 حركة ضمن الفلاتر - يُستخدم للتحقق من سبب أي انحراف "
                                    "(مبيعات/مشتريات/هدر/تعديل/جرد/تحويل).")};
    return report;
}

RsReport rsPurchasesReport(const std::vector<LocalRsPurchase>& rows)
{
    RsReport report;
    report.headers = {QStringLiteral("التاريخ"), QStringLiteral("الفاتورة"), QStringLiteral("الإجمالي"),
                      QStringLiteral("الحالة")};
    // Only rows whose status is exactly "posted" add to the total; voided rows are still listed,
    // with their own label.
    double posted = 0.0;
    for (const LocalRsPurchase& row : rows) {
        const bool voided = row.status == QStringLiteral("voided");
        if (row.status == QStringLiteral("posted"))
            posted += row.total;
        report.rows.push_back({
            RsCell(rsDate(row.purchaseDate)),
            RsCell(rsTextOrDash(row.invoiceNumber)),
            RsCell(rsMoney(row.total), TextTone::Normal, true),
            RsCell(voided ? QStringLiteral("ملغاة") : QStringLiteral("مرحّلة")),
        });
    }
    report.footer = {QStringLiteral("إجمالي المشتريات المرحّلة: ") + rsFooterMoney(posted)};
    return report;
}

// A row without a cost adds 0 to the total and shows a dash; a known cost is shown in the error
// tone.
RsReport rsWasteReport(const std::vector<LocalRsWasteData>& rows, const RsReportBasis& basis)
{
    RsReport report;
    report.headers = {QStringLiteral("التاريخ"), QStringLiteral("المادة"), QStringLiteral("الكمية"),
                      QStringLiteral("السبب"), QStringLiteral("التكلفة")};
    double total = 0.0;
    for (const LocalRsWasteData& row : rows) {
        const auto [name, unit] = rsMaterialOf(basis, row.materialId);
        total += row.cost.value_or(0.0);
        report.rows.push_back({
            RsCell(rsReportMinute(row.wasteDate)),
            RsCell(name),
            RsCell(rsQuantity(unit, row.quantity)),
            RsCell(rsCodeLabel(rsWasteReasons(), row.reason)),
            row.cost ? RsCell(rsMoney(row.cost), TextTone::Error) : RsCell(kRsNoAmount),
        });
    }
    report.footer = {QStringLiteral("إجمالي تكلفة الهدر التشغيلي: ") + rsFooterMoney(total) +
                     QStringLiteral(" (منفصل عن هدر الوصفة)")};
    return report;
}

// Worked example: rent 100, gas 30 and rent 50 give rows rent 150 and gas 30 with expenses of 180;
// with sales of 1000 and a material cost of 400, the gross profit is 600 and the net operating
// profit 420.
RsReport rsExpensesReport(const std::vector<LocalRsExpense>& expenses, double sales,
                          const std::vector<RsUsageRow>& usage)
{
    RsReport report;
    report.headers = {QStringLiteral("الفئة"), QStringLiteral("المبلغ")};
    // Categories in the order first met, each with the sum of its amounts.
    std::vector<std::pair<QString, double>> categories;
    double expensesTotal = 0.0;
    for (const LocalRsExpense& expense : expenses) {
        expensesTotal += expense.amount;
        // Grouping by linear search keeps the first-met order without sorting; the number of
        // categories is expected to be small.
        auto found = std::find_if(categories.begin(), categories.end(),
                                  [&](const auto& category) { return category.first == expense.category; });
        if (found == categories.end())
            categories.emplace_back(expense.category, expense.amount);
        else
            found->second += expense.amount;
    }
    for (const auto& [category, amount] : categories)
        report.rows.push_back({RsCell(rsCodeLabel(rsExpenseCategories(), category)),
                               RsCell(rsMoney(amount), TextTone::Normal, true)});
    double materialCost = 0.0;
    // Usage rows without a cost count as 0, so a missing cost raises the gross profit rather than
    // blocking it.
    for (const RsUsageRow& row : usage)
        materialCost += row.cost.value_or(0.0);
    const double grossProfit = sales - materialCost;
    report.footer = {
        QStringLiteral("المبيعات: ") + rsFooterMoney(sales) + QStringLiteral("   |   تكلفة المواد النظرية: ") +
            rsFooterMoney(materialCost),
        QStringLiteral("الربح الإجمالي (Gross Profit): ") + rsFooterMoney(grossProfit),
        QStringLiteral("المصروفات التشغيلية: ") + rsFooterMoney(expensesTotal),
        QStringLiteral("صافي الربح التشغيلي (Net Operating Profit): ") + rsFooterMoney(grossProfit - expensesTotal),
    };
    return report;
}

// The details column prefers the new value, then the old one, then a dash; this report has no
// footer.
RsReport rsAuditReport(const std::vector<LocalRsAuditData>& rows)
{
    RsReport report;
    report.headers = {QStringLiteral("الوقت"), QStringLiteral("الإجراء"), QStringLiteral("الكيان"),
                      QStringLiteral("التفاصيل")};
    for (const LocalRsAuditData& row : rows) {
        report.rows.push_back({
            RsCell(rsReportMinute(row.createdAt)),
            RsCell(row.action, TextTone::Normal, true),
            RsCell(row.entityType),
            RsCell(row.newValue ? *row.newValue : row.oldValue ? *row.oldValue : kRsNoText),
        });
    }
    return report;
}

} // namespace norvelle
