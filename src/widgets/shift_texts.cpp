/*
 * Builds a shift's amounts and its opened and closed messages in one place. Each amount is
 * formatted as receipts format it, followed by the currency sign, so the dialogs and the messages
 * agree.
 */
#include "widgets/shift_texts.h"

#include "documents/receipt_formats.h"

namespace norvelle {

QString shiftAmount(double amount)
{
    return formatReceiptAmount(amount) + QStringLiteral(" ج");
}

QString shiftOpenedText(double openingBalance)
{
    return QStringLiteral("تم فتح الوردية، الرصيد الافتتاحي: ") + shiftAmount(openingBalance);
}

QString shiftClosedText(double closingBalance)
{
    return QStringLiteral("تم قفل الوردية، الرصيد الفعلي عند القفل: ") + shiftAmount(closingBalance);
}

} // namespace norvelle
