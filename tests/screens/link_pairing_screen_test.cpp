#include "services/link/client/scripted_cashier.h"
#include "screens/link/link_pairing_screen.h"
#include "screens/login/link_status_box.h"
#include "screens/login/login_screen.h"
#include "support/async.h"
#include "support/closed_port.h"
#include "support/test_app.h"
#include "ui/progress_button.h"

#include <QLineEdit>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::TestApp;
using norvelle::testing::waitUntil;

namespace {

LinkPairingScreen* openPairing(TestApp& test)
{
    test.app->router().go(u"/login"_qs);
    (void)test.app->router().push(u"/link-pairing"_qs);
    return qobject_cast<LinkPairingScreen*>(test.app->router().currentPage());
}

} // namespace

// A main cashier starts from the defaults; a client starts from what its
// LAN client uses now, so pairing again only needs what changed.
TEST(LinkPairingScreen, StartsFromTheCurrentLinkOnAClient)
{
    const struct {
        const char* name;
        bool client;
        QString address, port, deviceName, token;
    } cases[] = {
        {"main cashier", false, {}, u"8781"_qs, u"هاتف ويتر"_qs, {}},
        {"client", true, u"192.168.1.20"_qs, u"8783"_qs, u"جهاز الصالة"_qs, u"secret-token"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp test;
        // A main cashier's own token is not a client's to offer.
        test.preferences->setString(u"link_access_token"_qs, u"secret-token"_qs);
        if (c.client) {
            test.preferences->setString(u"device_role"_qs, u"client"_qs);
            test.preferences->setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
            test.preferences->setInt(u"link_host_port"_qs, 8783);
            test.preferences->setString(u"link_device_name"_qs, u"جهاز الصالة"_qs);
            test.app->providers().deviceRole.invalidate();
        }
        LinkPairingScreen* pairing = openPairing(test);
        ASSERT_NE(pairing, nullptr);
        EXPECT_EQ(pairing->addressField()->text(), c.address);
        EXPECT_EQ(pairing->portField()->text(), c.port);
        EXPECT_EQ(pairing->deviceNameField()->text(), c.deviceName);
        EXPECT_EQ(pairing->tokenField()->text(), c.token);
        EXPECT_EQ(pairing->tokenField()->echoMode(), QLineEdit::Password);
    }
}

// The checks run when the button is pressed; a form that fails any of them
// makes no attempt: the token is not even written.
TEST(LinkPairingScreen, ChecksTheFieldsBeforeAnyAttempt)
{
    const struct {
        const char* name;
        QString address, port, token;
        QString addressError, portError, tokenError;
    } cases[] = {
        {"all empty", {}, {}, {}, u"مطلوب"_qs, u"مطلوب"_qs, u"مطلوب"_qs},
        {"blanks", u"  "_qs, u" "_qs, u"   "_qs, u"مطلوب"_qs, u"مطلوب"_qs, u"مطلوب"_qs},
        {"letters for a port", u"10.0.0.2"_qs, u"abc"_qs, u"t"_qs, {}, u"رقم غير صحيح"_qs, {}},
        {"a fraction", u"10.0.0.2"_qs, u"8781.5"_qs, u"t"_qs, {}, u"رقم غير صحيح"_qs, {}},
        {"beyond any port", u"10.0.0.2"_qs, u"70000"_qs, u"t"_qs, {}, u"رقم غير صحيح"_qs, {}},
        {"port zero", u"10.0.0.2"_qs, u"0"_qs, u"t"_qs, {}, u"رقم غير صحيح"_qs, {}},
    };
    TestApp test;
    LinkPairingScreen* pairing = openPairing(test);
    ASSERT_NE(pairing, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pairing->addressField()->setText(c.address);
        pairing->portField()->setText(c.port);
        pairing->tokenField()->setText(c.token);
        pairing->deviceNameField()->clear(); // optional
        pairing->connectButton()->click();
        EXPECT_EQ(pairing->fieldError(pairing->addressField()), c.addressError);
        EXPECT_EQ(pairing->fieldError(pairing->portField()), c.portError);
        EXPECT_EQ(pairing->fieldError(pairing->tokenField()), c.tokenError);
        EXPECT_FALSE(pairing->connectButton()->isBusy());
        EXPECT_FALSE(test.preferences->containsKey(u"link_access_token"_qs)) << "no attempt was made";
    }
}

// A main cashier that cannot be reached: the form says so under the fields,
// stays filled for another try, and the device stays what it was.
TEST(LinkPairingScreen, FailureShowsTheReasonAndKeepsTheForm)
{
    TestApp test;
    LinkPairingScreen* pairing = openPairing(test);
    ASSERT_NE(pairing, nullptr);
    const QString port = QString::number(norvelle::testing::closedLoopbackPort());
    pairing->addressField()->setText(u" 127.0.0.1 "_qs);
    pairing->portField()->setText(port);
    pairing->tokenField()->setText(u"token"_qs);

    pairing->connectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !pairing->errorText().isEmpty(); }, 15000));

    EXPECT_EQ(pairing->errorText(), u"تعذّر الاتصال بجهاز الكاشير الرئيسي. تأكد أن الجهازين على نفس الشبكة.");
    EXPECT_FALSE(pairing->connectButton()->isBusy());
    EXPECT_EQ(test.app->router().currentPage(), pairing);
    EXPECT_EQ(pairing->addressField()->text(), u" 127.0.0.1 ");
    EXPECT_EQ(pairing->portField()->text(), port);
    EXPECT_EQ(pairing->tokenField()->text(), u"token");
    EXPECT_FALSE(test.app->providers().isClientDevice.read());
    EXPECT_FALSE(test.preferences->containsKey(u"link_host_ip"_qs));
}

// While the attempt runs the button shows its busy text and takes no second
// press; closing the page meanwhile leaves nothing to touch when it ends.
TEST(LinkPairingScreen, BusyWhileConnectingAndSafeWhenClosed)
{
    TestApp test;
    QTcpServer silent; // accepts the connection and never answers the hello
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    LinkPairingScreen* pairing = openPairing(test);
    ASSERT_NE(pairing, nullptr);
    pairing->addressField()->setText(u"127.0.0.1"_qs);
    pairing->portField()->setText(QString::number(silent.serverPort()));
    pairing->tokenField()->setText(u"token"_qs);

    pairing->connectButton()->click();
    EXPECT_TRUE(pairing->connectButton()->isBusy());
    EXPECT_EQ(pairing->connectButton()->text(), u"جارٍ الاتصال...");
    EXPECT_FALSE(pairing->connectButton()->isEnabled());

    test.app->router().pop(); // the page goes while its attempt waits
    EXPECT_TRUE(waitUntil([&] { return !test.preferences->containsKey(u"link_access_token"_qs); }, 15000))
        << "the attempt ended and put the token back";
    EXPECT_NE(qobject_cast<LoginScreen*>(test.app->router().currentPage()), nullptr);
}

// Admitted: the device is a client and starts over at the sign-in page,
// with nothing under it to go back to.
TEST(LinkPairingScreen, SuccessStartsOverAtTheSignIn)
{
    TestApp test;
    norvelle::testing::ScriptedCashier cashier;
    AppRouter& router = test.app->router();
    router.go(u"/login"_qs);
    (void)router.push(u"/link-qr-scan"_qs);
    (void)router.push(u"/link-pairing"_qs);
    auto* pairing = qobject_cast<LinkPairingScreen*>(router.currentPage());
    ASSERT_NE(pairing, nullptr);
    pairing->addressField()->setText(u"127.0.0.1"_qs);
    pairing->portField()->setText(QString::number(cashier.port()));
    pairing->tokenField()->setText(u"token"_qs);

    pairing->connectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/login"; }, 15000));

    EXPECT_FALSE(router.canPop());
    EXPECT_TRUE(test.app->providers().isClientDevice.read());
    auto* login = qobject_cast<LoginScreen*>(router.currentPage());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<LinkStatusBox*>(login->deviceBlock()) != nullptr; }));
}
