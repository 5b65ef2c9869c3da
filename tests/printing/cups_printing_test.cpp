// Printing through a real CUPS daemon: the private one that
// scripts/test-services/cups.service.sh starts (printing/private_cups.h).

#include "platform/printing/cups_printer_backend.h"
#include "platform/printing/system_print_dialog.h"
#include "printing/printing_fakes.h"
#include "printing/private_cups.h"
#include "printing/recording_cups_backend.h"
#include "printing/receipt_samples.h"
#include "services/pos/printer_service.h"
#include "support/async.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cups/cups.h>

#include <gtest/gtest.h>

namespace norvelle {
namespace {

using namespace testing;

// Points libcups at another server for the life of the object.
class ServerOverride {
public:
    // The old CUPS_SERVER value is saved before it is replaced, and the destructor puts it back. A
    // variable that was unset reads as an empty array, so after the restore it is set but empty.
    explicit ServerOverride(const QByteArray& server) : m_previous(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server);
    }
    ~ServerOverride() { qputenv("CUPS_SERVER", m_previous); }

private:
    QByteArray m_previous;
};

class CupsPrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the private daemon; without it the test is skipped rather than failed.
        if (!m_cups.running())
            GTEST_SKIP() << "no private CUPS daemon: run the tests through scripts/test-services/with-services";
    }

    // An invoice no other test prints: parallel tests share the queues.
    static InvoicePrintout uniqueInvoice()
    {
        InvoicePrintout invoice = sampleInvoice();
        // Eight hex digits from a random UUID make the invoice number unique, so jobKnownByName
        // can pick out this test's job on a queue that other tests share.
        invoice.event.invoiceNumber = QStringLiteral("POS-TEST-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        return invoice;
    }

    PrivateCups m_cups;
    std::shared_ptr<RecordingCupsBackend> m_backend = std::make_shared<RecordingCupsBackend>();
    std::shared_ptr<FakePrintDialog> m_dialog = std::make_shared<FakePrintDialog>();
    // The fake dialog lets a test see whether the service fell back to it. m_backend's jobs list
    // holds what the service sent to CUPS.
    std::shared_ptr<PrinterService> m_sharedService = std::make_shared<PrinterService>(m_backend, m_dialog);
    PrinterService& m_service = *m_sharedService;
};

TEST_F(CupsPrintingTest, ListsTheQueuesWithTheDefaultMarked)
{
    const std::vector<SystemPrinter> printers = await(m_service.listSystemPrinters());
    const auto has = [&](const SystemPrinter& wanted) {
        return std::find(printers.begin(), printers.end(), wanted) != printers.end();
    };
    // Each queue is looked up by its name and its default flag together, so a queue listed with
    // the wrong flag does not count.
    EXPECT_TRUE(has({m_cups.defaultQueue, true}));
    EXPECT_TRUE(has({m_cups.secondQueue, false}));
}

TEST_F(CupsPrintingTest, JobArrivesByteForByteAtTheNamedQueue)
{
    ASSERT_TRUE(await(m_service.printInvoice(uniqueInvoice(), m_cups.secondQueue)));
    ASSERT_EQ(m_backend->jobs.size(), 1u);
    const SentJob& job = m_backend->jobs.front();
    EXPECT_EQ(job.printerName, m_cups.secondQueue);
    EXPECT_TRUE(m_cups.arrived(m_cups.secondQueue, job.pdf));
    EXPECT_TRUE(m_cups.jobKnownByName(m_cups.secondQueue, job.jobName)) << job.jobName.toStdString();
}

TEST_F(CupsPrintingTest, NameThatIsNotAQueueFallsBackToTheDefaultQueue)
{
    // The upper-cased name is not a listed queue name, so the job is expected at the default queue
    // and not at the second queue.
    ASSERT_TRUE(await(m_service.printInvoice(uniqueInvoice(), m_cups.secondQueue.toUpper())));
    ASSERT_EQ(m_backend->jobs.size(), 1u);
    EXPECT_EQ(m_backend->jobs.front().printerName, m_cups.defaultQueue);
    EXPECT_TRUE(m_cups.arrived(m_cups.defaultQueue, m_backend->jobs.front().pdf));
}

TEST_F(CupsPrintingTest, WithoutAnyQueueTheDialogIsAsked)
{
    const QTemporaryDir nowhere;
    // No daemon listens on a socket in this empty temporary directory, so listing comes back empty
    // and the print goes to the dialog instead of the backend.
    const ServerOverride server(QFile::encodeName(nowhere.filePath(QStringLiteral("no-daemon.sock"))));
    EXPECT_TRUE(await(m_service.listSystemPrinters()).empty());
    EXPECT_TRUE(await(m_service.printShiftReport(sampleShiftReport(std::nullopt))));
    EXPECT_TRUE(m_backend->jobs.empty());
    ASSERT_EQ(m_dialog->jobs.size(), 1u);
    // The dialog receives the rendered PDF itself, not a name or a path.
    EXPECT_TRUE(m_dialog->jobs.front().pdf.startsWith("%PDF-"));
}

TEST_F(CupsPrintingTest, AQueueThatIsNotThereIsRefusedWithAReason)
{
    CupsPrinterBackend backend;
    // The real backend is called directly, with no service to fall back to the default queue, so
    // an unknown queue must throw PrintingError.
    EXPECT_THROW(await(backend.printPdf(QStringLiteral("no-such-queue"), QStringLiteral("Norvelle-receipt-1"),
                                        QByteArray("%PDF-1.4\n"))),
                 PrintingError);
}

TEST_F(CupsPrintingTest, AMissingFontFailsThePrintButNotTheListing)
{
    const QTemporaryDir dir;
    // Both font paths point into an empty temporary directory, so both files are missing.
    auto shared = std::make_shared<PrinterService>(
        m_backend, m_dialog, std::make_shared<SystemClock>(),
        ReceiptFontFiles{dir.filePath(QStringLiteral("missing.ttf")), dir.filePath(QStringLiteral("missing-bold.ttf"))});
    PrinterService& service = *shared;
    EXPECT_THROW(await(service.printInvoice(uniqueInvoice(), m_cups.secondQueue)), ReceiptFontError);
    EXPECT_TRUE(m_backend->jobs.empty());
    // Listing uses no fonts, so it finds as many queues as the normal service does.
    EXPECT_EQ(await(service.listSystemPrinters()).size(), await(m_service.listSystemPrinters()).size());
    EXPECT_FALSE(await(service.listSystemPrinters()).empty());
}

TEST_F(CupsPrintingTest, CancellingTheSystemDialogPrintsNothing)
{
    SystemPrintDialog dialog(m_backend);
    QTimer closer;
    // Every 20 ms the timer rejects whatever modal dialog is active, as a user pressing cancel
    // would. It keeps firing until the dialog has opened.
    QObject::connect(&closer, &QTimer::timeout, &closer, [] {
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            open->reject();
    });
    closer.start(20);
    // A rejected dialog gives false and sends nothing to the backend.
    EXPECT_FALSE(await(dialog.print(QStringLiteral("Norvelle-receipt-1"), QByteArray("%PDF-1.4\n"))));
    EXPECT_TRUE(m_backend->jobs.empty());
}

} // namespace
} // namespace norvelle
