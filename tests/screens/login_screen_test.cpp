/*
 * Tests the sign-in page reached at /login through a TestApp. Its device block is a button on a
 * main cashier and a LinkStatusBox on a client, and the page swaps it when the deviceRole or
 * lanLinkClient provider is invalidated after the preferences change. Its two fields carry
 * accessible names and mask the password. Its submit button shows a busy, spinning state while a
 * fake cloud server holds back the answer.
 */
#include "fakes/fake_cloud_server.h"
#include "screens/login/link_status_box.h"
#include "screens/login/login_screen.h"
#include "support/async.h"
#include "support/test_app.h"
#include "ui/progress_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::CannedReply;
using norvelle::testing::CloudEndpoint;
using norvelle::testing::FakeCloudServer;
using norvelle::testing::TestApp;
using norvelle::testing::waitUntil;

namespace {

// Returns null when the current page is not a LoginScreen, and every caller asserts against that.
LoginScreen* openLogin(TestApp& test)
{
    test.app->router().go(u"/login"_qs);
    return qobject_cast<LoginScreen*>(test.app->router().currentPage());
}

} // namespace

// Pairing, re-pairing and the settings change the role or the LAN client
// under an open login page; its device block follows each change.
TEST(LoginScreen, DeviceBlockFollowsTheRoleAndTheLanClient)
{
    TestApp test;
    ProviderGraph& providers = test.app->providers();
    LoginScreen* login = openLogin(test);
    ASSERT_NE(login, nullptr);
    ASSERT_NE(qobject_cast<QAbstractButton*>(login->deviceBlock()), nullptr);

    // The role and the main cashier's address are written first, and then deviceRole is
    // invalidated so the providers read the new values.
    test.preferences->setString(u"device_role"_qs, u"client"_qs);
    test.preferences->setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    test.preferences->setInt(u"link_host_port"_qs, 8781);
    providers.deviceRole.invalidate();
    // The button is replaced by a box some time after the invalidation, not during it, so the test
    // waits for the swap.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LinkStatusBox*>(login->deviceBlock()) != nullptr; }));
    // Until its LAN client reports a connection, the box shows the not-connected, retrying text.
    EXPECT_EQ(qobject_cast<LinkStatusBox*>(login->deviceBlock())->text(), u"غير متصل - جارٍ محاولة إعادة الاتصال...");

    // Re-pairing gives the device a new LAN client: the box listens to that one.
    const std::shared_ptr<LanLinkClient> oldClient = providers.lanLinkClient.read();
    // The old box is kept only to compare pointers; it may be deleted once replaced, so it is
    // never dereferenced.
    QWidget* oldBox = login->deviceBlock();
    providers.lanLinkClient.invalidate();
    ASSERT_TRUE(waitUntil([&] { return login->deviceBlock() != oldBox; }));
    const std::shared_ptr<LanLinkClient> newClient = providers.lanLinkClient.read();
    ASSERT_NE(newClient, oldClient);
    auto* box = qobject_cast<LinkStatusBox*>(login->deviceBlock());
    ASSERT_NE(box, nullptr);
    // A signal from the replaced client must leave the text unchanged, which shows the new box
    // listens only to the new client.
    Q_EMIT oldClient->connectedChanged(true);
    EXPECT_EQ(box->text(), u"غير متصل - جارٍ محاولة إعادة الاتصال...");
    Q_EMIT newClient->connectedChanged(true);
    // The connected text carries the host address stored under link_host_ip.
    EXPECT_EQ(box->text(), u"متصل بالكاشير الرئيسي (192.168.1.20)");

    // With the role removed, the device goes back to the default role, and the block becomes a
    // button again.
    test.preferences->remove(u"device_role"_qs);
    providers.deviceRole.invalidate();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QAbstractButton*>(login->deviceBlock()) != nullptr; }));
}

TEST(LoginScreen, FieldsAreLabelledAndThePasswordIsMaskedWithBullets)
{
    TestApp test;
    LoginScreen* login = openLogin(test);
    ASSERT_NE(login, nullptr);
    const struct {
        QLineEdit* field;
        QString label;
    } fields[] = {{login->phoneField(), u"رقم الهاتف"_qs}, {login->passwordField(), u"كلمة السر"_qs}};
    for (const auto& [field, label] : fields) {
        SCOPED_TRACE(label.toStdString());
        // With no placeholder, the label outside the field stays readable while it holds text.
        EXPECT_TRUE(field->placeholderText().isEmpty()) << "a label stays visible while the field holds text";
        // Screen readers get the label through the accessible name.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), label);
    }
    login->passwordField()->setText(u"ab c"_qs);
    // Each of the four characters, the space included, shows as one bullet.
    EXPECT_EQ(login->passwordField()->displayText(), u"••••");
}

// While the sign-in is awaited the button turns its ring and cannot be
// pressed; when the answer comes it is a sign-in button again.
TEST(LoginScreen, TheSubmitButtonShowsProgressWhileTheSignInIsAwaited)
{
    FakeCloudServer cloud;
    ASSERT_NE(cloud.listen(), 0);
    // A 401 whose headers are held back 800 ms keeps the sign-in pending long enough to see the
    // busy state.
    CannedReply slow = CannedReply::json(401, {{"error", "wrong"}});
    slow.headerDelay = std::chrono::milliseconds(800);
    cloud.enqueue(CloudEndpoint::Login, slow);
    TestApp test;
    test.preferences->setString(u"server_url"_qs, cloud.baseUrl());
    LoginScreen* login = openLogin(test);
    ASSERT_NE(login, nullptr);
    test.app->window().show();
    ProgressButton* button = login->submitButton();
    EXPECT_FALSE(button->isSpinning());

    login->phoneField()->setText(u"0912"_qs);
    login->passwordField()->setText(u"secret"_qs);
    button->click();
    // Once the request has reached the server, the sign-in is in flight and the delayed answer has
    // not come back yet.
    ASSERT_TRUE(waitUntil([&] { return !cloud.requestsTo(CloudEndpoint::Login).empty(); }));
    EXPECT_TRUE(button->isBusy());
    EXPECT_TRUE(button->isSpinning());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), u"جاري تسجيل الدخول...");
    // The fields take no keys meanwhile, yet keep the focus where it is.
    EXPECT_TRUE(login->phoneField()->isReadOnly());
    EXPECT_TRUE(login->passwordField()->isReadOnly());

    // The 401 ends the loading; the test allows up to ten seconds for it.
    ASSERT_TRUE(waitUntil([&] { return !login->isLoading(); }, 10000));
    EXPECT_FALSE(login->passwordField()->isReadOnly());
    EXPECT_FALSE(button->isSpinning());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), u"تسجيل الدخول");
}
