/*
 * Turns an invoice printout into a receipt document, top to bottom. It adds the logo or company
 * name, fixed Arabic heading lines, then the invoice number and the local date. After those come
 * one item-table row per printed line, in the given order, and a framed total with its currency
 * symbol. The builder only appends blocks; measuring and drawing happen later, when the document
 * is rendered to PDF.
 */
#include "documents/invoice_document.h"

#include "documents/receipt_formats.h"

#include <QImage>

namespace norvelle {

namespace {

// A missing or empty logo gives a null image without calling the decoder, and bytes that fail to
// decode also give a null image, which the caller tests.
QImage decodedLogo(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    return QImage::fromData(*bytes);
}

} // namespace

ReceiptDocument buildInvoiceDocument(const InvoicePrintout& invoice)
{
    using namespace receipt_styles;
    const LocalSaleEvent& event = invoice.event;
    ReceiptDocument document;

    // A logo that does not decode is no reason to lose the invoice: the
    // company name stands in for it.
    if (const QImage logo = decodedLogo(invoice.logo); !logo.isNull())
        document.addLogo(logo);
    else
        document.addCenteredText(invoice.companyName, kTitle);
    document.addSpace(2);
    document.addCenteredText(QStringLiteral("فاتورة مبيعات"), kMeta);
    document.addCenteredText(QStringLiteral("هاتف: 123456789"), kMeta);
    document.addRule();
    document.addInfoLine(QStringLiteral("رقم الفاتورة"), event.invoiceNumber, kMeta);
    document.addInfoLine(QStringLiteral("التاريخ"), formatReceiptDateTime(event.createdAt), kMeta);
    document.addRule();

    std::vector<receipt::ItemRow> rows;
    rows.reserve(invoice.items.size());
    // A line whose product is not in products is printed under the unknown-product name instead of
    // failing the invoice.
    for (const LocalSaleItem& item : invoice.items)
        rows.push_back({itemName(invoice.products, item.productId), formatReceiptQuantity(item.quantity),
                        formatReceiptAmount(item.unitPrice), formatReceiptAmount(item.lineTotal)});
    document.addItemTable(std::move(rows));
    document.addSpace(8);
    // The total comes from the event, not from the printed lines, so a category invoice shows the
    // whole sale's total, e.g. "125.00 ج" for 125 SDG.
    document.addTotalBox(QStringLiteral("الإجمالي النهائي"), formatReceiptAmount(event.totalAmount) + u' ' +
                                                                 receiptCurrencySymbol(event.currencyCode));
    return document;
}

} // namespace norvelle
