#pragma once

#include "documents/shift_report_document.h"
#include "ui/snack_bar_host.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace norvelle {

class PrinterService;

// What the cashier is told of a shift report's print.
struct ShiftReportPrintOutcome {
    QString text;
    SnackBarHost::Kind kind;
};

// A print that could not be made for the error: said with its reason.
ShiftReportPrintOutcome shiftReportPrintRaised(const std::exception& error);

// Prints the report on the default printer and says how it went: the
// success text given only when the job was taken. A job refused and a print
// dialog cancelled look alike to the printer service: both are told as not
// printed. A print that raises says why.
QCoro::Task<ShiftReportPrintOutcome> printShiftReportTold(std::shared_ptr<PrinterService> printer,
                                                          ShiftReportPrintout report, QString sentText);

} // namespace norvelle
