// Opening the products page over 5 000 products and the users page over 500
// accounts, offscreen at 1280 × 800: from the navigation to the first
// painted picture of the filled table, the list's query included (the list is
// built afresh for every opening); and one step of scrolling half way down
// the table, which scrolls within itself, painted. The database lives in memory-backed storage, where the
// cost of the page shows rather than a disk's.
//
// Exits non-zero when a goal is not met.

#include "app/application.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "screens/users/users_panel.h"
#include "screens/users/users_screen.h"
#include "screens/users/users_table_card.h"
#include "services/auth/phone_authentication.h"
#include "support/ratio_reporter.h"
#include "ui/live_list_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

using namespace norvelle;

namespace {

// The seeded counts are also the row counts the pages are expected to reach, so changing a count
// here changes what firstPaint and scrollStep wait for.
constexpr int kProducts = 5000;
constexpr int kCategories = 20;
constexpr int kAccounts = 500;
const QString kTenant = QStringLiteral("tenant-1");

// Runs the coroutine to completion with QCoro::waitFor and returns its value, so the setup code
// can stay synchronous.
template <typename T>
T wait(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// The application over a seeded database, with an admin signed in.
struct Shop {
    // Uses /dev/shm when it exists so the database file sits in memory; otherwise it falls back to
    // the system temp folder.
    Shop()
        : dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/norvelle-bench-XXXXXX")
                                                        : QDir::tempPath() + QStringLiteral("/norvelle-bench-XXXXXX"))
    {
        const QString path = dir.filePath(QStringLiteral("app.db"));
        // Seeding comes before the Application is built, so the app opens a database that is
        // already filled.
        seed(path);
        PlatformServices platform;
        platform.preferences = PreferencesStore::inMemory();
        // The tenant id matches the beneficiaryId stamped on every seeded row.
        platform.preferences->setString(QStringLiteral("beneficiary_id"), kTenant);
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(false);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        platform.hostInfo = std::make_shared<FixedHostInfo>(QStringLiteral("bench-pos"));
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        // The sync interval is an hour, far longer than a run.
        platform.syncInterval = std::chrono::hours(1);
        app = std::make_unique<Application>(std::move(platform), std::chrono::hours(1));
        AppDatabase& db = *app->providers().database.read();
        auto& e = db.localEmployees();
        // Signs in the seeded "admin" account; the constructor queries the row by that id.
        app->providers().currentUser.set(wait(db.getSingleOrNull(db::select(e).where(e.id.equals(u"admin"_qs)))));
        app->window().resize(1280, 800);
        app->window().show();
    }

    // Writes the tenant, 20 categories, 5 000 products and 500 accounts in a single transaction.
    static void seed(const QString& path)
    {
        AppDatabase db(path);
        const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
        const QString hash = passwordHash(QStringLiteral("1234"));
        wait(db.transaction([&](db::Session& s) {
            s.insert(LocalBeneficiariesCompanion::insert(kTenant, QStringLiteral("متجر"), then, then));
            for (int i = 0; i < kCategories; ++i) {
                auto c = LocalCategoriesCompanion::insert(QStringLiteral("cat-%1").arg(i),
                                                          QStringLiteral("تصنيف رقم %1").arg(i), then);
                c.beneficiaryId = kTenant;
                s.insert(c);
            }
            for (int i = 0; i < kProducts; ++i) {
                auto p = LocalProductsCompanion::insert(QStringLiteral("product-%1").arg(i),
                                                        QStringLiteral("منتج تجريبي رقم %1").arg(i), 1.25 * i, then);
                p.beneficiaryId = kTenant;
                // Spreads the products over the categories round robin, so product 47 goes to
                // cat-7.
                p.categoryId = QStringLiteral("cat-%1").arg(i % kCategories);
                // Products whose index divides by 3 get no barcode. For the others the index is
                // zero-padded to six digits, so product 5 gets "62800000005".
                p.barcode = i % 3 ? std::optional(QStringLiteral("62800%1").arg(i, 6, 10, QLatin1Char('0')))
                                  : std::nullopt;
                s.insert(p);
            }
            for (int i = 0; i < kAccounts; ++i) {
                // Account 0 is the admin the constructor signs in; the rest are cashiers.
                const QString id = i == 0 ? QStringLiteral("admin") : QStringLiteral("account-%1").arg(i);
                auto a = LocalEmployeesCompanion::insert(id, QStringLiteral("موظف رقم %1").arg(i), id, hash, then);
                a.beneficiaryId = kTenant;
                a.phone = QStringLiteral("0912%1").arg(i, 6, 10, QLatin1Char('0'));
                a.role = i == 0 ? QStringLiteral("admin") : QStringLiteral("cashier");
                a.permissionsJson = QStringLiteral("[\"pos.sale.create\"]");
                s.insert(a);
            }
        }));
    }

    QTemporaryDir dir;
    std::unique_ptr<Application> app;
};

// Lets the benchmark functions reach the shop. main sets it before any benchmark runs.
Shop* g_shop = nullptr;

// Pumps the event loop, up to 5 ms per pass, until done() holds. It returns false if 10 seconds
// pass first.
bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The parts of a page the measurement needs.
struct Opened {
    LiveTableModelBase* model;
    QTableView* table;
};

// The static_cast relies on "/products" having made a ProductsScreen the current page.
Opened openProducts(Application& app)
{
    app.router().go(QStringLiteral("/products"));
    auto* screen = static_cast<ProductsScreen*>(app.router().currentPage());
    ProductsTableCard* card = screen->panel()->productsTable();
    return {card->model(), card->listView()->table()};
}

Opened openUsers(Application& app)
{
    app.router().go(QStringLiteral("/users"));
    auto* screen = static_cast<UsersScreen*>(app.router().currentPage());
    UsersTableCard* card = screen->panel()->usersTable();
    return {card->model(), card->listView()->table()};
}

// From the navigation to the painted page with all its rows.
void firstPaint(benchmark::State& state, Opened (*open)(Application&), int rows)
{
    Application& app = *g_shop->app;
    for (auto _ : state) {
        app.router().go(QStringLiteral("/home"));
        app.providers().products.invalidate(); // the opening runs its queries afresh
        app.providers().categories.invalidate();
        app.providers().employees.invalidate();
        // The page left behind goes now, as it would in the running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Events left over from leaving the page are handled before the timer starts, so they are
        // not counted.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const Opened page = open(app);
        // The page counts as filled only when the model holds exactly the seeded number of rows.
        // Waiting more than 10 seconds skips the benchmark with an error.
        if (!processUntil([&] { return page.model->rowCount() == rows; })) {
            state.SkipWithError("the rows never arrived");
            return;
        }
        // grab() renders the whole window, so the time includes painting the filled table.
        const QImage picture = app.window().grab().toImage();
        // The time is reported manually in seconds, as UseManualTime in main expects.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

// One jump of the table's scroll bar, painted.
void scrollStep(benchmark::State& state, Opened (*open)(Application&), int rows)
{
    Application& app = *g_shop->app;
    app.router().go(QStringLiteral("/home"));
    const Opened page = open(app);
    if (!processUntil([&] { return page.model->rowCount() == rows; })) {
        state.SkipWithError("the rows never arrived");
        return;
    }
    // An untimed first grab keeps the initial paint out of the first step.
    app.window().grab();
    QScrollBar* bar = page.table->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Alternates between half and a quarter of the range so every step really moves the table.
        // With a maximum of 1000, the values go 500, 250, 500 and so on.
        bar->setValue(++step % 2 ? bar->maximum() / 2 : bar->maximum() / 4);
        const QImage picture = app.window().grab().toImage();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform but respects a platform already chosen in the
    // environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Right-to-left layout matches the Arabic text of the seeded data.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The shop is built after QApplication, because it creates and shows widgets.
    Shop shop;
    g_shop = &shop;

    const auto measured = [](benchmark::internal::Benchmark* b) {
        // Each benchmark uses its manually set times, 5 iterations per repetition and 3
        // repetitions, and reports only the aggregates.
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
    };
    measured(benchmark::RegisterBenchmark("first_paint/products/5000", firstPaint, openProducts, kProducts));
    measured(benchmark::RegisterBenchmark("first_paint/users/500", firstPaint, openUsers, kAccounts));
    measured(benchmark::RegisterBenchmark("scroll_step/products/5000", scrollStep, openProducts, kProducts));
    measured(benchmark::RegisterBenchmark("scroll_step/users/500", scrollStep, openUsers, kAccounts));
    bench::RatioReporter reporter;
    // If the benchmark run itself fails, the program exits with 1 before any goal is checked.
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    // Goals are in seconds: 100 ms for a first paint and 50 ms for a scroll step. Each result is
    // combined as "check && met", so every line prints even after a miss.
    bool met = reporter.printTime("products page over 5 000 products, first paint", "first_paint/products/5000", 0.1);
    met = reporter.printTime("users page over 500 accounts, first paint", "first_paint/users/500", 0.1) && met;
    met = reporter.printTime("products page, one scroll step painted", "scroll_step/products/5000", 0.05) && met;
    met = reporter.printTime("users page, one scroll step painted", "scroll_step/users/500", 0.05) && met;
    // The exit code is 0 only when every run completed and every goal was met.
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
