/*
 * Builds the provisional table statement. It shows the company name, a notice that it is not
 * final, and the table, waiter and times. One row follows per given line, then the running total.
 * Rows keep the order of ticket.lines, and each name is looked up from its product id in
 * ticket.products.
 */
#include "documents/table_ticket_document.h"

#include "documents/receipt_formats.h"

namespace norvelle {

ReceiptDocument buildTableTicketDocument(const TableTicketPrintout& ticket, const QDateTime& printedAt)
{
    using namespace receipt_styles;
    ReceiptDocument document;
    document.addCenteredText(ticket.companyName, kTitle);
    document.addSpace(2);
    document.addCenteredText(QStringLiteral("كشف حساب مؤقت - غير نهائي"), {10, true});
    document.addRule();
    document.addInfoLine(QStringLiteral("الطاولة"), ticket.table.number, kMeta);
    document.addInfoLine(QStringLiteral("الويتر"), ticket.waiter.fullName, kMeta);
    document.addInfoLine(QStringLiteral("وقت الفتح"), formatReceiptDateTime(ticket.session.openedAt), kMeta);
    document.addInfoLine(QStringLiteral("وقت الطباعة"), formatReceiptDateTime(printedAt), kMeta);
    document.addRule();

    // Line amounts are printed and summed unrounded; only the printed text is
    // rounded.
    std::vector<receipt::ItemRow> rows;
    rows.reserve(ticket.lines.size());
    double total = 0.0;
    for (const LocalTableOrderItem& line : ticket.lines) {
        // Each amount is quantity times unit price: 3 at 2.5 gives 7.5, added to the total before
        // any formatting.
        const double amount = line.quantity * line.unitPrice;
        total += amount;
        rows.push_back({itemName(ticket.products, line.productId), formatReceiptQuantity(line.quantity),
                        formatReceiptAmount(line.unitPrice), formatReceiptAmount(amount)});
    }
    document.addItemTable(std::move(rows));
    document.addSpace(8);
    document.addTotalBox(QStringLiteral("الإجمالي حتى الآن"), formatReceiptAmount(total));
    document.addSpace(4);
    document.addCenteredText(QStringLiteral("هذا الكشف غير نهائي ولا يُعتبر فاتورة"), {8, false});
    return document;
}

} // namespace norvelle
