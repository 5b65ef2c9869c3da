#include "screens/login/login_screen.h"
#include "screens/splash/splash_screen.h"
#include "support/screenshots.h"
#include "support/test_app.h"
#include "ui/progress_button.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::renderAt;
using norvelle::testing::TestApp;

namespace {

const QSize sizes[] = {{400, 760}, {800, 600}, {1280, 800}};

// Renders the window at each width; a page whose content cannot shrink to
// the width forces the window wider.
void expectFits(QWidget& window, const QString& name)
{
    for (QSize size : sizes) {
        renderAt(window, size, name);
        EXPECT_EQ(window.width(), size.width()) << name.toStdString();
    }
}

} // namespace

TEST(ScreenPictures, EveryPageFitsFrom400To1280Wide)
{
    TestApp test;
    Application& app = *test.app;
    for (const char* path : {"/login", "/link-qr-scan", "/home", "/link-pairing"}) {
        app.router().go(QString::fromLatin1(path));
        expectFits(app.window(), QString::fromLatin1(path).mid(1));
    }

    app.router().go(u"/login"_qs);
    auto* login = qobject_cast<LoginScreen*>(app.router().currentPage());
    login->phoneField()->setText(u"0912345678"_qs);
    login->passwordField()->setText(u"secret"_qs);
    login->submitButton()->setBusy(true); // as while a sign-in is awaited
    expectFits(app.window(), u"login-busy"_qs);

    test.preferences->setString(u"device_role"_qs, u"client"_qs);
    test.preferences->setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    test.preferences->setInt(u"link_host_port"_qs, 8781);
    app.providers().deviceRole.invalidate();
    app.router().go(u"/login"_qs);
    expectFits(app.window(), u"login-client"_qs);

    SplashScreen splash(app.context(), nullptr, std::chrono::hours(1));
    splash.show();
    if (qEnvironmentVariableIsSet("NORVELLE_SCREENSHOT_DIR"))
        QTest::qWait(1600); // the mark has faded in
    expectFits(splash, u"splash"_qs);
}
