// Export and restore of a big tenant (100 000 sales with 500 000 sale lines)
// against `sqlite3 <file> .dump` of the same database, on files in memory:
// the time of each, and the peak memory each adds to the process, against
// the size of the backup file.
//
// Goals: export and restore each within 3 times the dump's time; each one's
// peak memory growth under 4 times the backup file's size. Prints FAIL and
// exits non-zero when one is missed.
//
// Each of the three runs several times, in turn, and counts with its fastest
// run: a moment of load on a shared machine then slows one run, not the
// verdict, while code that is slower is slower in every run. The memory
// counts with the highest run.
//
// Options: --sales N (default 100000; five lines each), --runs N (default 3).

#include "database/app_database.h"
#include "services/backup/tenant_backup_service.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

using namespace norvelle;

namespace {

const QString kTenant = QStringLiteral("tenant-bench");

// The task's value; a failure ends the program with its reason.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    const auto guarded = [](QCoro::Task<T> running) -> QCoro::Task<T> {
        try {
            co_return co_await std::move(running);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            std::exit(2);
        }
    };
    return QCoro::waitFor(guarded(std::move(task)));
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
}

// The tenant's rows written straight through SQLite into a file whose schema
// the application made: a shift, a few staff, categories and products, and
// the sales with their lines.
void fill(const QString& path, int sales)
{
    {
        AppDatabase schema(path);
        await(schema.run([](db::Session&) { return 0; }));
    }
    sqlite3* db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    const QByteArray tenant = kTenant.toUtf8();
    const auto exec = [&](const QString& sql) { check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db); };
    exec(QStringLiteral("INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at) "
                        "VALUES ('%1', 'shift-1', 'emp-1', 'pos-1', 1733000000)").arg(kTenant));
    for (int i = 0; i < 5; ++i)
        exec(QStringLiteral("INSERT INTO local_employees (beneficiary_id, id, full_name, username, pin_hash, updated_at) "
                            "VALUES ('%1', 'emp-%2', 'موظف %2', 'user%2', 'hash', 1733000000)").arg(kTenant).arg(i));
    for (int i = 0; i < 50; ++i)
        exec(QStringLiteral("INSERT INTO local_products (beneficiary_id, id, name, price, updated_at) "
                            "VALUES ('%1', 'product-%2', 'صنف رقم %2', %3, 1733000000)")
                 .arg(kTenant).arg(i).arg(1.5 + i));

    sqlite3_stmt* sale = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                             "invoice_number, shift_id, employee_id, total_amount, payment_method, base_amount, created_at) "
                             "VALUES (?1, ?2, 'pos-1', ?3, ?4, 'shift-1', 'emp-1', ?5, 'cash', ?5, ?6)",
                             -1, &sale, nullptr),
          db);
    sqlite3_stmt* line = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                             -1, &line, nullptr),
          db);
    for (int n = 1; n <= sales; ++n) {
        const QByteArray event = QStringLiteral("4f1c2a9e-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toUtf8();
        const QByteArray invoice = QStringLiteral("POS-pos1-%1").arg(n).toUtf8();
        double total = 0;
        for (int k = 0; k < 5; ++k) {
            const QByteArray id = event + '-' + QByteArray::number(k);
            const QByteArray product = "product-" + QByteArray::number((n + k) % 50);
            const double quantity = 1 + (n + k) % 3;
            const double price = 1.5 + (n + k) % 50;
            total += quantity * price;
            sqlite3_bind_text(line, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, event.constData(), int(event.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 3, product.constData(), int(product.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 4, quantity);
            sqlite3_bind_double(line, 5, price);
            sqlite3_bind_double(line, 6, quantity * price);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
        sqlite3_bind_text(sale, 1, tenant.constData(), int(tenant.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 2, event.constData(), int(event.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(sale, 3, n);
        sqlite3_bind_text(sale, 4, invoice.constData(), int(invoice.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(sale, 5, total);
        sqlite3_bind_int64(sale, 6, 1733000000 + n * 60);
        check(sqlite3_step(sale), db);
        sqlite3_reset(sale);
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(line);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The process's memory from /proc/self/status, in bytes.
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

// One phase: its time, and how far the resident memory rose above where it
// stood at its start (the peak is reset first).
struct Phase {
    double seconds = 0;
    qint64 peakGrowth = 0;

    // Another run of the same work: its best time, its worst memory.
    void add(const Phase& run)
    {
        seconds = seconds == 0 ? run.seconds : std::min(seconds, run.seconds);
        peakGrowth = std::max(peakGrowth, run.peakGrowth);
    }
};

template <typename F>
Phase measure(F body)
{
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        std::printf("note: the peak memory could not be reset; its figure is the process's peak\n");
    reset.close();
    const qint64 before = statusBytes("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    body();
    Phase phase;
    phase.seconds = double(timer.nsecsElapsed()) / 1e9;
    phase.peakGrowth = statusBytes("VmHWM:") - before;
    return phase;
}

double dumpSeconds(const QString& database, const QString& out)
{
    QProcess dump;
    dump.setStandardOutputFile(out);
    QElapsedTimer timer;
    timer.start();
    dump.start(QStringLiteral("sqlite3"), {database, QStringLiteral(".dump")});
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 .dump failed (is the sqlite3 program installed?): %s\n",
                     qPrintable(dump.errorString()));
        std::exit(2);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The machine's load: figures taken on a busy machine are slower than they
// would be alone, and say so.
void printLoad(const char* when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s\n", when, load.readLine().trimmed().constData());
}

bool report(const char* what, const Phase& phase, double dump, qint64 fileSize)
{
    const double slowdown = phase.seconds / dump;
    const double memory = double(phase.peakGrowth) / double(fileSize);
    const bool met = slowdown <= 3.0 && memory < 4.0;
    std::printf("%-8s %7.3f s  = %5.2fx the dump (goal <= 3x)   peak memory +%6.1f MB = %4.2fx the file (goal < 4x)   %s\n",
                what, phase.seconds, slowdown, double(phase.peakGrowth) / 1e6, memory, met ? "ok" : "FAIL");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int sales = 100000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--sales") == 0)
            sales = std::atoi(argv[i + 1]);
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }

    QTemporaryDir dir(QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-backup-bench-XXXXXX"));
    const QString database = dir.filePath(QStringLiteral("shop.db"));
    const QString backupFile = dir.filePath(QStringLiteral("backup.json"));
    printLoad("at the start");
    fill(database, sales);
    std::printf("%d sales, %d sale lines; database %.1f MB\n", sales, sales * 5,
                double(QFileInfo(database).size()) / 1e6);

    auto db = std::make_shared<AppDatabase>(database);
    auto service = std::make_shared<TenantBackupService>(db);
    await(db->run([](db::Session&) { return 0; })); // opened before the clocks start

    const QString dumpFile = dir.filePath(QStringLiteral("dump.sql"));
    double dump = 0;
    Phase exported;
    Phase restored;
    qint64 rows = 0;
    for (int run = 1; run <= runs; ++run) {
        const double dumped = dumpSeconds(database, dumpFile);
        dump = run == 1 ? dumped : std::min(dump, dumped);
        const Phase exporting = measure([&] {
            auto file = std::make_shared<const TenantBackupFile>(
                await(service->exportFile(kTenant, QStringLiteral("مطعم"))));
            await(TenantBackupService::saveTo(file, backupFile));
            rows = file->totalRows;
        });
        exported.add(exporting);
        double reading = 0;
        const Phase restoring = measure([&] {
            QElapsedTimer timer;
            timer.start();
            TenantBackup backup = await(service->loadSource(backupFile, kTenant));
            reading = double(timer.nsecsElapsed()) / 1e9;
            await(service->restore(std::move(backup), kTenant));
        });
        restored.add(restoring);
        std::printf("run %d: dump %.3f s, export %.3f s, restore %.3f s (%.3f s reading the file, %.3f s checking "
                    "and writing the rows)\n",
                    run, dumped, exporting.seconds, restoring.seconds, reading, restoring.seconds - reading);
    }
    const qint64 fileSize = QFileInfo(backupFile).size();
    std::printf("sqlite3 .dump %.1f MB of SQL; backup file %.1f MB, %lld rows; the fastest of %d runs count\n",
                double(QFileInfo(dumpFile).size()) / 1e6, double(fileSize) / 1e6, static_cast<long long>(rows),
                runs);

    printLoad("at the end");
    const bool exportMet = report("export", exported, dump, fileSize);
    const bool restoreMet = report("restore", restored, dump, fileSize);
    db->close();
    if (!exportMet || !restoreMet) {
        std::printf("FAIL\n");
        return 1;
    }
    return 0;
}
