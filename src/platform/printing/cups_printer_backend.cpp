#include "platform/printing/cups_printer_backend.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cups/cups.h>

#include <memory>

namespace norvelle {

namespace {

struct JobOutcome {
    int jobId = 0;
    QString error; // empty when the server took the job
};

// libcups keeps the server name per thread once read; forgetting it makes the
// next request follow the current environment and configuration.
void followConfiguredServer()
{
    cupsSetServer(nullptr);
}

// Runs on a worker thread: libcups state is per thread, and the connection is
// opened and closed here.
JobOutcome submitJob(const QString& printerName, const QString& jobName, const QByteArray& pdf)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/norvelle-receipt-XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return {0, QStringLiteral("cannot write the document to a temporary file: %1").arg(file.errorString())};

    followConfiguredServer();
    const char* server = cupsServer();
    std::unique_ptr<http_t, decltype(&httpClose)> http(
        httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr), &httpClose);
    if (!http)
        return {0, QStringLiteral("cannot connect to the printing service at %1").arg(QString::fromUtf8(server))};

    cups_option_t* options = nullptr;
    const int optionCount = cupsAddOption("document-format", "application/pdf", 0, &options);
    const int jobId = cupsPrintFile2(http.get(), printerName.toUtf8().constData(),
                                     QFile::encodeName(file.fileName()).constData(),
                                     jobName.toUtf8().constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (jobId > 0)
        return {jobId, {}};
    return {0, QString::fromUtf8(cupsLastErrorString())};
}

} // namespace

std::vector<SystemPrinter> CupsPrinterBackend::listPrinters()
{
    followConfiguredServer();
    std::vector<SystemPrinter> printers;
    const QList<QPrinterInfo> available = QPrinterInfo::availablePrinters();
    printers.reserve(available.size());
    for (const QPrinterInfo& info : available)
        printers.push_back({info.printerName(), info.isDefault()});
    return printers;
}

QCoro::Task<bool> CupsPrinterBackend::printPdf(QString printerName, QString jobName, QByteArray pdf)
{
    QFuture<JobOutcome> submitted = QtConcurrent::run(submitJob, printerName, jobName, pdf);
    const JobOutcome outcome = co_await submitted;
    if (!outcome.error.isEmpty())
        throw PrintingError(outcome.error.toStdString());
    co_return outcome.jobId > 0;
}

} // namespace norvelle
