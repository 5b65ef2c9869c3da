#include "widgets/shift_fixture.h"

#include "platform/printing/cups_printer_backend.h"
#include "printing/pdf_reading.h"
#include "printing/printing_fakes.h"
#include "printing/recording_cups_backend.h"
#include "ui/form_row.h"
#include "ui/labeled_field.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "ui/state_view.h"
#include "util/bidi_text.h"
#include "widgets/shift_close_dialog.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class ShiftCloseDialogTest : public ShiftFixture {
protected:
    explicit ShiftCloseDialogTest(std::function<void(PlatformServices&)> adjust = {})
        : ShiftFixture(/*withOpenShift=*/true, std::move(adjust))
    {
    }

    // The dialog over a page, as the status bar opens it; it has loaded
    // unless told not to wait.
    ShiftCloseDialog* openDialog(bool waitForLoad = true)
    {
        page.show();
        auto* dialog = new ShiftCloseDialog(app().context(), u"s1"_qs, &page);
        finished = std::make_unique<QSignalSpy>(dialog, &QDialog::finished);
        dialog->open();
        if (waitForLoad) {
            EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        }
        return dialog;
    }

    static void expectButtons(ShiftCloseDialog* dialog, bool cancel, bool print, bool confirm)
    {
        EXPECT_EQ(dialog->cancelButton()->isEnabled(), cancel);
        EXPECT_EQ(dialog->printButton()->isEnabled(), print);
        EXPECT_EQ(dialog->confirmButton()->isEnabled(), confirm);
    }

    QWidget page;
    std::unique_ptr<QSignalSpy> finished;
};

} // namespace

// Opening balance 100, cash 250.5 and a discount of 12.5: the figures with
// two decimals, the expected cash, and the counted cash prefilled with it.
// Until the report is there nothing can be pressed.
TEST_F(ShiftCloseDialogTest, ShowsTheShiftsFiguresAndPrefillsTheExpectedCash)
{
    ShiftCloseDialog* dialog = openDialog(/*waitForLoad=*/false);
    EXPECT_TRUE(dialog->isLoading());
    EXPECT_EQ(dialog->stateView()->state(), StateView::State::Loading);
    expectButtons(dialog, false, false, false);
    dialog->confirmClose();

    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_FALSE(dialog->isDismissible());
    EXPECT_EQ(dialog->stateView()->state(), StateView::State::Content);
    const std::pair<QString, QString> figures[] = {
        {u"الرصيد الافتتاحي:"_qs, u"100.00 ج"_qs},
        {u"مبيعات نقدية:"_qs, u"250.50 ج"_qs},
        {u"مبيعات بنكية (تحويل):"_qs, u"0.00 ج"_qs},
        {u"إجمالي الخصومات الممنوحة:"_qs, isolateLeftToRight(u"-12.50"_qs) + u" ج"_qs},
        {u"عدد العمليات/الفواتير:"_qs, u"1 فاتورة"_qs},
        {u"الرصيد النقدي المتوقع:"_qs, u"350.50 ج"_qs},
    };
    for (const auto& [label, value] : figures)
        EXPECT_EQ(dialog->figure(label), value) << label.toStdString();
    EXPECT_EQ(dialog->countedField()->text(), u"350.50");
    expectButtons(dialog, true, true, true);
    EXPECT_EQ(shiftRow(u"s1"_qs)->status, u"open") << "the press while loading closed nothing";
    EXPECT_EQ(finished->count(), 0);
}

// Texts that do not read as an amount are refused with their message and
// close nothing; 0 is an amount and closes the shift with it.
TEST_F(ShiftCloseDialogTest, ClosesOnlyWithACountedAmount)
{
    signIn();
    ASSERT_TRUE(waitUntil([&] { return notifierHasShift(); }));
    ShiftCloseDialog* dialog = openDialog();
    const std::pair<const char*, QString> refused[] = {
        {"", u"الرجاء إدخال المبلغ الفعلي"_qs},
        {"   ", u"الرجاء إدخال المبلغ الفعلي"_qs},
        {"12a", u"الرجاء إدخال رقم صحيح"_qs},
        {"nan", u"الرجاء إدخال رقم صحيح"_qs},
        {"inf", u"الرجاء إدخال رقم صحيح"_qs},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        dialog->countedField()->setText(QString::fromLatin1(text));
        dialog->confirmButton()->click();
        EXPECT_EQ(dialog->countedRow()->errorText(), message);
        EXPECT_FALSE(dialog->isClosing());
    }
    QTest::qWait(20);
    EXPECT_EQ(shiftRow(u"s1"_qs)->status, u"open");

    dialog->countedField()->setText(u"0"_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished->count() == 1; }));
    EXPECT_EQ(finished->first().first().toInt(), int(QDialog::Accepted));
    const LocalShift closed = *shiftRow(u"s1"_qs);
    EXPECT_EQ(closed.status, u"closed");
    EXPECT_EQ(closed.closingBalance, 0.0);
    EXPECT_FALSE(notifierHasShift());
}

// The dialog gone while its shift closes (its page went): the shift is
// closed all the same, and the cashier is told so.
TEST_F(ShiftCloseDialogTest, AShiftClosedAfterItsDialogWentIsStillTold)
{
    signIn();
    ASSERT_TRUE(waitUntil([&] { return notifierHasShift(); }));
    ShiftCloseDialog* dialog = openDialog();
    dialog->countedField()->setText(u"40"_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(dialog->isClosing());
    delete dialog;
    ASSERT_TRUE(waitUntil([&] { return !snackBar().currentText().isEmpty(); }));
    EXPECT_EQ(snackBar().currentText(), u"تم قفل الوردية، الرصيد الفعلي عند القفل: 40.00 ج");
    EXPECT_EQ(shiftRow(u"s1"_qs)->status, u"closed");
}

// A shift closed elsewhere meanwhile: the close fails with its red message
// and the dialog can be used again.
TEST_F(ShiftCloseDialogTest, AFailedCloseSaysSoAndLeavesNothingStuck)
{
    signIn();
    ASSERT_TRUE(waitUntil([&] { return notifierHasShift(); }));
    ShiftCloseDialog* dialog = openDialog();
    LocalShiftsCompanion closedElsewhere;
    closedElsewhere.status = u"closed"_qs;
    await(db().update(db().localShifts().id.equals(u"s1"_qs), closedElsewhere));

    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !snackBar().currentText().isEmpty(); }));
    EXPECT_EQ(snackBar().currentText(), u"فشل إغلاق الوردية. الرجاء المحاولة مجدداً.");
    EXPECT_EQ(snackBar().currentKind(), SnackBarHost::Kind::Error);
    EXPECT_FALSE(dialog->isClosing());
    EXPECT_FALSE(dialog->confirmButton()->isBusy());
    EXPECT_FALSE(dialog->confirmButton()->isSpinning());
    expectButtons(dialog, true, true, true);
    EXPECT_EQ(finished->count(), 0);
}

// A report that cannot be read shows its error in red in place of the
// figures; only "إلغاء" is left to press, and it closes the dialog.
TEST_F(ShiftCloseDialogTest, AReportThatFailsToLoadShowsItsErrorAndLeavesNothingStuck)
{
    await(db().run([](db::Session& session) {
        return sqlite3_exec(session.connection().handle(),
                            "UPDATE local_shifts SET opening_balance = 'abc' WHERE id = 's1'", nullptr, nullptr,
                            nullptr);
    }));
    ShiftCloseDialog* dialog = openDialog();
    EXPECT_EQ(dialog->stateView()->state(), StateView::State::Error);
    EXPECT_TRUE(dialog->stateView()->message().startsWith(u"خطأ: "));
    EXPECT_FALSE(dialog->confirmButton()->isSpinning());
    expectButtons(dialog, true, false, false);
    dialog->cancelButton()->click();
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(finished->first().first().toInt(), int(QDialog::Rejected));
}

TEST_F(ShiftCloseDialogTest, PrintingWithNobodySignedInDoesNothing)
{
    ShiftCloseDialog* dialog = openDialog();
    dialog->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->printButton()->isEnabled(); }));
    QTest::qWait(50);
    EXPECT_TRUE(snackBar().currentText().isEmpty());
}

// A print that fails (here: the documents' fonts cannot be loaded) says so in
// red; the print button can be pressed again.
TEST_F(ShiftCloseDialogTest, AFailedPrintSaysSoAndLeavesTheButtonUsable)
{
    signIn();
    const QTemporaryDir nowhere;
    const ReceiptFontFiles missing{nowhere.filePath(u"missing.ttf"_qs), nowhere.filePath(u"missing-bold.ttf"_qs)};
    providers().printerService.override([missing] {
        return std::make_shared<PrinterService>(std::make_shared<FakePrinterBackend>(),
                                                std::make_shared<FakePrintDialog>(), std::make_shared<SystemClock>(),
                                                missing);
    });
    ShiftCloseDialog* dialog = openDialog();
    dialog->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !snackBar().currentText().isEmpty(); }));
    EXPECT_TRUE(snackBar().currentText().startsWith(u"تعذّرت الطباعة: ")) << snackBar().currentText().toStdString();
    EXPECT_EQ(snackBar().currentKind(), SnackBarHost::Kind::Error);
    expectButtons(dialog, true, true, true);
}

// The report is said to be sent only when the job was taken: a job the
// printer refused and a print dialog cancelled are told as not printed, in
// red, and the button can be pressed again.
TEST_F(ShiftCloseDialogTest, APrintIsToldAsSentOnlyWhenTheJobWasTaken)
{
    signIn();
    for (const PrintEnding& ending : {kPrintTaken, kPrintRefused, kPrintCancelled}) {
        SCOPED_TRACE(ending.name);
        auto printers = std::make_shared<FakePrinterBackend>();
        auto dialog = std::make_shared<FakePrintDialog>();
        endPrintsAs(ending, *printers, *dialog);
        providers().printerService.override(
            [printers, dialog] { return std::make_shared<PrinterService>(printers, dialog); });
        ShiftCloseDialog* shown = openDialog();
        shown->printButton()->click();
        ASSERT_TRUE(waitUntil([&] { return shown->printButton()->isEnabled(); }));
        EXPECT_EQ(printers->jobs.size() + dialog->jobs.size(), 1u);
        EXPECT_EQ(snackBar().currentText(),
                  ending.taken ? u"تم إرسال التقرير للطابعة الحرارية"_qs : u"لم تتم طباعة تقرير الوردية"_qs);
        EXPECT_EQ(snackBar().currentKind(), ending.taken ? SnackBarHost::Kind::Success : SnackBarHost::Kind::Error);
        delete shown;
    }
}

namespace {

class ShiftReportPrintTest : public ShiftCloseDialogTest {
protected:
    ShiftReportPrintTest()
        : ShiftCloseDialogTest([](PlatformServices& platform) {
              platform.printerBackend = std::make_shared<RecordingCupsBackend>();
              platform.printDialog = std::make_shared<FakePrintDialog>();
          }),
          backend(std::static_pointer_cast<RecordingCupsBackend>(providers().platform().printerBackend))
    {
    }

    void SetUp() override
    {
        sinkDir = qEnvironmentVariable("NORVELLE_CUPS_SINK_DIR");
        defaultQueue = qEnvironmentVariable("NORVELLE_CUPS_DEFAULT_QUEUE");
        if (sinkDir.isEmpty() || !QFile::exists(qEnvironmentVariable("CUPS_SERVER")))
            GTEST_SKIP() << "no private CUPS daemon: run the tests through scripts/test-services/with-services";
    }

    // A job with exactly these bytes has reached the queue's sink.
    bool arrived(const QString& queue, const QByteArray& pdf) const
    {
        return waitUntil(
            [&] {
                const QDir folder(sinkDir + u'/' + queue);
                for (const QString& name : folder.entryList({u"*.job"_qs}, QDir::Files)) {
                    QFile file(folder.filePath(name));
                    if (file.open(QIODevice::ReadOnly) && file.readAll() == pdf)
                        return true;
                }
                return false;
            },
            30000);
    }

    std::shared_ptr<RecordingCupsBackend> backend;
    QString sinkDir;
    QString defaultQueue;
};

} // namespace

// The report of the open shift, for the signed-in cashier, reaches the
// default queue; the shift stays open and so does the dialog.
TEST_F(ShiftReportPrintTest, TheReportReachesTheDefaultQueue)
{
    signIn();
    ShiftCloseDialog* dialog = openDialog();
    dialog->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !snackBar().currentText().isEmpty(); }, 30000));
    EXPECT_EQ(snackBar().currentText(), u"تم إرسال التقرير للطابعة الحرارية");
    EXPECT_EQ(snackBar().currentKind(), SnackBarHost::Kind::Success);
    ASSERT_EQ(backend->jobs.size(), 1u);
    EXPECT_EQ(backend->jobs.front().printerName, defaultQueue);
    EXPECT_TRUE(arrived(defaultQueue, backend->jobs.front().pdf));
    if (popplerAvailable()) {
        const QString text = PdfFile(backend->jobs.front().pdf).text();
        for (const QString& expected : {u"سارة"_qs, u"مفتوحة حالياً"_qs, u"350.50"_qs, u"12.50"_qs})
            EXPECT_TRUE(text.contains(comparable(expected))) << expected.toStdString();
    }
    EXPECT_EQ(shiftRow(u"s1"_qs)->status, u"open");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(finished->count(), 0);
}
