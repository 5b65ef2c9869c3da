#pragma once

#include "database/tables.h"
#include "documents/receipt_document.h"
#include "models/shift_report.h"

namespace norvelle {

// What a shift report is printed from: the shift row (its counted cash, when
// closed), its totals and the employee named on it.
struct ShiftReportPrintout {
    LocalShift shift;
    ShiftReport report;
    LocalEmployee employee;
};

ReceiptDocument buildShiftReportDocument(const ShiftReportPrintout& printout);

} // namespace norvelle
