#pragma once

#include "documents/invoice_document.h"
#include "documents/receipt_document.h"
#include "documents/receipt_fonts.h"
#include "documents/shift_report_document.h"
#include "documents/table_ticket_document.h"
#include "platform/clock.h"
#include "platform/printing/print_dialog.h"
#include "platform/printing/printer_backend.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

// The printer a job goes to: the one named exactly (case counts), else the
// system's default, else the first listed; none when the list is empty. An
// empty name counts as no name.
std::optional<SystemPrinter> choosePrinter(const std::vector<SystemPrinter>& printers,
                                           const std::optional<QString>& printerName);

// The one place where the system prints. Each print builds its document as a
// one-page PDF on the 80 mm receipt roll and sends it to the chosen printer,
// or through the print dialog when the system lists no printer. Nothing is
// reported to the user: a print gives true when the job was taken, and false
// (with "Printing error: …" in the log) when it failed. Shared: a print keeps
// the service alive until it is done.
class PrinterService : public QObject, public std::enable_shared_from_this<PrinterService> {
    Q_OBJECT
public:
    PrinterService(std::shared_ptr<PrinterBackend> backend, std::shared_ptr<PrintDialog> dialog,
                   std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                   ReceiptFontFiles fontFiles = {}, QObject* parent = nullptr);

    // The system's printers in its order; empty (and "List printers error: …"
    // in the log) when they cannot be listed.
    QCoro::Task<std::vector<SystemPrinter>> listSystemPrinters();

    // The print operations throw ReceiptFontError when a font of the documents
    // cannot be loaded; nothing is printed then, and the next print tries again.
    QCoro::Task<bool> printInvoice(InvoicePrintout invoice, std::optional<QString> printerName = std::nullopt);
    QCoro::Task<bool> printTableOrderTicket(TableTicketPrintout ticket,
                                            std::optional<QString> printerName = std::nullopt);
    // Always on the default choice: the system's default printer, else the
    // first one, else the dialog.
    QCoro::Task<bool> printShiftReport(ShiftReportPrintout report);

private:
    ReceiptFonts ensureFonts();
    QCoro::Task<bool> printDocument(ReceiptDocument document, ReceiptFonts fonts, std::optional<QString> printerName);

    std::shared_ptr<PrinterBackend> m_backend;
    std::shared_ptr<PrintDialog> m_dialog;
    std::shared_ptr<const Clock> m_clock;
    ReceiptFontFiles m_fontFiles;
    std::optional<QString> m_regularFamily;
    std::optional<QString> m_boldFamily;
};

} // namespace norvelle
