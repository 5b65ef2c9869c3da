// The phone link from the home screen: the connection dialog, and a phone
// event that comes in through the real bridge on loopback.

#include "home_fixture.h"

#include "platform/qr_image.h"
#include "screens/home/incoming_notification_dialog.h"
#include "screens/home/phone_connection_dialog.h"
#include "services/phone/socket_bridge_service.h"
#include "support/open_dialog.h"
#include "support/phone_client.h"
#include "ui/snack_bar_host.h"
#include "widgets/qr_square.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::bridgeLanAddress;
using norvelle::testing::HomeFixture;
using norvelle::testing::notificationLine;
using norvelle::testing::openDialog;
using norvelle::testing::PhoneClient;
using norvelle::testing::subscribeLine;
using norvelle::testing::waitUntil;
using json = nlohmann::ordered_json;

namespace {

// Clicks the phone button, finds the dialog and waits for its QR square to stop loading. The
// result of that wait is ignored, so a dialog still loading is returned as well. Returns null when
// no dialog opened.
PhoneConnectionDialog* openConnectionDialog(HomeScreen* home)
{
    home->phoneButton()->click();
    auto* dialog = openDialog<PhoneConnectionDialog>();
    if (dialog)
        waitUntil([&] { return !dialog->qrSquare()->isLoading(); });
    return dialog;
}

} // namespace

TEST(PhoneLink, TheConnectionDialogShowsWhatAPhoneNeedsAndFollowsTheNetwork)
{
    HomeFixture f({"admin", "[]", false, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    PhoneConnectionDialog* dialog = openConnectionDialog(home);
    ASSERT_NE(dialog, nullptr);
    SocketBridgeService& bridge = SocketBridgeService::instance();
    // The token is read after the dialog opened; its 32 characters show it was created when the
    // dialog first needed it.
    const QString token = f.test.preferences->getString(u"link_access_token"_qs).value_or(QString());
    ASSERT_EQ(token.size(), 32) << "made on first need";
    const QString port = QString::number(bridge.port());

    // The order is fixed: a name, the LAN address, the bridge port, the notify URL built from that
    // address and port, the method, and the token.
    EXPECT_EQ(dialog->infoValues(),
              QStringList({u"Norvelle-Pos-pos-1"_qs, u"192.168.1.20"_qs, port,
                           u"http://192.168.1.20:"_qs + port + u"/notify"_qs, u"POST"_qs, token}));
    const json body = json::parse(dialog->bodyText().toStdString());
    // The body shown is the bridge's own QR payload, compared as parsed JSON so that key spacing
    // does not matter.
    EXPECT_EQ(body, bridge.buildQrPayload());
    // The square's image must equal a fresh QR image of the body's UTF-8 bytes made with 1 as the
    // second argument.
    EXPECT_EQ(dialog->qrSquare()->code(), qrImage(dialog->bodyText().toUtf8(), 1)) << "the QR holds the body";
    EXPECT_TRUE(dialog->noteText().startsWith(u"هذا العنوان يُحدّث تلقائيًا"));

    dialog->copyButton()->click();
    // The copy button puts exactly one text on the clipboard: the body.
    EXPECT_EQ(f.test.clipboard->texts, QStringList{dialog->bodyText()});
    EXPECT_EQ(f.test.app->context().snackBar.currentText(), u"تم نسخ طلب POST الخاص بالـ body");

    // The machine leaves the network: the next report redraws with the
    // loopback address, the same session and port.
    bridgeLanAddress() = u"127.0.0.1"_qs;
    f.test.connectivity->setOnline(false);
    EXPECT_TRUE(waitUntil([&] { return dialog->infoValues().value(1) == u"127.0.0.1"; }));
    // The hook is restored once the dialog has redrawn, so later tests see the LAN address again.
    bridgeLanAddress() = u"192.168.1.20"_qs;
    EXPECT_TRUE(dialog->noteText().startsWith(u"لم يتم العثور على عنوان LAN حقيقي"));
    const json after = json::parse(dialog->bodyText().toStdString());
    EXPECT_EQ(after["host"], "127.0.0.1");
    // Only the host changes: the session and the port stay as they were before the network left.
    EXPECT_EQ(after["sessionId"], body["sessionId"]);
    EXPECT_EQ(after["port"], body["port"]);
    EXPECT_EQ(dialog->qrSquare()->code(), qrImage(dialog->bodyText().toUtf8(), 1));

    dialog->okButton()->click();
    ASSERT_TRUE(waitUntil([&] { return openDialog<PhoneConnectionDialog>(0) == nullptr; }));
    // The dialog is already gone, so this report has nothing to redraw; qWait gives the report 50
    // ms to run.
    f.test.connectivity->setOnline(true); // a report after closing reaches nothing
    QTest::qWait(50);
}

// A phone on loopback subscribes and delivers a notification; the home
// screen shows it, stores it as pending, and "إعادة القراءة" reaches the
// phone over its socket.
TEST(PhoneLink, ANotificationThroughTheBridgeIsShownStoredAndAnswered)
{
    HomeFixture f({"admin", "[]", true, false});
    HomeScreen* home = f.openHome();
    ASSERT_NE(home, nullptr);
    // The shift the event is stored under, once it is known.
    CurrentShiftNotifier* shift = nullptr;
    // The current shift loads asynchronously, so the provider is read again until its state holds
    // a shift.
    ASSERT_TRUE(waitUntil([&] {
        shift = f.providers().currentShift.read().get();
        return shift->state().has_value();
    }));
    // Kept to check that the stored notification is filed under this shift.
    const QString shiftId = shift->state()->id;
    SocketBridgeService& bridge = SocketBridgeService::instance();
    ASSERT_TRUE(bridge.isListening());
    // What the pairing QR tells the phone.
    const json qr = bridge.buildQrPayload();
    // The session and the token come from the QR payload, the same way a phone gets them.
    const QString session = QString::fromStdString(qr["sessionId"].get<std::string>());
    const QString token = QString::fromStdString(qr["token"].get<std::string>());

    PhoneClient phone(bridge.port());
    phone.sendJson(subscribeLine(session, token));
    // Only the arrival of a reply to the subscribe is checked, not its content.
    ASSERT_TRUE(phone.readLine().has_value());
    SnackBarHost& snack = f.test.app->context().snackBar;
    EXPECT_EQ(snack.currentText(), u"تم الاتصال بنجاح مع OCR");

    phone.sendJson(notificationLine(
        session, token, json::parse(R"({"notification":{"title":"تحويل وارد","body":"تم إيداع 500"},)"
                                    R"("transaction":{"amount":500,"currency":"SDG","bank":"فيصل"}})")));
    // Lines are newline-terminated JSON, and the ack repeats the session with status received.
    EXPECT_EQ(phone.readLine(), R"({"type":"ack","sessionId":")" + session.toUtf8() + R"(","status":"received"})" "\n");
    auto* dialog = openDialog<IncomingNotificationDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog shows the title, the body, the amount with its currency, and the bank.
    EXPECT_EQ(dialog->lines(), QStringList({u"تحويل وارد"_qs, u"تم إيداع 500"_qs, u"المبلغ: 500 SDG"_qs,
                                            u"البنك: فيصل"_qs}));
    AppDatabase& db = *f.providers().database.read();
    auto& t = db.localReadNotifications();
    // Exactly one row must exist, so the event was stored once.
    auto rows = await(db.get(db::select(t)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, u"pending");
    EXPECT_EQ(rows[0].title, u"تحويل وارد");
    EXPECT_EQ(rows[0].shiftId, shiftId);

    // Read again sends a read request over the same socket and closes the dialog. The row stays
    // pending because this answer does not settle it.
    dialog->button(IncomingNotificationDialog::Answer::ReadAgain)->click();
    EXPECT_EQ(phone.readLine(),
              R"({"type":"notification_read_request","sessionId":")" + session.toUtf8() + "\"}\n");
    ASSERT_TRUE(waitUntil([&] { return openDialog<IncomingNotificationDialog>(0) == nullptr; }));
    EXPECT_EQ(await(db.get(db::select(t))).at(0).status, u"pending");
}
