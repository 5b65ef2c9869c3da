// The products page over a shop's catalogue of 100 000 products, offscreen
// at 1280 × 800, on a file on a disk as the program's own is:
//  - opening it, from the navigation to "/products" until the table shows
//    its rows and the forms are laid out, painted; the list's query runs
//    afresh for every opening, as it does when the page is left and opened
//    again. A person waits for all of it: less than a second of the
//    program's time;
//  - saving a product edited in its form, from the press of the save button
//    until the table shows the row with its new name and the window has
//    repainted what changed; and adding one the same way. Each within a tenth of a second of the program's time.
// The program's time is the processor time of all its threads (the
// database's worker included) while it works, which a busy machine does
// not stretch; the time on the clock is shown beside. Each opening, save and
// addition is one repetition, and every one is held to its goal.
//
// Exits non-zero when a goal is not met.

#include "app/application.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "support/ratio_reporter.h"
#include "ui/live_list_view.h"
#include "ui/number_field.h"
#include "ui/state_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace norvelle;

namespace {

constexpr int kProducts = 100'000;
constexpr int kRepetitions = 5;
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
int g_added = 0; // products added by the runs so far
int g_saved = 0; // products saved by the runs so far

// Waits for the events the program answers with, rather than spinning,
// so that the processor time measured is the program's own.
bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(60'000);
    QTimer tick; // wakes the wait to look again
    tick.start(2);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

ProductsPanel* shownPanel()
{
    return static_cast<ProductsScreen*>(g_shop->app->router().currentPage())->panel();
}

// The page open with every row, as it shows after an opening.
bool pageShown(ProductsPanel* panel)
{
    ProductsTableCard* table = panel->productsTable();
    return table->model()->rowCount() == kProducts + g_added &&
           table->listView()->stateView()->state() == StateView::State::Content &&
           table->listView()->table()->isVisible() && panel->productForm()->saveButton()->isVisible();
}

// The layouts the rows set off, then the picture a person sees.
void paint()
{
    QCoreApplication::processEvents();
    const QImage picture = g_shop->app->window().grab().toImage();
    benchmark::DoNotOptimize(picture.constBits());
}

// The layouts a changed row sets off and the repaint of what it changed,
// as the window does it.
void repaint()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// From the navigation to the painted page: the table with its rows, the
// forms laid out beside it.
void openPage(benchmark::State& state)
{
    Application& app = *g_shop->app;
    for (auto _ : state) {
        state.PauseTiming();
        app.router().go(QStringLiteral("/home"));
        app.providers().products.invalidate(); // the opening runs its queries afresh
        app.providers().categories.invalidate();
        // The page left behind goes now, as it would in the running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        app.router().go(QStringLiteral("/products"));
        ProductsPanel* panel = shownPanel();
        if (!processUntil([&] { return pageShown(panel); })) {
            state.SkipWithError("the rows never showed");
            return;
        }
        paint();
    }
}

// The page open, untimed, for a run that starts on it.
ProductsPanel* openedPanel()
{
    Application& app = *g_shop->app;
    if (app.router().currentPath() != QStringLiteral("/products"))
        app.router().go(QStringLiteral("/products"));
    ProductsPanel* panel = shownPanel();
    return processUntil([&] { return pageShown(panel); }) ? panel : nullptr;
}

// One press of the form's save button per run, timed from the press until
// the table shows what was saved and the window has repainted what
// changed. `fill` fills the form on the open page, untimed, and gives what
// tells that the table shows it.
void timeSaves(benchmark::State& state, const std::function<std::function<bool()>(ProductsPanel*)>& fill)
{
    for (auto _ : state) {
        state.PauseTiming();
        ProductsPanel* panel = openedPanel();
        if (!panel) {
            state.SkipWithError("the page never showed");
            return;
        }
        const std::function<bool()> shown = fill(panel);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        panel->productForm()->saveButton()->click();
        if (!processUntil(shown)) {
            state.SkipWithError("the saved product never showed");
            return;
        }
        repaint();
    }
}

// A product edited: its new name shows in its row.
void saveProduct(benchmark::State& state)
{
    timeSaves(state, [](ProductsPanel* panel) -> std::function<bool()> {
        LiveTableModel<LocalProduct>* model = panel->productsTable()->model();
        // Rows all over the list, the first one included.
        const int row = int(qint64(g_saved++) * 37'813 % model->rowCount());
        const LocalProduct product = model->rowAt(row);
        const QString name = product.name + QStringLiteral(" معدل");
        panel->productForm()->startEditing(product);
        panel->productForm()->nameEdit()->setText(name);
        return [model, row, name] { return model->rowCount() > row && model->rowAt(row).name == name; };
    });
}

// A product added: it shows in the last row.
void addProduct(benchmark::State& state)
{
    timeSaves(state, [](ProductsPanel* panel) -> std::function<bool()> {
        LiveTableModel<LocalProduct>* model = panel->productsTable()->model();
        const int rows = model->rowCount();
        const QString name = QStringLiteral("منتج جديد %1").arg(++g_added);
        ProductFormCard* form = panel->productForm();
        form->reset();
        form->nameEdit()->setText(name);
        form->priceEdit()->setText(QStringLiteral("12.5"));
        return [model, rows, name] { return model->rowCount() == rows + 1 && model->rowAt(rows).name == name; };
    });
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

    for (const auto& [name, run] : {std::pair{"open/products/100000", &openPage},
                                    std::pair{"save/product/100000", &saveProduct},
                                    std::pair{"add/product/100000", &addProduct}})
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(kRepetitions);
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    using Clock = bench::RatioReporter::Clock;
    bool met = true;
    for (const auto& [label, name, goal] :
         {std::tuple{"products page over 100 000 products, opened and painted", "open/products/100000", 1.0},
          std::tuple{"one product saved at 100 000 products, until its row shows", "save/product/100000", 0.1},
          std::tuple{"one product added at 100 000 products, until its row shows", "add/product/100000", 0.1}}) {
        met = reporter.printEachTime(std::string(label) + ", the program's time", name, goal, Clock::Processor) && met;
        reporter.printEachTime(std::string(label) + ", on the clock", name);
    }
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
