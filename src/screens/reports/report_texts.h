#pragma once

#include "database/tables.h"
#include "services/reports/report_service.h"

#include <QString>

namespace norvelle {

class CurrencyBook;

// The texts the reports show for amounts, sales, shifts and quantities.
namespace ReportTexts {

// Two decimals, a point, no grouping, a blank and the symbol: "-12.50 ج",
// its sign kept in front (keepSignInFront).
QString amount(double value, const QString& symbol);
// An amount taken off, its minus in front even when nothing was: "-0.00 ج".
QString deduction(double value, const QString& symbol);
// The sale's own amount and symbol, and, for a sale in another currency
// than the base, its base equivalent: "25.00 د (≈ 175000.00 ج)".
QString saleAmount(const ListedSale& sale, const CurrencyBook& book);
// "نقدي" for cash, "بنكي" for every other method.
QString payment(const QString& method);
// "وردية 1a2b (2025-03-01 08:00) - مفتوحة", the id and the date each
// isolated left to right.
QString shiftChoice(const LocalShift& shift);
// A quantity rounded to a whole number, halves up, with " قطعة".
QString pieces(double quantity);
// "12 فاتورة".
QString invoices(qint64 count);

} // namespace ReportTexts

} // namespace norvelle
