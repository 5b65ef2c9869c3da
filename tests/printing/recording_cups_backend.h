#pragma once

#include "platform/printing/cups_printer_backend.h"
#include "printing/printing_fakes.h"

#include <vector>

namespace norvelle::testing {

// Hands every job on to the real CUPS backend and keeps what it sent.
class RecordingCupsBackend final : public PrinterBackend {
public:
    std::vector<SentJob> jobs;

    std::vector<SystemPrinter> listPrinters() override { return m_real.listPrinters(); }
    QCoro::Task<bool> printPdf(QString printerName, QString jobName, QByteArray pdf) override
    {
        jobs.push_back({printerName, jobName, pdf});
        co_return co_await m_real.printPdf(printerName, jobName, pdf);
    }

private:
    CupsPrinterBackend m_real;
};

} // namespace norvelle::testing
