#pragma once

// The restaurant stock screen over the whole application, signed in as an
// admin of tenant "t1" unless a test signs in otherwise.

#include "screens/restaurant/master/rs_master_tab.h"
#include "screens/restaurant/restaurant_panel.h"
#include "screens/restaurant/restaurant_screen.h"
#include "screens/staff_pages.h"
#include "support/open_dialog.h"

#include <QTabBar>
#include <gtest/gtest.h>

namespace norvelle::testing {

class RestaurantFixture : public ::testing::Test {
protected:
    ProviderGraph& providers() { return test.app->providers(); }
    AppDatabase& db() { return *providers().database.read(); }
    RestaurantService& restaurant() { return *providers().restaurantService.read(); }
    SnackBarHost& snackBar() { return test.app->window().snackBar(); }

    RestaurantScreen* openScreen()
    {
        test.app->router().go(u"/restaurant"_qs);
        return qobject_cast<RestaurantScreen*>(test.app->router().currentPage());
    }

    // The master-data tab, opened as a user would: the screen, then its caption.
    RsMasterTab* openMasterTab()
    {
        RestaurantScreen* screen = openScreen();
        if (!screen || !screen->panel())
            return nullptr;
        screen->panel()->tabBar()->setCurrentIndex(1);
        return qobject_cast<RsMasterTab*>(screen->panel()->currentPage());
    }

    // Waits for a red snack bar with the text; true when it showed.
    bool redSnack(const QString& text)
    {
        return snackShows(test, text) && snackBar().currentKind() == SnackBarHost::Kind::Error;
    }

    // Makes every read and write of a stock table fail from now on.
    void dropTable(const QString& table)
    {
        await(db().run([table](db::Session& s) { s.customStatement(u"DROP TABLE "_qs + table); }));
    }

    TestApp test;
};

} // namespace norvelle::testing
