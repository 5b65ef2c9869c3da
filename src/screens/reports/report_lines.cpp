/*
 * Builds the summary lines of one shift from its report in a fixed order, with amounts in the
 * currency book's base symbol except for the lines of other currencies.
 */
#include "screens/reports/report_lines.h"

#include "screens/reports/report_texts.h"
#include "services/pos/currency_book.h"

#include <algorithm>

namespace norvelle {

std::vector<ReportLine> shiftSummaryLines(const ShiftReport& report, const LocalShift& shift, const CurrencyBook& book)
{
    using Tone = ReportLine::Tone;
    const QString base = book.base().symbol;
    std::vector<ReportLine> lines{
        {QStringLiteral("الرصيد الافتتاحي:"), ReportTexts::amount(report.openingBalance, base)},
        {QStringLiteral("مبيعات نقدية:"), ReportTexts::amount(report.cashSales, base), Tone::Success},
        {QStringLiteral("مبيعات بنكية:"), ReportTexts::amount(report.bankSales, base), Tone::Info},
    };
    const auto& currencies = report.salesByCurrency;
    // Per-currency lines appear only when some sale was in a currency other than the base; then
    // every currency is listed, the base included, each with its own symbol.
    const bool foreign = std::any_of(currencies.begin(), currencies.end(),
                                     [&](const auto& entry) { return entry.first != book.base().code; });
    if (foreign) {
        for (const auto& [code, total] : currencies)
            lines.push_back({QStringLiteral("مبيعات بعملة ") + code + QLatin1Char(':'),
                             ReportTexts::amount(total, book.symbolOf(code))});
    }
    lines.push_back({QStringLiteral("الخصومات الممنوحة:"), ReportTexts::deduction(report.totalDiscounts, base),
                     Tone::Error});
    lines.push_back({QStringLiteral("عدد الفواتير:"), ReportTexts::invoices(report.invoiceCount)});
    // The expected cash is the opening balance plus cash sales, e.g. 100 + 250 = 350, with bank
    // sales left out; the line is bold with a divider above it.
    lines.push_back({QStringLiteral("الرصيد النقدي المتوقع:"),
                     ReportTexts::amount(report.openingBalance + report.cashSales, base), Tone::Plain, true, true});
    // The counted closing balance shows only for a shift that has one.
    if (shift.closingBalance)
        lines.push_back({QStringLiteral("الرصيد الفعلي عند القفل:"), ReportTexts::amount(*shift.closingBalance, base),
                         Tone::Plain, true});
    return lines;
}

} // namespace norvelle
