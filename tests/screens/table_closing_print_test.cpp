// A main cashier without a printer, whose invoices go through the print
// dialog, closing a table from its own close dialog while a waiter device
// closes the same table over the link: the device's close prints first, and
// its print dialog comes up while the cashier's close dialog is still open.

#include "platform/printing/system_print_dialog.h"
#include "screens/tables/close_table_dialog.h"
#include "screens/tables/order_panel.h"
#include "services/link/lan_link_host.h"
#include "ui/progress_button.h"
#include "util/bidi_text.h"
#include "support/phone_client.h"
#include "tables_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>

namespace norvelle::testing {
namespace {

// The print dialogs that came up, in order, and what the people at the
// main cashier do with each once it shows: a stand-in for the toolkit's
// dialog, which chooses "print to file" when accepted.
struct PrintDialogStage {
    QTemporaryDir folder;
    std::vector<QPointer<QDialog>> dialogs;
    std::vector<QPointer<QWidget>> parents;
    std::function<void(QDialog* dialog)> whenShown;

    QString filePath(size_t index) const { return folder.filePath(QStringLiteral("print-%1.pdf").arg(index)); }
};

class StandInPrintDialog final : public QDialog {
public:
    StandInPrintDialog(QWidget* parent, std::shared_ptr<PrintDialogStage> stage)
        : QDialog(parent), m_stage(std::move(stage))
    {
        setAccessibleName(QStringLiteral("طباعة"));
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // Acted on from the loop, as a person would, never inside the showing.
        QTimer::singleShot(0, this, [this, stage = m_stage] {
            if (stage->whenShown)
                stage->whenShown(this);
        });
    }

private:
    std::shared_ptr<PrintDialogStage> m_stage;
};

SystemPrintDialog::DialogFactory standInFactory(std::shared_ptr<PrintDialogStage> stage)
{
    return [stage](QPrinter* printer, QWidget* parent) -> QDialog* {
        printer->setOutputFileName(stage->filePath(stage->dialogs.size()));
        auto* dialog = new StandInPrintDialog(parent, stage);
        stage->dialogs.emplace_back(dialog);
        stage->parents.emplace_back(parent);
        return dialog;
    };
}

class TableClosingWhilePrinting : public TablesFixture {
protected:
    explicit TableClosingWhilePrinting(std::shared_ptr<PrintDialogStage> printStage = std::make_shared<PrintDialogStage>())
        : TablesFixture(std::make_shared<SystemPrintDialog>(std::make_shared<FakePrinterBackend>(), nullptr,
                                                            standInFactory(printStage))),
          stage(std::move(printStage))
    {
    }

    void SetUp() override
    {
        printers->printers.clear(); // every print goes through the dialog
        table = addTable(u"9"_qs);
        signIn(kManager);
        openShift();
        session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs)).id;
        LocalProduct tea;
        tea.id = u"tea"_qs;
        tea.price = 2.5;
        await(tables().addOrderItem(session, tea, 2, u"w1"_qs));
        screen = openOrders(table, session);
        ASSERT_TRUE(waitUntil([&] { return screen->orderPanel()->savedRows().size() == 1; }));

        test.preferences->setString(u"link_access_token"_qs, kLinkToken);
        ProviderGraph& providers = test.app->providers();
        LanLinkHostOptions options;
        options.ports = {0};
        options.lanAddress = [] { return u"127.0.0.1"_qs; };
        linkHost = std::make_shared<LanLinkHost>(providers.database.read(), test.preferences,
                                                 providers.tableService.read(), providers.printerService.read(),
                                                 options);
        await(linkHost->start());
        ASSERT_TRUE(linkHost->isRunning());
    }

    void TearDown() override
    {
        if (linkHost)
            await(linkHost->stop());
    }

    // The next line of that type from the main cashier.
    static std::optional<nlohmann::ordered_json> next(PhoneClient& device, const std::string& type)
    {
        while (const auto line = device.readLine(15000)) {
            auto message = nlohmann::ordered_json::parse(line->toStdString());
            if (message.value("type", "") == type)
                return message;
        }
        return std::nullopt;
    }

    inline static const QString kLinkToken = u"0123456789abcdef0123456789abcdef"_qs;
    std::shared_ptr<PrintDialogStage> stage;
    std::shared_ptr<LanLinkHost> linkHost;
    QString table;
    QString session;
    TableOrdersScreen* screen = nullptr;
};

TEST_F(TableClosingWhilePrinting, ADeviceAndTheCashierClosingAtOnceRecordOneSaleAndPrintItTwice)
{
    PhoneClient device(quint16(linkHost->port()));
    device.sendJson({{"type", "hello"}, {"token", kLinkToken.toStdString()}, {"deviceId", "d1"}, {"deviceName", "d1"}});
    const auto ack = next(device, "hello_ack");
    ASSERT_TRUE(ack && ack->value("status", "") == "connected");

    screen->orderPanel()->closeButton()->click();
    QPointer<CloseTableDialog> closing = openDialog<CloseTableDialog>();
    ASSERT_TRUE(closing);
    // The device's invoice comes up first, over the open close dialog; the
    // cashier confirms the close while it is up. Each print dialog is
    // answered a moment after it shows.
    stage->whenShown = [&](QDialog* printDialog) {
        if (stage->dialogs.size() == 1 && closing)
            closing->confirmButton()->click();
        QTimer::singleShot(200, printDialog, &QDialog::accept);
    };
    device.sendJson({{"type", "close_session"},
                     {"requestId", "c1"},
                     {"payload", {{"sessionId", session.toStdString()}, {"paymentMethod", "cash"}}}});
    const auto closed = next(device, "close_session_result");
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closed->value("success", false)) << closed->dump();
    const QString invoice = QString::fromStdString(closed->value("invoiceNumber", ""));

    ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables"; }, 15000));
    EXPECT_EQ(snack().currentText(), u"تم إغلاق حساب الطاولة وطباعة الفاتورة "_qs + isolateLeftToRight(u'#' + invoice));
    ASSERT_EQ(sales().size(), 1u);
    EXPECT_EQ(sales()[0].invoiceNumber, invoice);

    // Both invoices went out, each dialog over the main window rather than
    // over a dialog that closes meanwhile.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(stage->filePath(0)) && QFile::exists(stage->filePath(1)); }));
    ASSERT_EQ(stage->parents.size(), 2u);
    for (const QPointer<QWidget>& parent : stage->parents)
        EXPECT_EQ(parent.data(), static_cast<QWidget*>(&test.app->window()));
    for (size_t i = 0; i < 2; ++i) {
        QFile file(stage->filePath(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4) == "%PDF");
    }
}

} // namespace
} // namespace norvelle::testing
