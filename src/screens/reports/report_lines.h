#pragma once

#include "database/tables.h"
#include "models/shift_report.h"

#include <QString>

#include <vector>

namespace norvelle {

class CurrencyBook;

// One line of figures: a label at one end, its value at the other.
struct ReportLine {
    enum class Tone { Plain, Success, Info, Error };
    QString label;
    QString value;
    Tone tone = Tone::Plain;
    bool bold = false;
    bool dividerBefore = false;

    bool operator==(const ReportLine&) const = default;
};

// The summary of a shift: its balances, sales, discounts and invoices, and a
// line per sale currency when any of them is not the base currency.
std::vector<ReportLine> shiftSummaryLines(const ShiftReport& report, const LocalShift& shift, const CurrencyBook& book);

} // namespace norvelle
