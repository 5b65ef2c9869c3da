#pragma once

#include "database/tables.h"
#include "documents/item_names.h"
#include "documents/receipt_document.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// What an invoice is printed from. A category invoice gives only that
// category's items; its header and final total are still the whole sale's.
struct InvoicePrintout {
    LocalSaleEvent event;
    std::vector<LocalSaleItem> items; // the lines to print, in this order
    ProductsById products;
    QString companyName;
    // Printed instead of the company name when it decodes as an image.
    std::optional<QByteArray> logo;
};

ReceiptDocument buildInvoiceDocument(const InvoicePrintout& invoice);

} // namespace norvelle
