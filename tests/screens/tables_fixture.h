/*
 * Builds a TestApp whose database is seeded with two categories and three products of tenant
 * kTenant. Its platform services get a printer backend listing one printer, and either the given
 * print dialog or the fixture's own FakePrintDialog. Helpers insert employees, a shift and tables
 * straight into the database, and point the app's currentUser and currentShift providers at them.
 * Others drive the router to the floor or to a table's orders and wait until the page has loaded,
 * or read whole database tables back for assertions.
 */
#pragma once

// The dining-table screens over the whole application: tenant "t1" with a
// signed-in user whose permissions a test chooses, a few tables and
// products, printers that record what they are sent, and, unless a test
// says otherwise, an open shift.

#include "printing/printing_fakes.h"
#include "screens/tables/table_orders_screen.h"
#include "screens/tables/tables_floor.h"
#include "screens/tables/tables_screen.h"
#include "support/async.h"
#include "support/open_dialog.h"
#include "support/test_app.h"
#include "support/test_tenant.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace norvelle::testing {

class TablesFixture : public ::testing::Test {
protected:
    // printDialog: the print dialog of the application, the recording
    // stand-in (dialog) when none is given.
    explicit TablesFixture(std::shared_ptr<PrintDialog> printDialog = nullptr)
        : test(
              [](AppDatabase& db) {
                  // Categories are inserted before products, so each product's categoryId
                  // ("drinks" or "food") names a row that already exists. Every seed row is
                  // stamped with kTenant, the same tenant the fixture later gives its employees,
                  // shifts and tables.
                  for (const auto& [id, name] : {std::pair{u"drinks"_qs, u"مشروبات"_qs}, {u"food"_qs, u"مأكولات"_qs}}) {
                      auto category = LocalCategoriesCompanion::insert(id, name, QDateTime::currentDateTime());
                      category.beneficiaryId = kTenant;
                      await(db.insert(category));
                  }
                  // The three products are two drinks (tea at 2.5, juice at 3.0) and one food item
                  // (cake at 5.0). Each has its own barcode, so a lookup by barcode finds at most
                  // one product.
                  const struct {
                      const char* id;
                      QString name;
                      double price;
                      const char* barcode;
                      const char* category;
                  } products[] = {
                      {"tea", u"شاي"_qs, 2.5, "111", "drinks"},
                      {"cake", u"كعكة"_qs, 5.0, "222", "food"},
                      {"juice", u"Juice"_qs, 3.0, "777", "drinks"},
                  };
                  for (const auto& p : products) {
                      // The ids, barcodes and category keys are ASCII literals, so fromLatin1
                      // converts them without loss. The names are already QStrings, because two of
                      // them are Arabic.
                      auto row = LocalProductsCompanion::insert(QString::fromLatin1(p.id), p.name, p.price,
                                                                QDateTime::currentDateTime());
                      row.beneficiaryId = kTenant;
                      row.barcode = QString::fromLatin1(p.barcode);
                      row.categoryId = QString::fromLatin1(p.category);
                      await(db.insert(row));
                  }
              },
              [this, printDialog](PlatformServices& platform) {
                  platform.printerBackend = printers;
                  platform.printDialog = printDialog ? printDialog : dialog;
              })
    {
        // Lists a single printer named counter, so any printing path has exactly one printer to
        // offer.
        printers->printers = {{u"counter"_qs, true}};
    }

    // Signs in a waiter of tenant t1 holding exactly these permissions.
    void signIn(const QStringList& permissions, const QString& id = u"w1"_qs, const QString& name = u"سامي"_qs)
    {
        // Each call inserts a new employee row, so tests that sign in more than once pass a
        // different id each time. The username is "user-" plus the id, for example user-w1.
        auto user = LocalEmployeesCompanion::insert(id, name, u"user-"_qs + id, u"h"_qs, QDateTime::currentDateTime());
        user.beneficiaryId = kTenant;
        user.role = u"waiter"_qs;
        // The permissions are stored as a compact JSON array: {"pos.table.order.create"} becomes
        // ["pos.table.order.create"], and an empty list becomes [].
        user.permissionsJson =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(permissions)).toJson(QJsonDocument::Compact));
        await(db().insert(user));
        ProviderGraph& providers = test.app->providers();
        LocalEmployeesTable& staff = db().localEmployees();
        // The row is read back by id rather than built in memory, so currentUser holds exactly
        // what the database stored. That includes every column the insert left at its default.
        providers.currentUser.set(await(db().getSingleOrNull(db::select(staff).where(staff.id.equals(id)))));
    }

    void openShift()
    {
        // The shift is fixed as shift-1, belonging to employee w1 on pos-1. Tests that open table
        // sessions pass these same ids.
        auto shift = LocalShiftsCompanion::insert(u"shift-1"_qs, u"w1"_qs, u"pos-1"_qs, QDateTime::currentDateTime());
        shift.beneficiaryId = kTenant;
        await(db().insert(shift));
        // After the insert, awaits the provider's checkOpenShift. By the time openShift returns,
        // the provider has looked at a database that already holds the open shift.
        await(test.app->providers().currentShift.read()->checkOpenShift());
    }

    QString addTable(const QString& number, const QString& status = u"available"_qs)
    {
        // The row id is derived from the number: addTable("2") stores and returns "table-2". Tests
        // keep the returned id to call TableService with it.
        const QString id = u"table-"_qs + number;
        auto row = LocalTablesCompanion::insert(id, number, QDateTime::currentDateTime());
        row.beneficiaryId = kTenant;
        row.status = status;
        await(db().insert(row));
        return id;
    }

    void show(QSize size = {1280, 800})
    {
        QWidget& window = test.app->window();
        window.resize(size);
        window.show();
        // Makes the window active so that keyboard focus and key events reach its widgets.
        QApplication::setActiveWindow(&window);
    }

    // Opens the floor and waits until it shows its cards (or the empty floor).
    TablesFloor* openFloor(QSize size = {1280, 800})
    {
        test.app->router().go(u"/tables"_qs);
        show(size);
        auto* screen = qobject_cast<TablesScreen*>(test.app->router().currentPage());
        // Returns nullptr without waiting when the page is not a TablesScreen or the screen has no
        // floor. That is the case when the signed-in user lacks the table permissions and gets the
        // lock card instead.
        if (!screen || !screen->floor())
            return nullptr;
        TablesFloor* floor = screen->floor();
        // Waits for the Content state, not merely the end of loading. A floor stuck in another
        // state fails this expectation but is still returned.
        EXPECT_TRUE(waitUntil([&] { return floor->stateView()->state() == StateView::State::Content; }));
        return floor;
    }

    // Opens a table's order screen and waits until it has loaded.
    TableOrdersScreen* openOrders(const QString& tableId, std::optional<QString> sessionId = {}, QSize size = {1280, 800})
    {
        test.app->router().go(u"/tables/orders"_qs, TableOrderArgs{tableId, std::move(sessionId)});
        show(size);
        auto* screen = qobject_cast<TableOrdersScreen*>(test.app->router().currentPage());
        EXPECT_NE(screen, nullptr);
        // Waits only for the state to leave Loading, so an error or empty state also ends the
        // wait. Tests check the resulting state themselves.
        EXPECT_TRUE(waitUntil([&] { return screen->stateView()->state() != StateView::State::Loading; }));
        return screen;
    }

    // These accessors read the providers on every call, so they always reach the app's current
    // database and services.
    AppDatabase& db() { return *test.app->providers().database.read(); }
    SnackBarHost& snack() { return test.app->window().snackBar(); }
    TableService& tables() { return *test.app->providers().tableService.read(); }

    // Each reader returns every row of its table, with no filter by tenant or status.
    std::vector<LocalTable> tableRows() { return await(db().get(db::select(db().localTables()))); }
    std::vector<LocalTableSession> sessions() { return await(db().get(db::select(db().localTableSessions()))); }
    std::vector<LocalTableOrderItem> lines() { return await(db().get(db::select(db().localTableOrderItems()))); }
    std::vector<LocalSaleEvent> sales() { return await(db().get(db::select(db().localSaleEvents()))); }

    // Declared before test: members are built in declaration order, so both shared pointers exist
    // before TestApp's constructor can run the platform lambda that reads them.
    std::shared_ptr<FakePrinterBackend> printers = std::make_shared<FakePrinterBackend>();
    std::shared_ptr<FakePrintDialog> dialog = std::make_shared<FakePrintDialog>();
    TestApp test;
};

// kWaiter may only create table orders. kManager adds the permissions to manage tables, cancel
// orders and close sessions.
inline const QStringList kWaiter = {u"pos.table.order.create"_qs};
inline const QStringList kManager = {u"pos.table.order.create"_qs, u"pos.table.manage"_qs,
                                     u"pos.table.order.cancel"_qs, u"pos.table.session.close"_qs};

} // namespace norvelle::testing
