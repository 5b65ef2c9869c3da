/*
 * Sets up the sale screen for tests over a whole test application. The seeding lambda writes a
 * cashier, two categories and six products for kTenant. The platform lambda swaps in recording
 * printers and a print dialog. The constructor then signs the cashier in, opens a shift and
 * replaces the restaurant service with a ScriptedRestaurant. A test calls open() to route to the
 * screen and wait for products and chips, then drives it through tap() and pay() and reads the
 * stored sale events.
 */
#pragma once

// The sale screen over the whole application: a signed-in cashier of tenant
// "t1" with an open shift, two categories, a few products, printers that
// record what they are sent, and a restaurant whose shortages a test sets.

#include "printing/printing_fakes.h"
#include "screens/sale/filter_bar.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/sale/sale_screen.h"
#include "support/async.h"
#include "support/open_dialog.h"
#include "support/test_app.h"
#include "support/test_tenant.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "ui/snack_bar_host.h"
#include "widgets/cart_panel.h"
#include "widgets/product_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace norvelle::testing {

// A restaurant that reports the shortages a test gives it.
class ScriptedRestaurant : public RestaurantService {
public:
    using RestaurantService::RestaurantService;

    // Returned as it stands by each shortage check; empty means the cart lacks nothing.
    QStringList shortages;
    // When set, each check fails with this text instead of answering.
    std::optional<QString> error;
    // Counts every check, including failing ones, since it rises before the error is thrown.
    int calls = 0;
    // The cart lines of the latest check, kept even when that check throws.
    std::vector<CartStockLine> lastLines;

    // Records the call first, then either throws, which reaches whoever awaits the task, or
    // returns a copy of the shortages.
    QCoro::Task<QStringList> shortagesForCart(std::vector<CartStockLine> lines) override
    {
        ++calls;
        lastLines = std::move(lines);
        if (error)
            throw std::runtime_error(error->toStdString());
        QStringList found = shortages; // co_return would move a member away
        co_return found;
    }
};

// One product row of tenant t1.
inline LocalProductsCompanion product(const QString& id, const QString& name, double price,
                                      std::optional<QString> barcode = {}, std::optional<QString> category = {},
                                      const QString& unit = QStringLiteral("piece"))
{
    auto row = LocalProductsCompanion::insert(id, name, price, QDateTime::currentDateTime());
    row.beneficiaryId = kTenant;
    row.barcode = std::move(barcode);
    row.categoryId = std::move(category);
    row.unit = unit;
    return row;
}

// Each test gets a fresh TestApp, so rows and shortages never carry over between tests.
class SaleScreenFixture : public ::testing::Test {
protected:
    SaleScreenFixture()
        : test(
              [](AppDatabase& db) {
                  auto cashier = LocalEmployeesCompanion::insert(QStringLiteral("e1"), QStringLiteral("سارة"),
                                                                 QStringLiteral("0911"), QStringLiteral("h"),
                                                                 QDateTime::currentDateTime());
                  cashier.beneficiaryId = kTenant;
                  await(db.insert(cashier));
                  // Both categories belong to kTenant, and open() waits for a chip per id.
                  for (const auto& [id, name] : {std::pair{u"drinks"_qs, u"مشروبات"_qs}, {u"food"_qs, u"مأكولات"_qs}}) {
                      auto category = LocalCategoriesCompanion::insert(id, name, QDateTime::currentDateTime());
                      category.beneficiaryId = kTenant;
                      await(db.insert(category));
                  }
                  // Barcode 111 is a prefix of coffee's 1112, so an exact and a partial code match
                  // differ.
                  await(db.insert(product(u"tea"_qs, u"شاي"_qs, 2.5, u"111"_qs, u"drinks"_qs)));
                  await(db.insert(product(u"coffee"_qs, u"قهوة"_qs, 4.0, u"1112"_qs, u"drinks"_qs)));
                  // The only product sold by kg, priced with three decimals so rounding shows.
                  await(db.insert(product(u"cake"_qs, u"كعكة"_qs, 3.335, u"222"_qs, u"food"_qs, u"kg"_qs)));
                  // No barcode and no category, so no category chip lists it.
                  await(db.insert(product(u"water"_qs, u"ماء"_qs, 1.005, std::nullopt, std::nullopt)));
                  // Both twins share barcode 333, so a lookup by that code finds two products.
                  await(db.insert(product(u"twin-a"_qs, u"توأم أ"_qs, 1, u"333"_qs)));
                  await(db.insert(product(u"twin-b"_qs, u"توأم ب"_qs, 1, u"333"_qs)));
              },
              [this](PlatformServices& platform) {
                  platform.printerBackend = printers;
                  platform.printDialog = dialog;
              })
    {
        // Four printers by name, with only the counter entry flagged true.
        printers->printers = {{u"kitchen"_qs, false}, {u"bar"_qs, false}, {u"counter"_qs, true}, {u"front"_qs, false}};
        ProviderGraph& providers = test.app->providers();
        // The only employee seeded is e1, so front() is the cashier.
        providers.currentUser.set(await(providers.database.read()->get(
                                            db::select(providers.database.read()->localEmployees())))
                                      .front());
        // The shift is written after the user is set and before the screen opens.
        openShift();
        restaurant = std::make_shared<ScriptedRestaurant>(providers.database.read(), test.preferences, kTenant);
        // Every later request for the restaurant service gets the scripted one, which tests reach
        // through restaurant.
        providers.restaurantService.override([this] { return std::static_pointer_cast<RestaurantService>(restaurant); });
    }

    void openShift(const QString& id = u"shift-1"_qs)
    {
        auto shift = LocalShiftsCompanion::insert(id, u"e1"_qs, u"pos-1"_qs, QDateTime::currentDateTime());
        shift.beneficiaryId = kTenant;
        await(db().insert(shift));
    }

    // Opens the screen at the size given and waits for the products.
    SaleScreen* open(QSize size = {1280, 800})
    {
        // Routes first, then shows and activates the window so key and focus events reach it.
        test.app->router().go(u"/sale"_qs);
        QWidget& window = test.app->window();
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        screen = qobject_cast<SaleScreen*>(test.app->router().currentPage());
        EXPECT_NE(screen, nullptr);
        // Only returns once the grid has rows. Failed waits are recorded as expectations and the
        // screen is still returned.
        EXPECT_TRUE(waitUntil([&] { return grid()->model()->rowCount() > 0; }));
        // The categories come by their own list; a slow build shows the
        // products first.
        EXPECT_TRUE(waitUntil([&] {
            FilterBar* bar = screen->productArea()->filterBar();
            return bar->categoryChip(u"food"_qs) && bar->categoryChip(u"drinks"_qs);
        }));
        return screen;
    }

    AppDatabase& db() { return *test.app->providers().database.read(); }
    ProductGrid* grid() const { return screen->productArea()->grid(); }
    QLineEdit* search() const { return screen->productArea()->searchField(); }
    CartPanel* panel() const { return screen->cartPanel(); }
    SnackBarHost& snack() { return test.app->window().snackBar(); }

    // Where a finger taps the product's card in the grid (or its star), in
    // the grid's viewport; the card is scrolled into sight first.
    QPoint cardPoint(const QString& productId, bool star = false)
    {
        // Scans the model for the id; grid order does not matter.
        for (int row = 0; row < grid()->model()->rowCount(); ++row) {
            const QModelIndex index = grid()->model()->index(row, 0);
            if (index.data(ProductCard::IdRole).toString() != productId)
                continue;
            grid()->scrollTo(index);
            const QRect rect = grid()->visualRect(index);
            // The card tap lands a quarter of the card's height below its centre, while a star tap
            // hits the star's own rect for the current direction.
            return star ? grid()->card()->starRect(rect, grid()->layoutDirection()).center()
                        : rect.center() + QPoint(0, rect.height() / 4);
        }
        // Records a failure and returns a null point, so the tap still happens at the origin.
        ADD_FAILURE() << "no card for " << productId.toStdString();
        return {};
    }

    // Taps the product's card in the grid (or its star).
    void tap(const QString& productId, bool star = false)
    {
        // The point is in viewport coordinates, so the click goes to the viewport, not the grid.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cardPoint(productId, star));
    }

    // Presses pay and waits until the submission has ended.
    void pay()
    {
        // Fails the test at once when pay is disabled instead of clicking a dead button.
        ASSERT_TRUE(panel()->payButton()->isEnabled());
        panel()->payButton()->click();
        // Waits up to fifteen seconds, longer than the default wait, for the submission to end.
        ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }, 15000));
    }

    std::vector<LocalSaleEvent> events() { return await(db().get(db::select(db().localSaleEvents()))); }

    // Declared before test, so both fakes exist before TestApp's constructor runs and can be
    // handed to the platform lambda.
    std::shared_ptr<FakePrinterBackend> printers = std::make_shared<FakePrinterBackend>();
    std::shared_ptr<FakePrintDialog> dialog = std::make_shared<FakePrintDialog>();
    TestApp test;
    // Set only in the constructor body, after test is built.
    std::shared_ptr<ScriptedRestaurant> restaurant;
    SaleScreen* screen = nullptr;
};

} // namespace norvelle::testing
