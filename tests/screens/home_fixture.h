#pragma once

// A home screen over the whole application: a device role, a signed-in
// employee with a role and permissions, and the tenant's shift open or not.

#include "screens/home/home_screen.h"
#include "screens/home/menu_card.h"
#include "support/async.h"
#include "support/test_app.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace norvelle::testing {

struct HomeSetup {
    const char* role = "admin";
    const char* permissions = "[]";
    bool shiftOpen = false;
    bool clientDevice = false;
};

class HomeFixture {
public:
    explicit HomeFixture(const HomeSetup& setup)
    {
        ProviderGraph& p = providers();
        if (setup.clientDevice) {
            test.preferences->setString(u"device_role"_qs, u"client"_qs);
            p.deviceRole.invalidate();
        }
        AppDatabase& db = *p.database.read();
        auto employee = LocalEmployeesCompanion::insert(u"e1"_qs, u"سارة"_qs, u"sara"_qs, u"h"_qs,
                                                        QDateTime::currentDateTime());
        employee.beneficiaryId = setup.clientDevice ? QString() : u"t1"_qs;
        employee.role = QString::fromUtf8(setup.role);
        employee.permissionsJson = QString::fromUtf8(setup.permissions);
        await(db.insert(employee));
        // The stored sign-in, restored as at a start.
        test.preferences->setString(u"auth_user_id"_qs, u"e1"_qs);
        std::shared_ptr<AuthService> auth = p.authService.read();
        await(auth->initSession());
        p.currentUser.set(auth->currentUser());
        std::shared_ptr<CurrentShiftNotifier> shift = p.currentShift.read();
        await(shift->checkOpenShift());
        if (setup.shiftOpen) {
            EXPECT_TRUE(await(shift->open(u"e1"_qs, 0)));
        }
    }

    ProviderGraph& providers() { return test.app->providers(); }
    AppRouter& router() { return test.app->router(); }

    // Opens the home screen in a shown, active window.
    HomeScreen* openHome()
    {
        router().go(u"/home"_qs);
        QWidget& window = test.app->window();
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        return home();
    }
    HomeScreen* home() { return qobject_cast<HomeScreen*>(router().currentPage()); }

    TestApp test;
};

} // namespace norvelle::testing
