// One device of the LAN link as its own process: the program's core (the
// provider graph over its own database file and preferences file, found
// through HOME and the XDG folders like the real program's) without a window.
//
//   link_peer host                 seeds a main cashier that has no tenant
//                                  (a waiter, a product, a table, an open
//                                  shift) and no printer, serves on a free
//                                  loopback port and answers {"port", "token"}
//   link_peer client PORT TOKEN    becomes a client device of that host and
//                                  answers {"connected"}
//
// Then one command per line on stdin, one JSON line answered on stdout for
// each, in order: "dump" (both), "close SESSION" (both), "login PHONE
// PASSWORD", "open TABLE", "add SESSION PRODUCT QUANTITY", "offline",
// "online" (client), "quit". The peer also ends when its stdin closes, so it
// never outlives its test.
//
// The main cashier's invoices go to a print dialog, for want of a printer,
// which keeps the event loop turning for a moment before it answers, as the
// toolkit's dialog does while a person chooses; "dump" says how many it took.

#include "services/link/e2e/peer_state.h"
#include "platform/fake_connectivity_monitor.h"
#include "printing/printing_fakes.h"
#include "platform/in_memory_secret_store.h"
#include "providers/app_providers.h"
#include "services/link/link_access_token.h"
#include "services/auth/phone_authentication.h"
#include "util/fire_and_forget.h"
#include "util/json_values.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <memory>
#include <iostream>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace norvelle::peer {
namespace {

using json = nlohmann::ordered_json;

const QString kWaiterId = QStringLiteral("waiter-1");
const QString kWaiterPhone = QStringLiteral("0912000001");
const QString kWaiterPassword = QStringLiteral("1234");

class LinkPeer {
public:
    void enqueue(QString line)
    {
        m_pending.push_back(std::move(line));
        if (!m_busy)
            fireAndForget(pump(), QStringLiteral("link peer"));
    }

private:
    // One command at a time, so the answers come in the order of the commands.
    QCoro::Task<void> pump()
    {
        m_busy = true;
        while (!m_pending.empty()) {
            const QStringList words = m_pending.front().split(u' ', Qt::SkipEmptyParts);
            m_pending.pop_front();
            json answer;
            try {
                answer = co_await run(words);
            } catch (const std::exception& e) {
                answer = {{"error", e.what()}};
            }
            std::cout << answer.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
        }
        m_busy = false;
    }

    QCoro::Task<json> run(QStringList words)
    {
        const QString command = words.value(0);
        if (command == u"host")
            co_return co_await startHost();
        if (command == u"client" && words.size() == 3)
            co_return co_await startClient(words[1].toUShort(), words[2]);
        if (!m_graph)
            co_return json{{"error", "not started"}};
        if (command == u"dump")
            co_return co_await dump();
        if (command == u"close" && words.size() == 2)
            co_return co_await close(words[1]);
        if (command == u"login" && words.size() == 3)
            co_return co_await login(words[1], words[2]);
        if (command == u"open" && words.size() == 2)
            co_return co_await open(words[1]);
        if (command == u"add" && words.size() == 4)
            co_return co_await add(words[1], words[2], words[3].toDouble());
        if (command == u"offline" || command == u"online")
            co_return co_await setOnline(command == u"online");
        if (command == u"quit") {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            co_return json::object();
        }
        co_return json{{"error", "unknown command: " + words.join(u' ').toStdString()}};
    }

    void buildGraph()
    {
        PlatformServices platform;
        platform.preferences = m_preferences;
        platform.printerBackend = std::make_shared<testing::FakePrinterBackend>();
        m_printDialog->answer = [](const testing::SentJob&) {
            QEventLoop choosing;
            QTimer::singleShot(300, &choosing, &QEventLoop::quit);
            choosing.exec();
            return true;
        };
        platform.printDialog = m_printDialog;
        // Offline and without a keychain: the cloud takes no part in the link.
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(false);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        m_graph = std::make_unique<ProviderGraph>(std::move(platform));
    }

    QCoro::Task<json> startHost()
    {
        buildGraph();
        const auto db = m_graph->database.read();
        const QDateTime now = QDateTime::currentDateTime();
        auto waiter = LocalEmployeesCompanion::insert(kWaiterId, QStringLiteral("سارة"), QStringLiteral("sara"),
                                                      passwordHash(kWaiterPassword), now);
        waiter.phone = kWaiterPhone;
        waiter.role = QStringLiteral("waiter");
        co_await db->insert(waiter);
        co_await db->insert(LocalProductsCompanion::insert(QStringLiteral("tea"), QStringLiteral("شاي"), 5.0, now));
        co_await db->insert(LocalTablesCompanion::insert(QStringLiteral("table-1"), QStringLiteral("1"), now));
        co_await db->insert(LocalShiftsCompanion::insert(QStringLiteral("shift-1"), kWaiterId, QStringLiteral("host"), now));

        // Its own free port, so tests running side by side never meet.
        LanLinkHostOptions options;
        options.ports = {0};
        options.lanAddress = [] { return QStringLiteral("127.0.0.1"); };
        m_host = std::make_shared<LanLinkHost>(db, m_preferences, m_graph->tableService.read(),
                                               m_graph->printerService.read(), options);
        const QString token = ensureLinkAccessToken(*m_preferences);
        co_await m_host->start();
        if (!m_host->isRunning())
            co_return json{{"error", "the host did not start"}};
        co_return json{{"port", m_host->port()}, {"token", token.toStdString()}};
    }

    QCoro::Task<json> startClient(quint16 port, QString token)
    {
        // What pairing leaves behind: the role and the host's token.
        m_preferences->setString(QStringLiteral("device_role"), QStringLiteral("client"));
        m_preferences->setString(QStringLiteral("link_access_token"), token);
        buildGraph();
        const auto client = m_graph->lanLinkClient.read();
        const bool connected = co_await client->connect(QStringLiteral("127.0.0.1"), port, QStringLiteral("جهاز الاختبار"));
        co_return json{{"connected", connected}};
    }

    QCoro::Task<json> dump()
    {
        json state = co_await readState(m_graph->database.read());
        if (const auto client = m_graph->lanLinkClient.read())
            state["connected"] = client->isConnected();
        else
            state["printed"] = m_printDialog->jobs.size();
        co_return state;
    }

    QCoro::Task<json> setOnline(bool online)
    {
        const auto client = m_graph->lanLinkClient.read();
        if (!client)
            co_return json{{"error", "not a client device"}};
        if (!online) {
            client->disconnect();
            co_return json::object();
        }
        const bool connected = co_await client->reconnectIfConfigured();
        co_return json{{"connected", connected}};
    }

    QCoro::Task<ProductsById> products()
    {
        const auto db = m_graph->database.read();
        ProductsById byId;
        for (const LocalProduct& p : co_await db->get(db::select(db->localProducts())))
            byId.insert(p.id, p);
        co_return byId;
    }

    QCoro::Task<json> close(QString sessionId)
    {
        const ProductsById byId = co_await products();
        const TableCloseResult result = co_await m_graph->tableService.read()->closeSession(
            sessionId, QStringLiteral("cash"), 0.0, std::nullopt, std::nullopt, byId);
        co_return json{{"success", result.success},
                       {"error", textOrNull(result.error)},
                       {"invoiceNumber", textOrNull(result.saleResult ? result.saleResult->invoiceNumber : std::nullopt)}};
    }

    QCoro::Task<json> login(QString phone, QString password)
    {
        const auto auth = m_graph->authService.read();
        const std::optional<LocalEmployee> user = co_await auth->loginWithPhoneAndPassword(phone, password);
        if (user) {
            m_waiterId = user->id;
            m_graph->currentUser.set(user);
        }
        co_return json{{"employeeId", textOrNull(user ? std::optional(user->id) : std::nullopt)},
                       {"error", textOrNull(auth->lastError())}};
    }

    QCoro::Task<json> open(QString tableId)
    {
        const std::optional<LocalShift> shift = co_await m_graph->shiftService.read()->getOpenShift();
        if (!shift)
            co_return json{{"error", "no open shift"}};
        const LocalTableSession session = co_await m_graph->tableService.read()->openSession(tableId, m_waiterId, shift->id);
        co_return json{{"sessionId", session.id.toStdString()}};
    }

    QCoro::Task<json> add(QString sessionId, QString productId, double quantity)
    {
        const ProductsById byId = co_await products();
        if (!byId.contains(productId))
            co_return json{{"error", "unknown product"}};
        co_await m_graph->tableService.read()->addOrderItem(sessionId, byId.value(productId), quantity, m_waiterId);
        co_return json::object();
    }

    std::shared_ptr<PreferencesStore> m_preferences = PreferencesStore::open(PreferencesStore::defaultFilePath());
    std::unique_ptr<ProviderGraph> m_graph;
    std::shared_ptr<LanLinkHost> m_host;
    std::shared_ptr<testing::FakePrintDialog> m_printDialog = std::make_shared<testing::FakePrintDialog>();
    QString m_waiterId;
    std::deque<QString> m_pending;
    bool m_busy = false;
};

} // namespace
} // namespace norvelle::peer

int main(int argc, char** argv)
{
    // Invoices are drawn as PDF documents, which takes a GUI application;
    // the peer never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Norvelle"));

    auto peer = std::make_unique<norvelle::peer::LinkPeer>();
    peer->enqueue(QCoreApplication::arguments().mid(1).join(u' '));

#ifdef __linux__
    // A test that dies leaves no peer behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // stdin is read on a thread of its own; every line is handed to the
    // event loop, and its end ends the peer: at once when the loop is free,
    // a few seconds later in any case.
    std::thread([target = peer.get()] {
        std::string line;
        while (std::getline(std::cin, line))
            QMetaObject::invokeMethod(qApp, [target, l = QString::fromStdString(line)] { target->enqueue(l); },
                                      Qt::QueuedConnection);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::_Exit(3);
    }).detach();

    const int code = app.exec();
    // The database and the link close here; the reading thread may still
    // wait on stdin, so the process ends without tearing the application
    // object down under it.
    peer.reset();
    std::cout.flush();
    std::_Exit(code);
}
