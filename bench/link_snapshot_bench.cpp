// A client device asking the main cashier for a snapshot of 5 000 products,
// 100 tables and 10 000 closed sessions, from the request until it is applied
// to the device's fresh database: the line arriving over loopback, cut,
// decoded and written. The database file lives in memory, where the cost of
// the writes shows. Also prints how much the process's peak memory grew.
//
// Exits non-zero when applying takes 1 s or more.

#include "database/app_database.h"
#include "link/message_codec.h"
#include "services/link/lan_link_client.h"
#include "support/await_each.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace norvelle;

namespace {

// kProducts both sizes the snapshot and is the row count checked after applying, so the two stay
// in step. Product i gets category i % 40 + 1: product 1 gets category 2, product 40 gets category
// 1, so all 40 categories are used.
constexpr int kProducts = 5'000;
constexpr int kTables = 100;
constexpr int kClosedSessions = 10'000;
const QString kToken = QStringLiteral("bench-token-0123456789abcdef");

// The snapshot as the main cashier writes it, with a placeholder for the request id.
QByteArray snapshotLine()
{
    // A fixed moment keeps the line the same on every run, so its size and the work of applying it
    // do not vary.
    const QDateTime at(QDate(2025, 3, 1), QTime(9, 30));
    link::Snapshot snapshot;
    // The placeholder is swapped for each request's id. QByteArray::replace changes every
    // occurrence, so this text must appear nowhere else in the line.
    snapshot.requestId = QStringLiteral("REQUEST-ID");
    for (int i = 1; i <= 40; ++i)
        snapshot.categories.rows.push_back({QStringLiteral("category-%1").arg(i), QStringLiteral("قسم %1").arg(i), at});
    for (int i = 1; i <= kProducts; ++i)
        snapshot.products.rows.push_back({QStringLiteral("product-%1").arg(i), QStringLiteral("category-%1").arg(i % 40 + 1),
                                          QStringLiteral("صنف رقم %1").arg(i), QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0')),
                                          12.5 + i % 7, QStringLiteral("piece"), at});
    for (int i = 1; i <= kTables; ++i)
        snapshot.tables.rows.push_back(
            {QStringLiteral("table-%1").arg(i), QString::number(i), 4, QStringLiteral("available"), at});
    // Session i sits at table i % kTables + 1, opens i minutes after `at` and closes 1800 s later.
    // Session 100, for example, gets table-1 and waiter-0 and opens 6000 s after `at`.
    for (int i = 1; i <= kClosedSessions; ++i)
        snapshot.sessions.rows.push_back({QStringLiteral("session-%1").arg(i), QStringLiteral("table-%1").arg(i % kTables + 1),
                                          QStringLiteral("waiter-%1").arg(i % 5), QStringLiteral("shift-1"),
                                          QStringLiteral("closed"), at.addSecs(i * 60), at.addSecs(i * 60 + 1800)});
    snapshot.openShift.row = link::ShiftRow{QStringLiteral("shift-1"), QStringLiteral("employee-1"),
                                            QStringLiteral("host"), at, 500};
    snapshot.hostSettings.row = link::HostSettings{QStringLiteral("مطعم النيل"), std::nullopt};
    return link::encodeLine(snapshot);
}

// A main cashier that admits every device and answers its snapshot requests
// with the prepared line, all but the first of each connection: that one,
// sent by the device on its own as it connects, is left unanswered so that
// only the measured request fills the database.
class SnapshotServer {
public:
    explicit SnapshotServer(QByteArray snapshot) : m_snapshot(std::move(snapshot))
    {
        // Port 0 lets the system pick a free port. port() reports that port, which is then written
        // into the client's preferences.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection has its own counter. The shared_ptr keeps it alive as long as
                // the readyRead lambda that holds a copy.
                auto asked = std::make_shared<int>(0);
                // Passing the socket as context drops this connection when the socket is
                // destroyed.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, asked] { answer(socket, *asked); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void answer(QTcpSocket* socket, int& asked)
    {
        // The loop handles several lines arriving in one readyRead. A partial line stays buffered
        // until the rest arrives.
        while (socket->canReadLine()) {
            // With exceptions off, a malformed line parses to a discarded value, which is not an
            // object. Its type then reads as empty, and the line is ignored.
            const auto message = nlohmann::json::parse(socket->readLine().toStdString(), nullptr, false);
            const std::string type = message.is_object() ? message.value("type", "") : "";
            if (type == "hello") {
                socket->write("{\"type\":\"hello_ack\",\"status\":\"connected\"}\n");
            } else if (type == "snapshot_request" && ++asked > 1) {
                // Replacing the id in a copy keeps the placeholder in m_snapshot for later
                // requests.
                QByteArray line = m_snapshot;
                line.replace("REQUEST-ID", QByteArray::fromStdString(message.value("requestId", "")));
                socket->write(line);
            }
        }
    }

    QTcpServer m_server;
    QByteArray m_snapshot;
};

// The benchmark is a plain function, so it reaches the server and folder through these globals,
// which main sets before running.
SnapshotServer* g_server = nullptr;
QString g_folder;
long g_peakGrowthKb = 0;

// ru_maxrss is a peak, so it never falls. Growth is the rise across the timed part, and it reads 0
// when an earlier peak was already higher.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void applySnapshot(benchmark::State& state)
{
    int run = 0;
    bench::awaitEach(state, [&]() -> QCoro::Task<void> {
        state.PauseTiming();
        // Each run gets a new numbered file (client-1.db, client-2.db and so on), so every apply
        // starts from an empty database.
        auto fresh = std::make_shared<AppDatabase>(g_folder + QStringLiteral("/client-%1.db").arg(++run));
        // Awaiting a first query opens the database before timing resumes, so that cost is not
        // counted.
        auto schema = fresh->customSelect(QStringLiteral("PRAGMA user_version"));
        co_await std::move(schema);
        auto preferences = PreferencesStore::inMemory();
        preferences->setString(QStringLiteral("link_host_ip"), QStringLiteral("127.0.0.1"));
        preferences->setInt(QStringLiteral("link_host_port"), g_server->port());
        preferences->setString(QStringLiteral("link_access_token"), kToken);
        LanLinkClientOptions options;
        // The long timeout lets a slow apply finish and be reported rather than cut off.
        options.snapshotTimeout = std::chrono::seconds(30);
        auto measured = std::make_shared<LanLinkClient>(fresh, preferences, options);
        auto connecting = measured->reconnectIfConfigured();
        // SkipWithError only marks the run; the steps after it still execute.
        if (!co_await std::move(connecting))
            state.SkipWithError("the client was not admitted");
        const long before = peakKb();
        state.ResumeTiming();

        auto asking = measured->requestSnapshot();
        co_await std::move(asking);

        state.PauseTiming();
        g_peakGrowthKb = std::max(g_peakGrowthKb, peakKb() - before);
        auto products = fresh->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM local_products"));
        // Only the products table is checked; a count other than kProducts marks the run as
        // failed.
        const auto counted = co_await std::move(products);
        if (counted.front().integer(QStringLiteral("n")) != kProducts)
            state.SkipWithError("the snapshot was not applied");
        // Disconnecting and closing happen untimed, before the next run opens its own file.
        measured->disconnect();
        fresh->close();
        state.ResumeTiming();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QTemporaryDir replaces XXXXXX with a unique name and removes the folder when main returns.
    QTemporaryDir dir{QString::fromStdString(bench::ramFolder()) + QStringLiteral("/norvelle-snapshot-bench-XXXXXX")};
    g_folder = dir.path();
    // The line is built once, before any run, so encoding it is never timed.
    const QByteArray line = snapshotLine();
    std::printf("snapshot line: %.1f MiB\n", double(line.size()) / (1024.0 * 1024.0));
    SnapshotServer server(line);
    g_server = &server;

    // Three iterations over three repetitions give nine applies, each on its own file. Real time
    // is used because the work waits on the socket and on the database worker.
    benchmark::RegisterBenchmark("apply_snapshot/5000_products_100_tables_10000_sessions", applySnapshot)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("peak memory growth while applying: %.1f MiB\n", double(g_peakGrowthKb) / 1024.0);
    const bool met = reporter.printTime("a snapshot of 5 000 products, 100 tables and 10 000 closed sessions applied",
                                        "apply_snapshot/5000_products_100_tables_10000_sessions", 1.0);
    if (!met)
        std::printf("FAIL: applying the snapshot took 1 s or more\n");
    // The exit code is 0 only when every run completed and the goal was met.
    return reporter.everyRunCompleted() && met ? 0 : 1;
}
