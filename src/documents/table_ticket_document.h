#pragma once

#include "database/tables.h"
#include "documents/item_names.h"
#include "documents/receipt_document.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace norvelle {

// What a provisional table statement is printed from: the lines given are
// printed whatever their status, and its total is theirs alone.
struct TableTicketPrintout {
    LocalTable table;
    LocalTableSession session;
    std::vector<LocalTableOrderItem> lines; // in this order
    ProductsById products;
    LocalEmployee waiter;
    QString companyName;
};

// printedAt: the moment the statement is made, printed on it.
ReceiptDocument buildTableTicketDocument(const TableTicketPrintout& ticket, const QDateTime& printedAt);

} // namespace norvelle
