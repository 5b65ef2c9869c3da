/*
 * Builds the test application over a seeded database and gives tests shortcuts into it. The
 * constructor hands TestApp a seeding callback, which always writes the employee and tenant and,
 * when asked, the open shift, along with an optional callback that adjusts the platform services.
 * It then turns off server sign-in and registers the "/bar" route. The helpers reach the app's
 * database, current user and current shift providers. signIn logs in with the seeded phone and
 * password, which seedEmployee always writes.
 */
#pragma once

// The application over a database holding one employee of tenant "t1" and,
// when asked, that tenant's open shift "s1" with a cash sale in it.

#include "services/auth/phone_authentication.h"
#include "support/async.h"
#include "support/open_dialog.h"
#include "support/test_app.h"
#include "ui/app_dialog.h"
#include "ui/page_frame.h"
#include "ui/snack_bar_host.h"
#include "widgets/status_bar.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace norvelle::testing {

// These credentials are shared: seedEmployee stores them, and signIn logs in with them.
inline const QString kPhone = QStringLiteral("0912");
inline const QString kPassword = QStringLiteral("سر");

// Opening balance 100; one cash sale of 250.5 with a discount of 12.5.
inline void seedOpenShift(AppDatabase& db)
{
    // The shift was opened an hour before now.
    auto shift = LocalShiftsCompanion::insert(QStringLiteral("s1"), QStringLiteral("e1"), QStringLiteral("pos-1"),
                                              QDateTime::currentDateTime().addSecs(-3600));
    shift.beneficiaryId = QStringLiteral("t1");
    // Expected cash is the opening balance plus cash sales, 100 + 250.5 = 350.5, which is the
    // figure the close dialog tests expect.
    shift.openingBalance = 100.0;
    await(db.insert(shift));
    auto sale = LocalSaleEventsCompanion::insert(QStringLiteral("ev1"), QStringLiteral("pos-1"), 1,
                                                 QStringLiteral("POS-POS1-1"), QStringLiteral("s1"),
                                                 QStringLiteral("e1"), 250.5, QStringLiteral("cash"),
                                                 QDateTime::currentDateTime());
    sale.currencyCode = QStringLiteral("SDG");
    sale.exchangeRate = 1.0;
    sale.baseAmount = 250.5;
    sale.discountAmount = 12.5;
    sale.status = QStringLiteral("completed");
    await(db.insert(sale));
}

inline void seedEmployee(AppDatabase& db)
{
    // Only the hash of kPassword is stored, and signIn sends the plain kPassword to the auth
    // service.
    auto employee = LocalEmployeesCompanion::insert(QStringLiteral("e1"), QStringLiteral("سارة"), kPhone,
                                                    passwordHash(kPassword), QDateTime::currentDateTime());
    employee.phone = std::optional<QString>(kPhone);
    employee.beneficiaryId = QStringLiteral("t1");
    employee.role = QStringLiteral("admin");
    await(db.insert(employee));
    const QDateTime now = QDateTime::currentDateTime();
    // The tenant row "t1" is written as an upsert; the employee and the shift both point to it
    // through beneficiaryId.
    await(db.upsert(LocalBeneficiariesCompanion::insert(QStringLiteral("t1"), QStringLiteral("مطعم"), now, now)));
}

class ShiftFixture : public ::testing::Test {
protected:
    explicit ShiftFixture(bool withOpenShift = true, std::function<void(PlatformServices&)> adjust = {})
        : test(
              [withOpenShift](AppDatabase& db) {
                  seedEmployee(db);
                  if (withOpenShift)
                      seedOpenShift(db);
              },
              std::move(adjust))
    {
        test.preferences->setBool(QStringLiteral("server_enabled"), false); // sign-ins stay local
        // A working page with the status bar on top.
        app().router().addRoute(QStringLiteral("/bar"), [this](const std::any&) {
            // Each navigation to "/bar" builds a new page with a new StatusBar, so two pushes give
            // two distinct bars.
            auto page = std::make_unique<PageFrame>();
            page->setTopBar(new StatusBar(app().context()));
            return page;
        });
    }

    Application& app() { return *test.app; }
    ProviderGraph& providers() { return test.app->providers(); }
    AppDatabase& db() { return *providers().database.read(); }
    SnackBarHost& snackBar() { return app().context().snackBar; }

    // Signs the seeded employee in, as the login screen does.
    void signIn()
    {
        const std::optional<LocalEmployee> user =
            await(providers().authService.read()->loginWithPhoneAndPassword(kPhone, kPassword));
        // A failed ASSERT here returns only from signIn, not from the test that called it.
        ASSERT_TRUE(user.has_value());
        providers().currentUser.set(user);
    }

    // The status bar of the page on top.
    StatusBar* topBar()
    {
        auto* page = qobject_cast<PageFrame*>(app().router().currentPage());
        // Returns nullptr when the current page is not a PageFrame or its top bar is not a
        // StatusBar.
        return page ? qobject_cast<StatusBar*>(page->topBar()) : nullptr;
    }

    std::optional<LocalShift> shiftRow(const QString& id)
    {
        auto& shifts = db().localShifts();
        const auto rows = await(db().get(db::select(shifts).where(shifts.id.equals(id))));
        // Gives nullopt when no row has that id, otherwise the first matching row.
        return rows.empty() ? std::nullopt : std::optional<LocalShift>(rows.front());
    }

    bool notifierHasShift() { return providers().currentShift.read()->state().has_value(); }

    TestApp test;
};

} // namespace norvelle::testing
