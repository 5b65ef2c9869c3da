// The printer choice, the print dialog and the failure handling of the
// printing service, against a stand-in printing service.

#include "printing/printing_fakes.h"
#include "printing/receipt_samples.h"
#include "services/pos/printer_service.h"
#include "support/async.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace norvelle {
namespace {

using namespace testing;

// A fixed moment for the FakeClock; the expected job names are built from its milliseconds since
// the epoch.
const QDateTime kNow(QDate(2024, 3, 7), QTime(9, 5, 30, 123));

// choosePrinter takes the exact name first, then the printer marked default, then the first one
// listed. It gives nullopt only for an empty list.
TEST(ChoosePrinter, NamedThenDefaultThenFirstThenNone)
{
    const SystemPrinter kitchen{QStringLiteral("Kitchen"), false};
    const SystemPrinter front{QStringLiteral("Front"), true};
    const SystemPrinter bar{QStringLiteral("Bar"), false};
    // Each row lists the printers, the name asked for and the expected choice. "bar" against "Bar"
    // falls back to Front, so names match only when their case matches. An empty name counts the
    // same as no name.
    const struct {
        const char* name;
        std::vector<SystemPrinter> printers;
        std::optional<QString> printerName;
        std::optional<SystemPrinter> chosen;
    } cases[] = {
        {"exact name", {kitchen, front, bar}, QStringLiteral("Bar"), bar},
        {"no name", {kitchen, front, bar}, std::nullopt, front},
        {"empty name", {kitchen, front, bar}, QString(), front},
        {"case differs", {kitchen, front, bar}, QStringLiteral("bar"), front},
        {"unknown name", {kitchen, front, bar}, QStringLiteral("Patio"), front},
        {"no default marked", {kitchen, bar}, QStringLiteral("Patio"), kitchen},
        {"no printers", {}, QStringLiteral("Bar"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choosePrinter(c.printers, c.printerName), c.chosen) << c.name;
}

class PrinterServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePrinterBackend> m_backend = std::make_shared<FakePrinterBackend>();
    std::shared_ptr<FakePrintDialog> m_dialog = std::make_shared<FakePrintDialog>();
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(kNow);
    std::shared_ptr<PrinterService> m_sharedService = std::make_shared<PrinterService>(m_backend, m_dialog, m_clock);
    PrinterService& m_service = *m_sharedService;
    // Every print started at kNow should carry this job name: Norvelle-receipt- followed by kNow's
    // milliseconds since the epoch.
    const QString m_jobName = QStringLiteral("Norvelle-receipt-") + QString::number(kNow.toMSecsSinceEpoch());
};

TEST_F(PrinterServiceTest, EachDocumentGoesToTheChosenPrinterAsOnePdf)
{
    // Front is the default, so the ticket with an unknown name and the report with no name both go
    // there.
    m_backend->printers = {{QStringLiteral("Kitchen"), false}, {QStringLiteral("Front"), true}};
    EXPECT_TRUE(await(m_service.printInvoice(sampleInvoice(), QStringLiteral("Kitchen"))));
    EXPECT_TRUE(await(m_service.printTableOrderTicket(sampleTicket(), QStringLiteral("Nowhere"))));
    EXPECT_TRUE(await(m_service.printShiftReport(sampleShiftReport(std::nullopt))));

    ASSERT_EQ(m_backend->jobs.size(), 3u);
    const QStringList printers{m_backend->jobs[0].printerName, m_backend->jobs[1].printerName,
                               m_backend->jobs[2].printerName};
    EXPECT_EQ(printers, (QStringList{QStringLiteral("Kitchen"), QStringLiteral("Front"), QStringLiteral("Front")}));
    for (const SentJob& job : m_backend->jobs) {
        EXPECT_EQ(job.jobName, m_jobName);
        EXPECT_TRUE(job.pdf.startsWith("%PDF-"));
    }
    // Once a printer is listed, the dialog is never used.
    EXPECT_TRUE(m_dialog->jobs.empty());
}

// With no printers listed, every print goes to the dialog, whose answer becomes the result. A
// thrown PrintingError turns into false plus one logged line.
TEST_F(PrinterServiceTest, WithoutPrintersTheDialogDecides)
{
    const struct {
        const char* name;
        std::function<bool(const SentJob&)> answer;
        bool result;
        bool logged;
    } cases[] = {
        {"printed", [](const SentJob&) { return true; }, true, false},
        {"cancelled", [](const SentJob&) { return false; }, false, false},
        {"failed", [](const SentJob&) -> bool { throw PrintingError("cannot save /x.pdf"); }, false, true},
    };
    for (const auto& c : cases) {
        // The fixture's dialog is reused across cases, so its recorded jobs are cleared in each
        // round.
        m_dialog->jobs.clear();
        m_dialog->answer = c.answer;
        // A new capture in each case empties the shared list of lines, so only this case's lines
        // are counted.
        const LogCapture log;
        EXPECT_EQ(await(m_service.printInvoice(sampleInvoice(), QStringLiteral("Kitchen"))), c.result) << c.name;
        ASSERT_EQ(m_dialog->jobs.size(), 1u) << c.name;
        EXPECT_EQ(m_dialog->jobs[0].jobName, m_jobName);
        EXPECT_TRUE(m_dialog->jobs[0].pdf.startsWith("%PDF-"));
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("Printing error: ")),
                  c.logged ? QStringList{QStringLiteral("Printing error: cannot save /x.pdf")} : QStringList())
            << c.name;
    }
}

// Backend failures never escape the service as exceptions. An error with a message is logged; a
// plain false is logged by nothing.
TEST_F(PrinterServiceTest, PrinterFailuresGiveFalseAndOnlyExplainedOnesAreLogged)
{
    m_backend->printers = {{QStringLiteral("Front"), true}};
    const struct {
        const char* name;
        std::function<bool(const SentJob&)> answer;
        QStringList logged;
    } cases[] = {
        {"refused with a reason", [](const SentJob&) -> bool { throw PrintingError("queue stopped"); },
         {QStringLiteral("Printing error: queue stopped")}},
        {"not taken, no reason", [](const SentJob&) { return false; }, {}},
    };
    for (const auto& c : cases) {
        m_backend->answer = c.answer;
        const LogCapture log;
        EXPECT_FALSE(await(m_service.printShiftReport(sampleShiftReport(12.0)))) << c.name;
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("Printing error: ")), c.logged) << c.name;
    }
}

// A failed listing makes the service act as if no printers exist, so the print goes to the dialog
// even though the fake backend holds Front.
TEST_F(PrinterServiceTest, AFailedListingIsLoggedAndLeavesTheDialog)
{
    m_backend->printers = {{QStringLiteral("Front"), true}};
    m_backend->listError = QStringLiteral("no scheduler");
    const LogCapture log;
    EXPECT_TRUE(await(m_service.listSystemPrinters()).empty());
    EXPECT_TRUE(await(m_service.printInvoice(sampleInvoice(), QStringLiteral("Front"))));
    EXPECT_TRUE(m_backend->jobs.empty());
    EXPECT_EQ(m_dialog->jobs.size(), 1u);
    // Two lines are expected: one from the explicit listing and one from the listing inside
    // printInvoice.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("List printers error: ")),
              QStringList(2, QStringLiteral("List printers error: no scheduler")));
}

// A graph built without a printing service (tests, tools) must still let the
// settings list printers: none, logged, not a crash.
TEST(PrinterServiceWithoutBackend, ListsNoPrinters)
{
    // With a null backend and a null dialog, listing gives an empty list and logs once.
    const auto service = std::make_shared<PrinterService>(nullptr, nullptr);
    const LogCapture log;
    EXPECT_TRUE(await(service->listSystemPrinters()).empty());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("List printers error: ")).size(), 1);
}

// The job name follows the injected clock rather than kNow or the system time.
TEST_F(PrinterServiceTest, TheStatementIsDatedByTheClock)
{
    m_backend->printers = {{QStringLiteral("Front"), true}};
    m_clock->set(QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
    ASSERT_TRUE(await(m_service.printTableOrderTicket(sampleTicket())));
    EXPECT_EQ(m_backend->jobs.at(0).jobName,
              QStringLiteral("Norvelle-receipt-") + QString::number(m_clock->now().toMSecsSinceEpoch()));
}

// The font files are checked at each print, not when the service is built. The regular path does
// not exist yet; the bold font comes from the Qt resources.
TEST(PrinterServiceFonts, AMissingFontFailsEveryPrintButNotTheListing)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("Cairo-Regular.ttf"));
    auto backend = std::make_shared<FakePrinterBackend>();
    backend->printers = {{QStringLiteral("Front"), true}};
    auto dialog = std::make_shared<FakePrintDialog>();
    auto shared = std::make_shared<PrinterService>(backend, dialog, std::make_shared<FakeClock>(kNow),
                                                   ReceiptFontFiles{regular, QStringLiteral(":/fonts/Cairo-Bold.ttf")});
    PrinterService& service = *shared;

    // ReceiptFontError comes out of every print type instead of being turned into false, and
    // nothing reaches the backend or the dialog.
    EXPECT_THROW(await(service.printInvoice(sampleInvoice())), ReceiptFontError);
    EXPECT_THROW(await(service.printTableOrderTicket(sampleTicket())), ReceiptFontError);
    EXPECT_THROW(await(service.printShiftReport(sampleShiftReport(std::nullopt))), ReceiptFontError);
    EXPECT_TRUE(backend->jobs.empty());
    EXPECT_TRUE(dialog->jobs.empty());
    // Listing still works, because it uses no fonts.
    EXPECT_EQ(await(service.listSystemPrinters()), backend->printers);

    // Not a font either.
    {
        // A file that exists but is not a font fails in the same way.
        QFile junk(regular);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a font");
    }
    EXPECT_THROW(await(service.printInvoice(sampleInvoice())), ReceiptFontError);

    // The font is looked for again at the next print.
    QFile::remove(regular);
    // The real font is copied to the same path. The next print then succeeds, so the service did
    // not hold on to the earlier failure.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/fonts/Cairo-Regular.ttf"), regular));
    EXPECT_TRUE(await(service.printInvoice(sampleInvoice())));
    EXPECT_EQ(backend->jobs.size(), 1u);
}

} // namespace
} // namespace norvelle
