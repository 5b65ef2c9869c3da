// The counter screen under load, offscreen:
// - filtering a catalogue of 5 000 products as each key is typed into the
//   search field, including the grid's layout and paint (one frame: 16 ms);
// - ringing up a five-line cash sale from the press of "pay" to the fresh
//   cart, printing to a printer that only takes the PDF, on a file that
//   already holds 1 000 000 sales; beside it the same sale recorded through
//   the sale service alone on the same file, the part that must keep up with
//   sale_bench's figure.
// Files live in memory (see sale_bench). Exits non-zero when a goal is not met.

#include "app/application.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/sale/sale_screen.h"
#include "support/ratio_reporter.h"
#include "ui/app_theme.h"
#include "ui/progress_button.h"
#include "widgets/cart_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <sqlite3.h>

using namespace norvelle;

namespace {

// Every seeded row, the signed-in cashier's employee record and the recording service below all
// use this one tenant.
const QString kTenant = QStringLiteral("tenant-1");

// Takes every job and keeps only the count.
class NullPrinter final : public PrinterBackend, public PrintDialog {
public:
    // Counts calls to either print path; ringUp compares it with the number of sales rung up.
    int jobs = 0;
    // Offers a single printer named receipts.
    std::vector<SystemPrinter> listPrinters() override { return {{QStringLiteral("receipts"), true}}; }
    // Ignores what it is given and reports success, so printing costs only the call.
    QCoro::Task<bool> printPdf(QString, QString, QByteArray) override
    {
        ++jobs;
        co_return true;
    }
    QCoro::Task<bool> print(QString, QByteArray) override
    {
        ++jobs;
        co_return true;
    }
};

// Statements run in one job of the worker, as one transaction.
void exec(AppDatabase& db, QStringList statements)
{
    // The statements are captured by value into the job, and waitFor blocks until the worker has
    // run them all.
    QCoro::waitFor(db.run([statements](db::Session& s) {
        for (const QString& sql : statements) {
            char* error = nullptr;
            // Any failing statement aborts the program, since no benchmark should run on a partly
            // seeded file.
            if (sqlite3_exec(s.connection().handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                std::fprintf(stderr, "seeding: %s\n", error);
                std::abort();
            }
        }
        return 0;
    }));
}

// The tenant's cashier, an open shift, `products` products in ten categories
// and `sales` completed sales in closed shifts of 500 before it.
QString seededFile(const QTemporaryDir& dir, int products, int sales)
{
    // The counts are in the name, so the catalogue file (counter-5000-0.db) and the history file
    // (counter-5000-1000000.db) sit side by side in one folder.
    const QString path = dir.filePath(QStringLiteral("counter-%1-%2.db").arg(products).arg(sales));
    AppDatabase db(path);
    QStringList sql{QStringLiteral("BEGIN")};
    sql << (QStringLiteral("INSERT INTO local_employees (beneficiary_id, id, full_name, username, pin_hash, updated_at) "
                            "VALUES ('%1', 'cashier', 'سارة', '0911', 'h', 1740000000)").arg(kTenant));
    // The recursive CTE counts i from 1 to 10, giving categories c1 to c10.
    sql << (QStringLiteral("INSERT INTO local_categories (beneficiary_id, id, name, updated_at) "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                            "SELECT '%1', 'c' || i, 'قسم ' || i, 1740000000 FROM n").arg(kTenant));
    // Product i gets category c(i % 10 + 1), barcode 6291000000000 + i and price 1.25 * (i % 40 +
    // 1); for p100 that is c1, 6291000000100 and 1.25 * 21 = 26.25.
    sql << (QStringLiteral("INSERT INTO local_products (beneficiary_id, id, category_id, name, barcode, price, updated_at) "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                            "SELECT '%1', 'p' || i, 'c' || (i % 10 + 1), 'منتج رقم ' || i, 6291000000000 + i, "
                            "1.25 * (i % 40 + 1), 1740000000 FROM n")
                             .arg(kTenant)
                             .arg(products));
    if (sales > 0) {
        // One closed shift per 500 sales, rounded up: 1 000 000 sales need (1 000 000 + 499) / 500
        // = 2000 shifts.
        sql << (QStringLiteral("INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at, status) "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                "SELECT '%1', 'old-' || i, 'cashier', 'bench-pos', 1740000000, 'closed' FROM n")
                                 .arg(kTenant)
                                 .arg((sales + 499) / 500));
        // Sale i goes to shift old-((i - 1) / 500 + 1): sales 1 to 500 land in old-1, and sale 501
        // in old-2.
        sql << (QStringLiteral("INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                                "invoice_number, shift_id, employee_id, total_amount, payment_method, base_amount, created_at) "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                "SELECT '%1', 'old-event-' || i, 'bench-pos', i, 'POS-BENC-' || i, "
                                "'old-' || ((i - 1) / 500 + 1), 'cashier', 49.5, 'cash', 49.5, 1740000000 + i FROM n")
                                 .arg(kTenant)
                                 .arg(sales));
    }
    // The only open shift is written after the history, under its own id.
    sql << (QStringLiteral("INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at, status) "
                            "VALUES ('%1', 'open-shift', 'cashier', 'bench-pos', 1740000000, 'open')").arg(kTenant));
    sql << QStringLiteral("COMMIT");
    exec(db, sql);
    // Closed before returning, so the runs copy the file with no connection left open on it.
    db.close();
    return path;
}

// The whole application over the file, signed in, on the sale screen.
struct Counter {
    // The same object serves as backend and dialog, so both print paths land in one count.
    std::shared_ptr<NullPrinter> printer = std::make_shared<NullPrinter>();
    std::unique_ptr<Application> app;
    SaleScreen* screen = nullptr;

    explicit Counter(const QString& file)
    {
        PlatformServices platform;
        platform.preferences = PreferencesStore::inMemory();
        platform.hostInfo = std::make_shared<FixedHostInfo>(QStringLiteral("bench-pos"));
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(true);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        platform.openDatabase = [file] { return std::make_shared<AppDatabase>(file); };
        platform.printerBackend = printer;
        platform.printDialog = printer;
        platform.syncInterval = std::chrono::hours(1);
        app = std::make_unique<Application>(std::move(platform), std::chrono::hours(1));
        ProviderGraph& providers = app->providers();
        AppDatabase& db = *providers.database.read();
        // Signs in as the first employee read, the only one the seed writes; an unseeded file
        // would leave front() with nothing to return.
        providers.currentUser.set(QCoro::waitFor(db.get(db::select(db.localEmployees()))).front());
        app->router().go(QStringLiteral("/sale"));
        app->window().resize(1280, 800);
        app->window().show();
        screen = qobject_cast<SaleScreen*>(app->router().currentPage());
        // The grid fills after the window shows, so this waits for its first rows, handling events
        // for at most 5 ms per pass; an empty catalogue would never end the wait.
        while (screen->productArea()->grid()->model()->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // The grid's pending layout and a paint of what it shows now.
    void frame()
    {
        // Handles what the last keystroke queued, including the grid's layout.
        QCoreApplication::processEvents();
        // repaint paints at once rather than queueing, so the paint falls inside the timed
        // iteration.
        screen->productArea()->grid()->viewport()->repaint();
    }
};

// Seeded files built on first use and shared; ringUp and recordOnly start from the same history
// file.
struct Files {
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-counter-bench-XXXXXX")};
    std::optional<QString> catalogue;
    std::optional<QString> history;
};
Files* g_files = nullptr;

// Types a name and a barcode key by key, and deletes them again, one
// keystroke per iteration.
void filterPerKeystroke(benchmark::State& state)
{
    if (!g_files->catalogue)
        g_files->catalogue = seededFile(g_files->dir, 5000, 0);
    Counter counter(*g_files->catalogue);
    QLineEdit* search = counter.screen->productArea()->searchField();
    // Eleven characters, matched against the product names.
    const QString typed = QStringLiteral("منتج رقم 12");
    // A barcode prefix shared by every seeded product, so each keystroke filters against the whole
    // catalogue.
    const QString scanned = QStringLiteral("62910000");
    // Each text is typed in and then erased key by key, 2 × 11 + 2 × 8 = 38 keystrokes in all,
    // leaving the field empty after the last.
    std::vector<std::function<void()>> keys;
    for (const QString& text : {typed, scanned}) {
        for (QChar c : text)
            keys.emplace_back([search, c] { search->insert(QString(c)); });
        for (qsizetype i = 0; i < text.size(); ++i)
            keys.emplace_back([search] { search->backspace(); });
    }
    size_t next = 0;
    for (auto _ : state) {
        keys[next]();
        counter.frame();
        // Wraps around, so a long run replays the same cycle of keystrokes.
        next = (next + 1) % keys.size();
    }
}

// The five lines of every sale.
void fillCart(Counter& counter)
{
    // Line i is product p(100 i), whose barcode is 6291000000000 + 100 i; entering it i times
    // gives that line quantity i, the same quantities recordOnly asks for.
    QLineEdit* search = counter.screen->productArea()->searchField();
    for (int i = 1; i <= 5; ++i)
        for (int n = 0; n < i; ++n)
            search->setText(QString::number(6291000000000LL + 100 * i)); // a whole barcode adds at once
}

void ringUp(benchmark::State& state)
{
    if (!g_files->history)
        g_files->history = seededFile(g_files->dir, 5000, 1'000'000);
    // Each run writes its sales to a fresh copy, so every run starts from exactly 1 000 000 sales;
    // a copy left by an earlier run is removed first.
    const QString copy = g_files->dir.filePath(QStringLiteral("ring-up.db"));
    QFile::remove(copy);
    QFile::copy(*g_files->history, copy);
    {
        Counter counter(copy);
        CartPanel* panel = counter.screen->cartPanel();
        for (auto _ : state) {
            // Filling the cart and drawing it are left out; the time runs from the press of pay.
            state.PauseTiming();
            fillCart(counter);
            counter.frame();
            state.ResumeTiming();
            panel->payButton()->click();
            // Waits until the cart is empty and no submission is pending, both conditions being
            // needed for the fresh cart the goal describes.
            while (!counter.screen->cart().empty() || counter.screen->isSubmitting())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // Every sale should have printed at least one invoice.
        if (counter.printer->jobs < int(state.iterations()))
            state.SkipWithError("the invoices were not printed");
    }
    // Runs after the block has destroyed the application, so its database is no longer open on the
    // copy.
    QFile::remove(copy);
}

// The recording alone, through the same service the screen calls.
void recordOnly(benchmark::State& state)
{
    if (!g_files->history)
        g_files->history = seededFile(g_files->dir, 5000, 1'000'000);
    const QString copy = g_files->dir.filePath(QStringLiteral("record-only.db"));
    QFile::remove(copy);
    QFile::copy(*g_files->history, copy);
    {
        auto db = std::make_shared<AppDatabase>(copy);
        auto sales = std::make_shared<SaleService>(db, kTenant, newUuid, std::make_shared<SystemClock>(),
                                                   std::make_shared<FixedHostInfo>(QStringLiteral("bench-pos")));
        SaleRequest request{.employeeId = QStringLiteral("cashier"),
                            .paymentMethod = QStringLiteral("cash"),
                            .currencyCode = QStringLiteral("SDG"),
                            .currencyName = QStringLiteral("جنيه سوداني"),
                            .exchangeRate = 1.0};
        // The same products and quantities as fillCart puts in the cart.
        for (int i = 1; i <= 5; ++i)
            request.items.push_back(CartItem{.productId = QStringLiteral("p%1").arg(100 * i),
                                             .name = QStringLiteral("منتج"),
                                             .unitPrice = 1.25 * i,
                                             .quantity = double(i),
                                             .unit = QStringLiteral("piece")});
        for (auto _ : state) {
            // Each sale blocks until it is recorded; the first failure ends the run with its
            // message.
            const SaleResult result = QCoro::waitFor(sales->createSale(request));
            if (!result.success) {
                state.SkipWithError(result.message.value_or(QString()).toStdString().c_str());
                break;
            }
        }
        // Closed before the copy is removed.
        db->close();
    }
    QFile::remove(copy);
}

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the environment names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The screen is measured laid out right to left, with the dark theme.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(AppTheme::darkTheme());
    Files files;
    g_files = &files;

    benchmark::RegisterBenchmark("sale_screen/filter_5000_products/keystroke", filterPerKeystroke)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    benchmark::RegisterBenchmark("sale_screen/ring_up_5_lines/1000000_sales", ringUp)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    benchmark::RegisterBenchmark("sale_service/create_sale_5_lines/1000000_sales", recordOnly)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    // The goal is one frame, 16 ms per keystroke.
    bool met = reporter.printTime("filtering 5 000 products per keystroke, grid included",
                                  "sale_screen/filter_5000_products/keystroke", 0.016);
    met = reporter.printTime("ringing up 5 lines on 1 000 000 sales, pay to fresh cart",
                             "sale_screen/ring_up_5_lines/1000000_sales", 1.0)
        && met;
    // How much of the ring-up the recording is: a figure, not a goal.
    reporter.printSlowdown("the ring-up against its recording alone", "sale_screen/ring_up_5_lines/1000000_sales",
                           "sale_service/create_sale_5_lines/1000000_sales", std::nullopt);
    // Fails when any run was skipped or did not complete, as well as when a goal was missed.
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
