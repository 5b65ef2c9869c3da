#pragma once

#include "platform/printing/printer_backend.h"

namespace norvelle {

// The printing service of Linux: printers listed through the toolkit, jobs
// sent to a named CUPS queue. The server is the one libcups finds from the
// environment (CUPS_SERVER, client.conf), looked up again for every request.
class CupsPrinterBackend final : public PrinterBackend {
public:
    std::vector<SystemPrinter> listPrinters() override;

    // The job is submitted on a worker thread, so a slow or distant server
    // never blocks the event loop.
    QCoro::Task<bool> printPdf(QString printerName, QString jobName, QByteArray pdf) override;
};

} // namespace norvelle
