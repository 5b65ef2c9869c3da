/*
 * Turns a shift, its totals and its employee into a receipt document for printing. The document
 * holds a title, the shift's id and times, and its sales figures. It then shows the cash the
 * drawer should hold and, once that cash is counted, what it held and the difference. Amounts get
 * the receipt formatting and the base-currency mark; the invoice count is printed bare.
 */
#include "documents/shift_report_document.h"

#include "documents/receipt_formats.h"

namespace norvelle {

namespace {

constexpr ReceiptTextStyle kLine{10, false};
constexpr ReceiptTextStyle kBoldLine{11, true};

// The report's amounts are in the base currency and always carry "ج".
QString amountText(double amount)
{
    return formatReceiptAmount(amount) + QStringLiteral(" ج");
}

// The sign is decided on the printed value, so a difference of a few
// billionths (what float sums leave behind) prints as "+0.00", not "-0.00".
QString differenceText(double difference)
{
    const QString amount = formatReceiptAmount(difference);
    return (amount.startsWith(u'-') ? amount : u'+' + amount) + QStringLiteral(" ج");
}

} // namespace

ReceiptDocument buildShiftReportDocument(const ShiftReportPrintout& printout)
{
    const LocalShift& shift = printout.shift;
    const ShiftReport& report = printout.report;
    ReceiptDocument document;
    document.addCenteredText(QStringLiteral("تقرير الوردية"), receipt_styles::kTitle);
    document.addRule();
    // Only the first 8 characters of the id are shown; a shorter id prints whole.
    document.addInfoLine(QStringLiteral("رقم الوردية"), shift.id.left(8), kLine);
    document.addInfoLine(QStringLiteral("الموظف"), printout.employee.fullName, kLine);
    document.addInfoLine(QStringLiteral("تاريخ الفتح"), formatReceiptDateTime(shift.openedAt), kLine);
    // An open shift has no closing time, so a status line takes its place.
    if (shift.closedAt)
        document.addInfoLine(QStringLiteral("تاريخ الإغلاق"), formatReceiptDateTime(*shift.closedAt), kLine);
    else
        document.addInfoLine(QStringLiteral("حالة الوردية"), QStringLiteral("مفتوحة حالياً"), kLine);
    document.addRule();
    document.addFigureLine(QStringLiteral("الرصيد الافتتاحي"), amountText(report.openingBalance), kLine);
    document.addFigureLine(QStringLiteral("مبيعات نقدية"), amountText(report.cashSales), kLine);
    document.addFigureLine(QStringLiteral("مبيعات شبكة/بنك"), amountText(report.bankSales), kLine);
    document.addFigureLine(QStringLiteral("إجمالي الخصومات"), amountText(report.totalDiscounts), kLine);
    document.addFigureLine(QStringLiteral("عدد الفواتير"), QString::number(report.invoiceCount), kLine);
    document.addRule();

    // Only the opening balance and cash sales are added: with 100 opening and 250 in cash sales,
    // 350 is expected whatever the bank sales or discounts.
    const double expectedCash = report.openingBalance + report.cashSales;
    document.addFigureLine(QStringLiteral("الرصيد النقدي المتوقع"), amountText(expectedCash), kBoldLine);
    // Without a counted closing balance there is nothing to compare, so neither line prints; a
    // closing of 340 against 350 expected prints the difference -10 with its own minus sign.
    if (shift.closingBalance) {
        document.addFigureLine(QStringLiteral("الرصيد النقدي الفعلي"), amountText(*shift.closingBalance), kBoldLine);
        document.addFigureLine(QStringLiteral("الفارق العجز/الزيادة"),
                               differenceText(*shift.closingBalance - expectedCash), kBoldLine);
    }
    return document;
}

} // namespace norvelle
