/*
 * Turns a shift report's print into what the cashier is told: the caller's success text, a
 * not-printed message, or an error with the exception's reason. printShiftReportTold awaits the
 * printer service and maps its answer. shiftReportPrintRaised builds the error outcome that it and
 * its callers share.
 */
#include "widgets/shift_report_print.h"

#include "services/pos/printer_service.h"

namespace norvelle {

ShiftReportPrintOutcome shiftReportPrintRaised(const std::exception& error)
{
    return {QStringLiteral("تعذّرت الطباعة: ") + QString::fromUtf8(error.what()), SnackBarHost::Kind::Error};
}

QCoro::Task<ShiftReportPrintOutcome> printShiftReportTold(std::shared_ptr<PrinterService> printer,
                                                          ShiftReportPrintout report, QString sentText)
{
    bool printed = false;
    try {
        // Made before the wait: g++ 12 would destroy a temporary argument of
        // the awaited call twice.
        QCoro::Task<bool> printing = printer->printShiftReport(std::move(report));
        printed = co_await std::move(printing);
    } catch (const std::exception& e) {
        co_return shiftReportPrintRaised(e);
    }
    // A false answer falls through to the not-printed error.
    if (printed)
        co_return ShiftReportPrintOutcome{std::move(sentText), SnackBarHost::Kind::Success};
    co_return ShiftReportPrintOutcome{QStringLiteral("لم تتم طباعة تقرير الوردية"), SnackBarHost::Kind::Error};
}

} // namespace norvelle
