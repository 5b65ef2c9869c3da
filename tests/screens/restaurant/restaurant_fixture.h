#pragma once

// The restaurant stock screen over the whole application, signed in as an
// admin of tenant "t1" unless a test signs in otherwise.

#include "screens/restaurant/master/rs_master_tab.h"
#include "screens/restaurant/restaurant_panel.h"
#include "screens/restaurant/restaurant_screen.h"
#include "screens/staff_pages.h"
#include "support/open_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QToolTip>
#include <gtest/gtest.h>

namespace norvelle::testing {

// The cell lies wholly in the part of its table that is in view.
inline bool cellInView(QAbstractItemView* view, const QModelIndex& index)
{
    return view->viewport()->rect().contains(view->visualRect(index));
}

// The tooltip a user reads resting the pointer on the cell; empty for none.
inline QString cellTip(QAbstractItemView* view, const QModelIndex& index)
{
    QToolTip::hideText();
    const QPoint at = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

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

    // The application's window shown and active, as the cashier works in it.
    QWidget& activeWindow()
    {
        QWidget& window = test.app->window();
        window.show();
        QApplication::setActiveWindow(&window);
        return window;
    }

    // A key pressed and released on the keyboard: the window hands it to
    // whatever has the focus as it comes. Nothing else runs meanwhile.
    void pressKey(Qt::Key key)
    {
        QWindow* window = test.app->window().windowHandle();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? u" "_qs : QString());
            QCoreApplication::sendEvent(window, &event);
        }
    }

    // The dialog that has opened over the window, if any.
    static QWidget* dialogOpen() { return QApplication::activeModalWidget(); }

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
