/*
 * Turns invoices, table tickets and shift reports into receipt PDFs and hands each to a system
 * printer, or to the print dialog when no printer is listed. Each public print loads the two font
 * families through ensureFonts, which caches them in m_regularFamily and m_boldFamily for later
 * prints, then builds its document and passes it to printDocument. printDocument lists the
 * printers again, picks one with choosePrinter, renders the PDF and sends it. Font loading runs
 * before printDocument's try block, so a font error reaches the caller, while every later failure
 * is logged and gives false.
 */
#include "services/pos/printer_service.h"

#include "documents/receipt_renderer.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace norvelle {

namespace {

// Rethrows the stored exception only to read its message; anything not derived from std::exception
// is reported as "unknown error".
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

std::optional<SystemPrinter> choosePrinter(const std::vector<SystemPrinter>& printers,
                                           const std::optional<QString>& printerName)
{
    // Starting at the end lets the same fallbacks run whether no name was given or the name is not
    // listed. For example, with [A, B (default)] and name "C", the name search fails and B is
    // chosen.
    auto found = printers.cend();
    if (printerName && !printerName->isEmpty())
        found = std::find_if(printers.cbegin(), printers.cend(),
                             [&](const SystemPrinter& printer) { return printer.name == *printerName; });
    if (found == printers.cend())
        found = std::find_if(printers.cbegin(), printers.cend(),
                             [](const SystemPrinter& printer) { return printer.isDefault; });
    // On an empty list cbegin equals cend, so this fallback still leaves found at the end and the
    // next check returns none.
    if (found == printers.cend())
        found = printers.cbegin();
    if (found == printers.cend())
        return std::nullopt;
    return *found;
}

PrinterService::PrinterService(std::shared_ptr<PrinterBackend> backend, std::shared_ptr<PrintDialog> dialog,
                               std::shared_ptr<const Clock> clock, ReceiptFontFiles fontFiles, QObject* parent)
    : QObject(parent),
      m_backend(std::move(backend)),
      m_dialog(std::move(dialog)),
      m_clock(std::move(clock)),
      m_fontFiles(std::move(fontFiles))
{
}

QCoro::Task<std::vector<SystemPrinter>> PrinterService::listSystemPrinters()
{
    const auto self = shared_from_this();
    try {
        // A missing backend goes through the same catch as a failing one: it is logged and an
        // empty list is returned, so printDocument falls back to the dialog.
        if (!m_backend)
            throw PrintingError("no printing service was given");
        co_return m_backend->listPrinters();
    } catch (...) {
        qWarning().noquote() << "List printers error: " + describe(std::current_exception());
    }
    co_return std::vector<SystemPrinter>{};
}

QCoro::Task<bool> PrinterService::printInvoice(InvoicePrintout invoice, std::optional<QString> printerName)
{
    const auto self = shared_from_this();
    // Fonts are loaded here, outside printDocument's try block, so a font error escapes to the
    // caller instead of turning into false.
    ReceiptFonts fonts = ensureFonts();
    co_return co_await printDocument(buildInvoiceDocument(invoice), std::move(fonts), std::move(printerName));
}

QCoro::Task<bool> PrinterService::printTableOrderTicket(TableTicketPrintout ticket, std::optional<QString> printerName)
{
    const auto self = shared_from_this();
    ReceiptFonts fonts = ensureFonts();
    // The ticket is stamped with the clock's time at the moment the print is asked for.
    co_return co_await printDocument(buildTableTicketDocument(ticket, m_clock->now()), std::move(fonts),
                                     std::move(printerName));
}

QCoro::Task<bool> PrinterService::printShiftReport(ShiftReportPrintout report)
{
    const auto self = shared_from_this();
    ReceiptFonts fonts = ensureFonts();
    // No printer name, so choosePrinter takes the system default, else the first printer, else the
    // dialog.
    co_return co_await printDocument(buildShiftReportDocument(report), std::move(fonts), std::nullopt);
}

ReceiptFonts PrinterService::ensureFonts()
{
    // Each family is loaded at most once per service. If loading throws, the member stays empty
    // and the next print tries again. If the regular family loaded and the bold one failed, only
    // the bold one is retried.
    if (!m_regularFamily)
        m_regularFamily = loadReceiptFont(m_fontFiles.regular);
    if (!m_boldFamily)
        m_boldFamily = loadReceiptFont(m_fontFiles.bold);
    return {*m_regularFamily, *m_boldFamily};
}

QCoro::Task<bool> PrinterService::printDocument(ReceiptDocument document, ReceiptFonts fonts,
                                                std::optional<QString> printerName)
{
    const auto self = shared_from_this();
    try {
        // The job name carries the clock's milliseconds since the epoch.
        const QString jobName = QStringLiteral("Norvelle-receipt-") + QString::number(m_clock->now().toMSecsSinceEpoch());
        // Listed anew for every print, so a printer added to the system is
        // found without a restart.
        const std::vector<SystemPrinter> printers = co_await listSystemPrinters();
        const std::optional<SystemPrinter> printer = choosePrinter(printers, printerName);
        const QByteArray pdf = renderReceiptPdf(document, fonts);
        // When the backend listed no printer, choosePrinter gives none and the job goes through
        // the dialog.
        if (printer)
            co_return co_await m_backend->printPdf(printer->name, jobName, pdf);
        co_return co_await m_dialog->print(jobName, pdf);
    } catch (...) {
        // Catches rendering errors as well as backend and dialog errors, so none of them reach the
        // caller.
        qWarning().noquote() << "Printing error: " + describe(std::current_exception());
    }
    co_return false;
}

} // namespace norvelle
