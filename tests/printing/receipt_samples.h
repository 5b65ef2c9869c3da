/*
 * Builds small in-memory rows and printouts for the printing tests. Helpers fill a product, a sale
 * line, a table-order line or an employee with fixed ids, and the sample builders combine them
 * into an invoice, a table ticket and a shift report. In the invoice and the ticket, the second
 * line's product id "p-gone" is left out of the products map, so a document must handle a line
 * whose product cannot be found. imageBytes encodes a filled image into the bytes of a given
 * format.
 */
#pragma once

// Small rows for the printing tests.

#include "database/tables.h"
#include "documents/invoice_document.h"
#include "documents/shift_report_document.h"
#include "documents/table_ticket_document.h"

#include <QBuffer>
#include <QImage>

namespace norvelle::testing {

inline LocalProduct product(QString id, QString name)
{
    // Only id and name are set; every other field keeps LocalProduct's defaults.
    LocalProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    return p;
}

inline LocalSaleItem saleItem(QString productId, double quantity, double unitPrice, double lineTotal)
{
    // The braces fill LocalSaleItem's members in declaration order, so the arguments must stay in
    // that order. The item id is "item-" plus the product id, and every item belongs to "event-1".
    // lineTotal is stored as given, not computed from quantity × unitPrice.
    return {QStringLiteral("item-") + productId, QStringLiteral("event-1"), std::move(productId), quantity, unitPrice,
            lineTotal};
}

inline LocalTableOrderItem orderLine(QString productId, double quantity, double unitPrice)
{
    LocalTableOrderItem line;
    // The line id is derived from the product id, so two lines of one product would share an id.
    line.id = QStringLiteral("line-") + productId;
    line.sessionId = QStringLiteral("session-1");
    line.productId = std::move(productId);
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.status = QStringLiteral("active");
    return line;
}

inline LocalEmployee employee(QString fullName)
{
    LocalEmployee e;
    e.id = QStringLiteral("employee-1");
    e.fullName = std::move(fullName);
    return e;
}

// A sale of 100.00 SDG on 7 March 2024 at 09:05 with two lines, the second
// of a product that is no longer known.
inline InvoicePrintout sampleInvoice()
{
    InvoicePrintout invoice;
    invoice.event.invoiceNumber = QStringLiteral("POS-CASH-17");
    invoice.event.createdAt = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30));
    invoice.event.totalAmount = 100.0;
    invoice.event.currencyCode = QStringLiteral("SDG");
    // First line: 2 × 7.5 = 15, passed as 15. Second line: 1 × 5 = 5, for the product missing from
    // the map below.
    invoice.items = {saleItem(QStringLiteral("p-tea"), 2, 7.5, 15), saleItem(QStringLiteral("p-gone"), 1.0, 5, 5)};
    invoice.products.insert(QStringLiteral("p-tea"), product(QStringLiteral("p-tea"), QStringLiteral("شاي بالنعناع")));
    invoice.companyName = QStringLiteral("مطعم النيل");
    return invoice;
}

inline TableTicketPrintout sampleTicket()
{
    TableTicketPrintout ticket;
    ticket.table.number = QStringLiteral("12");
    ticket.session.openedAt = QDateTime(QDate(2024, 3, 7), QTime(20, 0));
    ticket.lines = {orderLine(QStringLiteral("p-tea"), 2, 7.5), orderLine(QStringLiteral("p-gone"), 1, 0.335)};
    ticket.products.insert(QStringLiteral("p-tea"), product(QStringLiteral("p-tea"), QStringLiteral("شاي بالنعناع")));
    ticket.waiter = employee(QStringLiteral("سامي عثمان"));
    ticket.companyName = QStringLiteral("مطعم النيل");
    return ticket;
}

inline ShiftReportPrintout sampleShiftReport(std::optional<double> closingBalance)
{
    ShiftReportPrintout printout;
    printout.shift.id = QStringLiteral("5f1c2a9e-0b7d-4c1a-9e2f-3a4b5c6d7e8f");
    printout.shift.openedAt = QDateTime(QDate(2024, 3, 7), QTime(8, 0));
    // closedAt is set only when a closing balance is given, so passing std::nullopt yields a shift
    // that is still open.
    if (closingBalance)
        printout.shift.closedAt = QDateTime(QDate(2024, 3, 7), QTime(23, 30));
    printout.shift.closingBalance = closingBalance;
    printout.report.openingBalance = 50;
    printout.report.cashSales = 250.25;
    printout.report.bankSales = 120;
    printout.report.totalDiscounts = 3.5;
    printout.report.invoiceCount = 9;
    printout.employee = employee(QStringLiteral("منى أحمد"));
    return printout;
}

// A small image file in the given format.
inline QByteArray imageBytes(QSize size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    // A single solid colour, so the encoded size depends mainly on the image size and format.
    image.fill(Qt::darkBlue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // If save fails, for example for a format with no writer, nothing is written and the returned
    // bytes are empty.
    image.save(&buffer, format);
    return buffer.data();
}

} // namespace norvelle::testing
