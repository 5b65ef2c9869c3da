// Opening the products page over a shop's catalogue of 30 000 products,
// offscreen at 1280 × 800, on a file on a disk as the program's own is: from
// the navigation to "/products" until the table shows its rows and the forms
// are laid out, painted. The list's query runs afresh for every opening, as
// it does when the page is left and opened again. A person waits for all of
// it: it must take less than a second.
//
// Exits non-zero when the goal is not met.

#include "app/application.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "support/ratio_reporter.h"
#include "ui/live_list_view.h"
#include "ui/state_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace norvelle;

namespace {

constexpr int kProducts = 30'000;
const QString kTenant = QStringLiteral("tenant-1");

// The tenant, its admin, twenty categories and the products, written in one
// transaction. Names grow longer now and then, as a shop's do.
void seed(const QString& path)
{
    AppDatabase db(path);
    const QStringList statements{
        QStringLiteral("BEGIN"),
        QStringLiteral("INSERT INTO local_beneficiaries (id, company_name, created_at, updated_at) "
                       "VALUES ('%1', 'متجر', 1740000000, 1740000000)")
            .arg(kTenant),
        QStringLiteral("INSERT INTO local_employees (beneficiary_id, id, full_name, username, pin_hash, role, "
                       "updated_at) VALUES ('%1', 'admin', 'المدير', 'admin', 'h', 'admin', 1740000000)")
            .arg(kTenant),
        QStringLiteral("INSERT INTO local_categories (beneficiary_id, id, name, updated_at) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                       "SELECT '%1', 'c' || i, 'تصنيف رقم ' || i, 1740000000 FROM n")
            .arg(kTenant),
        QStringLiteral("INSERT INTO local_products (beneficiary_id, id, category_id, name, barcode, price, updated_at) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "SELECT '%1', 'p' || i, 'c' || (i % 20 + 1), "
                       "'منتج رقم ' || i || CASE WHEN i % 997 = 0 THEN ' بحجم العائلة الكبير جداً' ELSE '' END, "
                       "CASE WHEN i % 3 = 0 THEN NULL ELSE 6291000000000 + i END, 1.25 * (i % 4000), 1740000000 "
                       "FROM n")
            .arg(kTenant)
            .arg(kProducts),
        QStringLiteral("COMMIT"),
    };
    QCoro::waitFor(db.run([statements](db::Session& s) {
        for (const QString& sql : statements) {
            char* error = nullptr;
            if (sqlite3_exec(s.connection().handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                std::fprintf(stderr, "seeding: %s\n", error);
                std::abort();
            }
        }
        return 0;
    }));
    db.close();
}

// The application over the seeded file, with the admin signed in.
struct Shop {
    Shop() : dir(QString::fromStdString(bench::diskFolder()) + QStringLiteral("/norvelle-products-bench-XXXXXX"))
    {
        const QString path = dir.filePath(QStringLiteral("app.db"));
        seed(path);
        PlatformServices platform;
        platform.preferences = PreferencesStore::inMemory();
        platform.preferences->setString(QStringLiteral("beneficiary_id"), kTenant);
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(false);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        platform.hostInfo = std::make_shared<FixedHostInfo>(QStringLiteral("bench-pos"));
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        platform.syncInterval = std::chrono::hours(1);
        app = std::make_unique<Application>(std::move(platform), std::chrono::hours(1));
        AppDatabase& db = *app->providers().database.read();
        auto& e = db.localEmployees();
        app->providers().currentUser.set(
            QCoro::waitFor(db.getSingleOrNull(db::select(e).where(e.id.equals(u"admin"_qs)))));
        app->window().resize(1280, 800);
        app->window().show();
    }

    QTemporaryDir dir;
    std::unique_ptr<Application> app;
};

Shop* g_shop = nullptr;

bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(60'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// From the navigation to the painted page: the table with its rows, the
// forms laid out beside it.
void openPage(benchmark::State& state)
{
    Application& app = *g_shop->app;
    for (auto _ : state) {
        app.router().go(QStringLiteral("/home"));
        app.providers().products.invalidate(); // the opening runs its queries afresh
        app.providers().categories.invalidate();
        // The page left behind goes now, as it would in the running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        app.router().go(QStringLiteral("/products"));
        ProductsPanel* panel = static_cast<ProductsScreen*>(app.router().currentPage())->panel();
        ProductsTableCard* table = panel->productsTable();
        QPushButton* save = panel->productForm()->saveButton();
        const bool shown = processUntil([&] {
            return table->model()->rowCount() == kProducts
                   && table->listView()->stateView()->state() == StateView::State::Content
                   && table->listView()->table()->isVisible() && save->isVisible();
        });
        if (!shown) {
            state.SkipWithError("the rows never showed");
            return;
        }
        // The layouts the rows set off, then the picture a person sees.
        QCoreApplication::processEvents();
        const QImage picture = app.window().grab().toImage();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Shop shop;
    g_shop = &shop;

    benchmark::RegisterBenchmark("open/products/30000", openPage)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    const bool met = reporter.printTime("products page over 30 000 products, opened and painted", "open/products/30000", 1.0);
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
