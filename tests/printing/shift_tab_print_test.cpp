// The shift tab's print button, through the whole application down to the
// private CUPS daemon: one job at the default queue whose document is the
// chosen shift's report.

#include "printing/pdf_reading.h"
#include "printing/private_cups.h"
#include "printing/recording_cups_backend.h"
#include "screens/reports/shift_tab.h"
#include "screens/reports_fixture.h"
#include "ui/card.h"

#include <QPushButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace norvelle::testing {
namespace {

// Made before the application, which is given them.
struct RecordingPrinters {
    std::shared_ptr<RecordingCupsBackend> backend = std::make_shared<RecordingCupsBackend>();
    std::shared_ptr<FakePrintDialog> dialog = std::make_shared<FakePrintDialog>();
};

// Bases are constructed in the order listed, so RecordingPrinters' backend and dialog exist before
// ReportsFixture's constructor runs and calls the lambda that installs them.
class ShiftTabPrintTest : protected RecordingPrinters, public ReportsFixture {
protected:
    ShiftTabPrintTest()
        : ReportsFixture([printers = static_cast<RecordingPrinters&>(*this)](PlatformServices& platform) {
              platform.printerBackend = printers.backend;
              platform.printDialog = printers.dialog;
          })
    {
    }

    void SetUp() override
    {
        // Skips rather than fails when the private daemon is not up; every later check needs its
        // queues.
        if (!m_cups.running())
            GTEST_SKIP() << "no private CUPS daemon: run the tests through scripts/test-services/with-services";
    }

    PrivateCups m_cups;
};

TEST_F(ShiftTabPrintTest, ThePrintButtonSendsOneJobWithTheShiftsFigures)
{
    signIn(test, u"admin"_qs);
    // Parallel tests share the queues: the shift's number tells this job apart.
    const QString shiftId = QUuid::createUuid().toString(QUuid::Id128).left(8) + u"-shift"_qs;
    // Opening balance 100, checked below as "100.00".
    addShift(shiftId, u"open"_qs, 100);
    addSale(u"s1"_qs, shiftId, u"me"_qs, 20);
    addSale(u"s2"_qs, shiftId, u"me"_qs, 35000, u"USD"_qs, 5);
    // Waits until the current-shift provider has checked for an open shift before the reports
    // panel is opened.
    await(test.app->providers().currentShift.read()->checkOpenShift());

    ReportsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    ShiftTab* tab = panel->shiftTab();
    // The print button is pressed only once the summary card is shown, which means the shift's
    // figures have loaded.
    ASSERT_TRUE(waitUntil([&] { return !tab->summaryCard()->isHidden(); }));
    tab->printButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم إرسال تقرير الوردية إلى الطابعة الحرارية 80mm"_qs));

    ASSERT_EQ(backend->jobs.size(), 1u);
    // The job went straight to the backend; nothing went through the print dialog.
    EXPECT_TRUE(dialog->jobs.empty());
    const SentJob& job = backend->jobs.front();
    EXPECT_EQ(job.printerName, m_cups.defaultQueue);
    EXPECT_TRUE(job.jobName.startsWith(u"Norvelle-receipt-"_qs)) << job.jobName.toStdString();
    // The daemon received the very bytes the backend sent, not just some job at that queue.
    EXPECT_TRUE(m_cups.arrived(m_cups.defaultQueue, job.pdf));
    EXPECT_TRUE(m_cups.jobKnownByName(m_cups.defaultQueue, job.jobName)) << job.jobName.toStdString();

    // Skipped only after the job checks above have run, so they still count when poppler is
    // missing.
    if (!popplerAvailable())
        GTEST_SKIP() << "poppler-utils are not installed: the document's text is not read back";
    const QString text = PdfFile(job.pdf).text();
    // Expected figures: cash sales 20 + 35000 = 35020.00, and expected cash balance 100 + 35020 =
    // 35120.00. shiftId.left(8) is the random part of the id.
    for (const QString& expected : {u"تقرير الوردية"_qs, shiftId.left(8), u"المدير"_qs, u"مفتوحة حالياً"_qs,
                                    u"الرصيد الافتتاحي"_qs, u"100.00"_qs, u"مبيعات نقدية"_qs, u"35020.00"_qs,
                                    u"الرصيد النقدي المتوقع"_qs, u"35120.00"_qs})
        EXPECT_TRUE(text.contains(comparable(expected))) << expected.toStdString();
}

} // namespace
} // namespace norvelle::testing
