// bus_screens: one screen of the application over fakes, shown on the
// display it is given, for a test that reads and drives it through the
// accessibility bus as a screen reader would.
//
//   bus_screens sale | stock | reports | settings | sign-in | day | products | products-30000 | barcodes | table | tables | tables-unprinted | staff | pairing | kitchen | unnumbered | home | home-closed | home-catalogue-N | catalogue-N | reports-N [WIDTHxHEIGHT]
//
// sale: the sale screen of a signed-in cashier with an open shift, twelve
// products in three categories and no printer, so that each invoice opens
// the system's print dialog. stock: the stock page of an admin with the
// same products, twelve materials, suppliers, a purchase, an expense and
// waste. reports: the reports page of an admin, with the open shift and an
// older one that a waiter sold in ("POS-POS1-o1"; the open shift's sale is
// "POS-POS1-n1", of six of the same products). settings: the settings page
// of an admin, the program working in a folder of its own that holds three
// pictures, logo-1.png to logo-3.png (the system's file dialog opens
// there). sign-in: the sign-in screen, against a cloud that knows no one
// (every sign-in is refused). day: the sign-in screen at the start of a
// day (see its block). products: the catalogue pages of an
// admin, with the twelve products. products-30000: the same with 30 000
// more products. barcodes: the same, the products with
// barcodes 6290000001200 to 6290000001211. sale-barcodes: the sale screen
// with the same products and barcodes. table: the order screen of table 1,
// empty, for an admin, with the twelve products. tables: the floor of an
// admin with an open shift and table 1, a receipt printer taking every
// ticket and invoice. tables-unprinted: the same with no printer (tickets
// and invoices go through the system's print dialog). staff: the users page of
// an admin, with its form for a new user. pairing: the form that pairs
// this device with a main cashier. kitchen: the stock page with a sale of
// today and a recipe of all twelve materials. unnumbered: the stock page
// with a second purchase whose invoice has no number. home: the home menu of
// an admin with an open shift and no printer (the shift's report goes
// through the system's print dialog). home-closed: the same without a shift.
// catalogue-N: the sale screen over a shop's catalogue of N products with
// barcodes (seedCatalogue), a receipt printer taking every invoice.
// home-catalogue-N: the home menu of home over the catalogue of
// catalogue-N. reports-N: the reports page of reports, its open shift
// holding N sales.
// The window is 1280×800
// unless a size is given. The program ends, with status 0, when its
// standard input closes.

#include "fakes/fake_cloud_server.h"
#include "models/table_order_args.h"
#include "platform/printing/system_print_dialog.h"
#include "platform/toolkit_translation.h"
#include "printing/printing_fakes.h"
#include "providers/current_shift_notifier.h"
#include "screens/staff_pages.h"
#include "services/stock/restaurant_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <sqlite3.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

const QDateTime kSeeded(QDate(2025, 1, 1), QTime(9, 0));

// Twelve products, four to a category: a sale of ten lines prints three
// invoices and the customer's copy.
void seedProducts(AppDatabase& db)
{
    const QStringList categories{u"مشروبات"_qs, u"مأكولات"_qs, u"حلويات"_qs};
    const QStringList names{u"شاي"_qs,   u"قهوة"_qs,  u"عصير"_qs,    u"ماء"_qs,   u"فطيرة"_qs, u"سلطة"_qs,
                            u"شوربة"_qs, u"معكرونة"_qs, u"كعكة"_qs, u"بسبوسة"_qs, u"كنافة"_qs, u"مهلبية"_qs};
    for (int c = 0; c < categories.size(); ++c) {
        auto category = LocalCategoriesCompanion::insert(u"c%1"_qs.arg(c), categories[c], kSeeded);
        category.beneficiaryId = kTenant;
        await(db.insert(category));
    }
    for (int p = 0; p < names.size(); ++p) {
        auto product = LocalProductsCompanion::insert(u"p%1"_qs.arg(p, 2, 10, QLatin1Char('0')), names[p],
                                                      2.5 + p, kSeeded);
        product.beneficiaryId = kTenant;
        product.categoryId = u"c%1"_qs.arg(p / 4);
        await(db.insert(product));
    }
}

// A mini-market's catalogue: the twelve products and 30 000 more, written
// in one transaction, a long name and a big price among them far down.
void seedMiniMarket(AppDatabase& db)
{
    seedProducts(db);
    await(db.transaction([](db::Session& s) {
        for (int p = 0; p < 30'000; ++p) {
            auto product = LocalProductsCompanion::insert(
                u"q%1"_qs.arg(p, 5, 10, QLatin1Char('0')),
                p == 27'000 ? u"قهوة تركية بالهيل والمستكة وماء الورد"_qs : u"منتج رقم %1"_qs.arg(p),
                p == 27'000 ? 98765.25 : 1.25 * (p % 40 + 1), kSeeded);
            product.beneficiaryId = kTenant;
            product.categoryId = u"c%1"_qs.arg(p % 3);
            s.insert(product);
        }
    }));
}

// Thirteen-digit barcodes that differ only in their last digits, as a
// shop's own codes do.
void seedBarcodes(AppDatabase& db)
{
    for (int p = 0; p < 12; ++p) {
        LocalProductsCompanion coded;
        coded.barcode = u"62900000012%1"_qs.arg(p, 2, 10, QLatin1Char('0'));
        await(db.update(db.localProducts().id.equals(u"p%1"_qs.arg(p, 2, 10, QLatin1Char('0'))), coded));
    }
}

// Runs the statements in one job of the database's worker; a failure ends
// the program, the scene being unusable.
void runSql(AppDatabase& db, const QString& sql)
{
    const QString error = await(db.run([sql](db::Session& s) {
        char* message = nullptr;
        if (sqlite3_exec(s.connection().handle(), sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return QString();
        const QString said = QString::fromUtf8(message);
        sqlite3_free(message);
        return said;
    }));
    if (!error.isEmpty())
        qFatal("seeding: %s", qPrintable(error));
}

// A shop's catalogue of count products in ten categories, in one
// transaction: product n is "صنف n", its barcode 629 followed by n in ten
// digits, priced 1 + n % 50.
void seedCatalogue(AppDatabase& db, int count)
{
    const QString sql = uR"(
        BEGIN;
        INSERT INTO local_categories (beneficiary_id, id, name, updated_at)
          WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
          SELECT '%1', 'c' || i, 'قسم ' || (i + 1), 1735722000 FROM n;
        INSERT INTO local_products (beneficiary_id, id, category_id, name, barcode, price, updated_at)
          WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
          SELECT '%1', 'p' || i, 'c' || (i % 10), 'صنف ' || i, '629' || substr('000000000' || i, -10), 1 + i % 50,
                 1735722000 FROM n;
        COMMIT;)"_qs.arg(kTenant).arg(count);
    runSql(db, sql);
}

void openShift(AppDatabase& db, const QString& employeeId)
{
    auto shift = LocalShiftsCompanion::insert(u"shift-1"_qs, employeeId, u"pos-1"_qs, kSeeded);
    shift.beneficiaryId = kTenant;
    await(db.insert(shift));
}

// Twelve materials (the first two below their minimum), two suppliers, a
// purchase, an expense and some waste.
void seedStock(RestaurantService& stock)
{
    const QString store = await(stock.defaultWarehouseId());
    for (const QString& name : {u"المورد الأول"_qs, u"المورد الثاني"_qs})
        await(stock.saveSupplier({std::nullopt, name, u"0912345678"_qs, {}, {}, {}}));
    const QStringList names{u"دقيق"_qs, u"سكر"_qs,  u"زيت"_qs,   u"أرز"_qs,  u"ملح"_qs,    u"حليب"_qs,
                            u"بيض"_qs,  u"زبدة"_qs, u"طماطم"_qs, u"بصل"_qs, u"جبن"_qs, u"قهوة مطحونة"_qs};
    std::vector<QString> ids;
    for (int m = 0; m < names.size(); ++m) {
        RsMaterialInput material;
        material.name = names[m];
        material.baseUnit = m == 2 || m == 5 ? u"ml"_qs : u"g"_qs;
        material.purchaseUnit = m == 2 || m == 5 ? u"L"_qs : u"kg"_qs;
        material.packagePrice = 1000;
        material.minimumStock = m < 2 ? 5000 : 0;
        ids.push_back(await(stock.saveMaterial(material, std::nullopt)));
    }
    RsPurchaseInput purchase;
    purchase.warehouseId = store;
    purchase.invoiceNumber = u"F-100"_qs;
    purchase.date = QDateTime::currentDateTime();
    purchase.lines = {{ids[0], 2, u"kg"_qs, 50}, {ids[3], 5, u"kg"_qs, 20}};
    await(stock.createPurchase(purchase, std::nullopt));
    await(stock.addExpense(u"rent"_qs, u"إيجار الشهر"_qs, std::nullopt, 100));
    await(stock.recordWaste(ids[0], std::nullopt, u"expired"_qs, std::nullopt, store, 100));
}

// The open shift, with the admin's sale, and an older one, closed, with a
// waiter's sale of yesterday.
void seedShifts(AppDatabase& db, const QString& admin, const QString& waiter)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        QString shift, status, sale, employee;
        QDateTime at;
    } shifts[] = {{u"old-shift"_qs, u"closed"_qs, u"o1"_qs, waiter, now.addDays(-1)},
                  {u"open-shift"_qs, u"open"_qs, u"n1"_qs, admin, now.addSecs(-60)}};
    qint64 sequence = 0;
    for (const auto& [shift, status, sale, employee, at] : shifts) {
        auto row = LocalShiftsCompanion::insert(shift, admin, u"pos-1"_qs, at);
        row.beneficiaryId = kTenant;
        row.status = status;
        await(db.insert(row));
        auto event = LocalSaleEventsCompanion::insert(sale, u"pos-1"_qs, ++sequence, u"POS-POS1-"_qs + sale, shift,
                                                      employee, 25, u"cash"_qs, at.addSecs(30));
        event.beneficiaryId = kTenant;
        event.baseAmount = 25;
        event.currencyCode = u"SDG"_qs;
        event.exchangeRate = 1.0;
        await(db.insert(event));
    }
    // The open shift's sale sold six of the products, so that the period's
    // best sellers show with their bars.
    for (int p = 0; p < 6; ++p) {
        const QString product = u"p%1"_qs.arg(p, 2, 10, QLatin1Char('0'));
        await(db.insert(LocalSaleItemsCompanion::insert(u"n1-"_qs + product, u"n1"_qs, product, p + 1.0, 2.5, 2.5 * (p + 1))));
    }
}

// The signed-in account as the home menu reads it: restored by the sign-in
// service too, as at a start, so that its permissions open the areas.
void restoreSession(TestApp& test, const LocalEmployee& account)
{
    test.preferences->setString(u"auth_user_id"_qs, account.id);
    await(test.app->providers().authService.read()->initSession());
}

struct Scene {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TestApp> test;
    std::shared_ptr<FakePrinterBackend> printers = std::make_shared<FakePrinterBackend>();
    std::unique_ptr<FakeCloudServer> cloud;
};

// A day in the kitchen, on top of the stock scenario's seeding: a sale of
// now, by the admin, of six of the products (the dashboard's best sellers),
// and a recipe of all twelve materials for "كعكة", which no sale holds (so
// that no booking of earlier sales runs).
void seedKitchenDay(Scene& scene, const QString& admin)
{
    AppDatabase& db = *scene.test->app->providers().database.read();
    auto sale = LocalSaleEventsCompanion::insert(u"k1"_qs, u"pos-1"_qs, 1, u"POS-POS1-k1"_qs, u"shift-1"_qs, admin,
                                                 52.5, u"cash"_qs, QDateTime::currentDateTime());
    sale.beneficiaryId = kTenant;
    sale.baseAmount = 52.5;
    sale.currencyCode = u"SDG"_qs;
    sale.exchangeRate = 1.0;
    await(db.insert(sale));
    for (int p = 0; p < 6; ++p) {
        const QString product = u"p%1"_qs.arg(p, 2, 10, QLatin1Char('0'));
        await(db.insert(LocalSaleItemsCompanion::insert(u"k1-"_qs + product, u"k1"_qs, product, p + 1.0, 2.5,
                                                        2.5 * (p + 1))));
    }
    RestaurantService& stock = *scene.test->app->providers().restaurantService.read();
    std::vector<RsRecipeLineInput> lines;
    int grams = 0;
    for (const LocalRsMaterial& material : await(stock.materials()))
        lines.push_back({material.id, double(grams += 10), material.baseUnit, 0});
    await(stock.saveRecipe(lines, u"كعكة البيت"_qs, u"p08"_qs, std::nullopt, 4));
}


// The program over a shop's catalogue of as many products as the text
// says (seedCatalogue), a receipt printer taking every invoice; false for
// a text that is no count.
bool openCatalogue(Scene& scene, const QString& count)
{
    bool number = false;
    const int products = count.toInt(&number);
    if (!number || products < 1)
        return false;
    scene.test = std::make_unique<TestApp>([products](AppDatabase& db) { seedCatalogue(db, products); },
                                           [&scene](PlatformServices& platform) {
                                               scene.printers->printers.push_back({u"receipts"_qs, true});
                                               platform.printerBackend = scene.printers;
                                               platform.printDialog = std::make_shared<FakePrintDialog>();
                                           });
    return true;
}

// The home menu of an admin with an open shift.
void openHomeOfAnAdmin(Scene& scene)
{
    const LocalEmployee admin = signIn(*scene.test, u"admin"_qs);
    restoreSession(*scene.test, admin);
    openShift(*scene.test->app->providers().database.read(), admin.id);
    await(scene.test->app->providers().currentShift.read()->checkOpenShift());
    scene.test->app->router().go(u"/home"_qs);
}

bool build(const QString& scenario, Scene& scene)
{
    if (scenario == u"sale"_qs) {
        // No printer: every invoice goes through the system's print dialog.
        scene.test = std::make_unique<TestApp>(seedProducts, [&scene](PlatformServices& platform) {
            platform.printerBackend = scene.printers;
            platform.printDialog = std::make_shared<SystemPrintDialog>(scene.printers);
        });
        const LocalEmployee cashier = signIn(*scene.test, u"cashier"_qs);
        openShift(*scene.test->app->providers().database.read(), cashier.id);
        scene.test->app->router().go(u"/sale"_qs);
        return true;
    }
    if (scenario == u"sale-barcodes"_qs) {
        // The sale screen whose products carry barcodes, for a scanner.
        scene.test = std::make_unique<TestApp>([](AppDatabase& db) {
            seedProducts(db);
            seedBarcodes(db);
        });
        const LocalEmployee cashier = signIn(*scene.test, u"cashier"_qs);
        openShift(*scene.test->app->providers().database.read(), cashier.id);
        scene.test->app->router().go(u"/sale"_qs);
        return true;
    }
    if (scenario.startsWith(u"catalogue-"_qs)) {
        // The sale screen over a shop's catalogue: catalogue-30000 holds
        // 30 000 products (seedCatalogue), with a receipt printer.
        if (!openCatalogue(scene, scenario.mid(10)))
            return false;
        const LocalEmployee cashier = signIn(*scene.test, u"cashier"_qs);
        openShift(*scene.test->app->providers().database.read(), cashier.id);
        scene.test->app->router().go(u"/sale"_qs);
        return true;
    }
    if (scenario == u"stock"_qs) {
        scene.test = std::make_unique<TestApp>(seedProducts);
        signIn(*scene.test, u"admin"_qs);
        seedStock(*scene.test->app->providers().restaurantService.read());
        // The application's clock stands still: set after everything seeded,
        // so that a count (dated by it) is taken against all of it, however
        // long the seeding took.
        scene.test->clock->set(QDateTime::currentDateTime());
        scene.test->app->router().go(u"/restaurant"_qs);
        return true;
    }
    if (scenario == u"kitchen"_qs) {
        // The stock page as in stock, after a day's sales and with a recipe
        // of twelve ingredients (seedKitchenDay).
        scene.test = std::make_unique<TestApp>(seedProducts);
        const LocalEmployee admin = signIn(*scene.test, u"admin"_qs);
        seedStock(*scene.test->app->providers().restaurantService.read());
        seedKitchenDay(scene, admin.id);
        scene.test->clock->set(QDateTime::currentDateTime());
        scene.test->app->router().go(u"/restaurant"_qs);
        return true;
    }
    if (scenario == u"reports"_qs) {
        scene.test = std::make_unique<TestApp>(seedProducts);
        const LocalEmployee waiter = signIn(*scene.test, u"waiter"_qs, u"[]"_qs, u"w1"_qs);
        const LocalEmployee admin = signIn(*scene.test, u"admin"_qs);
        seedShifts(*scene.test->app->providers().database.read(), admin.id, waiter.id);
        await(scene.test->app->providers().currentShift.read()->checkOpenShift());
        scene.test->app->router().go(u"/reports"_qs);
        return true;
    }
    if (scenario.startsWith(u"reports-"_qs)) {
        // The reports page of reports, its open shift holding count sales
        // (reports-3000: a busy day's).
        bool number = false;
        const int count = scenario.mid(8).toInt(&number);
        if (!number || count < 1)
            return false;
        scene.test = std::make_unique<TestApp>(seedProducts);
        const LocalEmployee waiter = signIn(*scene.test, u"waiter"_qs, u"[]"_qs, u"w1"_qs);
        const LocalEmployee admin = signIn(*scene.test, u"admin"_qs);
        AppDatabase& db = *scene.test->app->providers().database.read();
        seedShifts(db, admin.id, waiter.id);
        runSql(db, uR"(
            INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, invoice_number,
                                           shift_id, employee_id, total_amount, payment_method, base_amount, created_at)
              WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %3)
              SELECT '%1', 'n' || i, 'pos-1', 10 + i, 'POS-POS1-n' || i, 'open-shift', '%2', 25, 'cash', 25,
                     CAST(strftime('%s', 'now') AS INTEGER) - 30 FROM n;)"_qs.arg(kTenant, admin.id).arg(count));
        await(scene.test->app->providers().currentShift.read()->checkOpenShift());
        scene.test->app->router().go(u"/reports"_qs);
        return true;
    }
    if (scenario == u"settings"_qs) {
        scene.folder = std::make_unique<QTemporaryDir>();
        for (const QString& name : {u"logo-1.png"_qs, u"logo-2.png"_qs, u"logo-3.png"_qs})
            QFile(scene.folder->filePath(name)).open(QIODevice::WriteOnly);
        QDir::setCurrent(scene.folder->path());
        scene.test = std::make_unique<TestApp>();
        signIn(*scene.test, u"admin"_qs);
        scene.test->app->router().go(u"/settings"_qs);
        return true;
    }
    if (scenario == u"products"_qs) {
        scene.test = std::make_unique<TestApp>(seedProducts);
        signIn(*scene.test, u"admin"_qs);
        scene.test->app->router().go(u"/products"_qs);
        return true;
    }
    if (scenario == u"products-30000"_qs) {
        scene.test = std::make_unique<TestApp>(seedMiniMarket);
        signIn(*scene.test, u"admin"_qs);
        scene.test->app->router().go(u"/products"_qs);
        return true;
    }
    if (scenario == u"barcodes"_qs) {
        scene.test = std::make_unique<TestApp>([](AppDatabase& db) {
            seedProducts(db);
            seedBarcodes(db);
        });
        signIn(*scene.test, u"admin"_qs);
        scene.test->app->router().go(u"/products"_qs);
        return true;
    }
    if (scenario == u"table"_qs) {
        scene.test = std::make_unique<TestApp>(seedProducts);
        signIn(*scene.test, u"admin"_qs);
        auto table = LocalTablesCompanion::insert(u"table-1"_qs, u"1"_qs, kSeeded);
        table.beneficiaryId = kTenant;
        await(scene.test->app->providers().database.read()->insert(table));
        scene.test->app->router().go(u"/tables/orders"_qs, TableOrderArgs{u"table-1"_qs, std::nullopt});
        return true;
    }
    if (scenario == u"tables"_qs || scenario == u"tables-unprinted"_qs) {
        const bool printer = scenario == u"tables"_qs;
        scene.test = std::make_unique<TestApp>(seedProducts, [&scene, printer](PlatformServices& platform) {
            platform.printerBackend = scene.printers;
            if (printer) {
                scene.printers->printers.push_back({u"receipts"_qs, true});
                platform.printDialog = std::make_shared<FakePrintDialog>();
            } else {
                platform.printDialog = std::make_shared<SystemPrintDialog>(scene.printers);
            }
        });
        const LocalEmployee admin = signIn(*scene.test, u"admin"_qs);
        AppDatabase& db = *scene.test->app->providers().database.read();
        openShift(db, admin.id);
        await(scene.test->app->providers().currentShift.read()->checkOpenShift());
        auto table = LocalTablesCompanion::insert(u"table-1"_qs, u"1"_qs, kSeeded);
        table.beneficiaryId = kTenant;
        await(db.insert(table));
        scene.test->app->router().go(u"/tables"_qs);
        return true;
    }
    if (scenario == u"unnumbered"_qs) {
        // The stock page of the stock scenario, with a second purchase whose
        // invoice has no number.
        scene.test = std::make_unique<TestApp>(seedProducts);
        signIn(*scene.test, u"admin"_qs);
        RestaurantService& stock = *scene.test->app->providers().restaurantService.read();
        seedStock(stock);
        RsMaterialInput yeast;
        yeast.name = u"خميرة"_qs;
        yeast.baseUnit = u"g"_qs;
        yeast.purchaseUnit = u"kg"_qs;
        yeast.packagePrice = 500;
        RsPurchaseInput purchase;
        purchase.warehouseId = await(stock.defaultWarehouseId());
        purchase.date = QDateTime::currentDateTime();
        purchase.lines = {{await(stock.saveMaterial(yeast, std::nullopt)), 1, u"kg"_qs, 30}};
        await(stock.createPurchase(purchase, std::nullopt));
        scene.test->clock->set(QDateTime::currentDateTime());
        scene.test->app->router().go(u"/restaurant"_qs);
        return true;
    }
    if (scenario == u"home"_qs) {
        // The home menu of an admin with an open shift: every area in reach.
        // No printer: the shift's report goes through the system's print dialog.
        scene.test = std::make_unique<TestApp>(seedProducts, [&scene](PlatformServices& platform) {
            platform.printerBackend = scene.printers;
            platform.printDialog = std::make_shared<SystemPrintDialog>(scene.printers);
        });
        openHomeOfAnAdmin(scene);
        return true;
    }
    if (scenario.startsWith(u"home-catalogue-"_qs)) {
        // The same home menu over a shop's catalogue of N products, a
        // receipt printer taking every invoice: F1 and a scan right behind it.
        if (!openCatalogue(scene, scenario.mid(15)))
            return false;
        openHomeOfAnAdmin(scene);
        return true;
    }
    if (scenario == u"home-closed"_qs) {
        // The home menu of the same admin while no shift is open: the areas
        // that need one (the sale screen, the tables) cannot open.
        scene.test = std::make_unique<TestApp>(seedProducts);
        restoreSession(*scene.test, signIn(*scene.test, u"admin"_qs));
        await(scene.test->app->providers().currentShift.read()->checkOpenShift());
        scene.test->app->router().go(u"/home"_qs);
        return true;
    }
    if (scenario == u"sign-in"_qs) {
        scene.cloud = std::make_unique<FakeCloudServer>();
        if (scene.cloud->listen() == 0)
            return false;
        scene.test = std::make_unique<TestApp>(nullptr, [&scene](PlatformServices& platform) {
            platform.preferences->setString(u"server_url"_qs, scene.cloud->baseUrl());
        });
        scene.test->app->router().go(u"/login"_qs);
        return true;
    }
    if (scenario == u"day"_qs) {
        // A cashier's whole day from the sign-in on: an admin account of this
        // device (phone 0911000000, password 1234) that the cloud does not
        // know, a receipt printer, the products with their barcodes, the
        // stock's materials, and yesterday's shift closed. No shift is open.
        scene.cloud = std::make_unique<FakeCloudServer>();
        if (scene.cloud->listen() == 0)
            return false;
        scene.test = std::make_unique<TestApp>(
            [](AppDatabase& db) {
                seedProducts(db);
                seedBarcodes(db);
            },
            [&scene](PlatformServices& platform) {
                platform.preferences->setString(u"server_url"_qs, scene.cloud->baseUrl());
                // The shop's receipt printer takes every invoice and report.
                scene.printers->printers.push_back({u"receipts"_qs, true});
                platform.printerBackend = scene.printers;
                platform.printDialog = std::make_shared<FakePrintDialog>();
            });
        const LocalEmployee admin = signIn(*scene.test, u"admin"_qs);
        seedStock(*scene.test->app->providers().restaurantService.read());
        AppDatabase& db = *scene.test->app->providers().database.read();
        auto yesterday = LocalShiftsCompanion::insert(u"old-shift"_qs, admin.id, u"pos-1"_qs,
                                                      QDateTime::currentDateTime().addDays(-1));
        yesterday.beneficiaryId = kTenant;
        yesterday.status = u"closed"_qs;
        await(db.insert(yesterday));
        scene.test->app->providers().currentUser.set(std::nullopt);
        scene.test->app->router().go(u"/login"_qs);
        return true;
    }
    if (scenario == u"staff"_qs) {
        scene.test = std::make_unique<TestApp>();
        signIn(*scene.test, u"admin"_qs);
        scene.test->app->router().go(u"/users"_qs);
        return true;
    }
    if (scenario == u"pairing"_qs) {
        scene.test = std::make_unique<TestApp>();
        scene.test->app->router().go(u"/link-pairing"_qs);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name a test finds the program by on the bus.
    QApplication::setApplicationName(QStringLiteral("norvelle-bus-screens"));
    QStandardPaths::setTestModeEnabled(true);
    installToolkitArabic(app);
    const QStringList arguments = QApplication::arguments();
    const QStringList size = arguments.value(2, u"1280x800"_qs).split(u'x');
    Scene scene;
    if (arguments.size() < 2 || arguments.size() > 3 || size.size() != 2 || !build(arguments[1], scene)) {
        std::fprintf(stderr, "usage: bus_screens sale|stock|reports|settings|sign-in|day|products|products-30000|barcodes|table|tables|tables-unprinted|staff|pairing|kitchen|unnumbered|home|home-closed|home-catalogue-N|catalogue-N|reports-N [WIDTHxHEIGHT]\n");
        return 2;
    }
    QWidget& window = scene.test->app->window();
    window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    // In front and active, as the one window a person works in: the focus
    // a reader gives goes to it (the private screen has no window manager
    // to activate it).
    window.activateWindow();

    // Ends when the test closes the pipe.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    return app.exec();
}
