#pragma once

// The main cashier's side of the LAN link: a TCP server that admits waiter
// and client devices showing the link access token, up to the device limit,
// signs their staff in, sends them snapshots, replays their table actions,
// closes sessions and prints tickets for them, and pushes the table state to
// every admitted device whenever tables, order lines or shifts change.
//
// A stranger on the shop network costs little: a line over 1 MiB (over
// 4 KiB before the hello is accepted), a connection without an accepted
// hello in 5 s, the longest waiting connection when a 33rd arrives and a
// device that leaves 8 MiB unread are closed without a word, and whatever a
// peer names is checked before anything is written.

#include "database/app_database.h"
#include "link/messages.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "services/link/link_line_connection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QTcpServer;

namespace norvelle {

class LinkHostRequests;
class PrinterService;
class TableService;

// A waiter device the host has admitted.
struct LinkedDeviceInfo {
    QString deviceName;

    bool operator==(const LinkedDeviceInfo&) const = default;
};

// Where and how the host listens. Tests give port 0 (any free port), short
// deadlines and an address of their own.
struct LanLinkHostOptions {
    std::vector<quint16> ports = {8781, 8782, 8783, 8784, 8785};
    LinkConnectionLimits limits;
    // Connections still waiting for their hello beyond this many: the one
    // that has waited longest is closed as another arrives.
    int maxWaiting = 32;
    // The machine's LAN address; systemLanAddress when empty.
    std::function<QString()> lanAddress;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
};

class LanLinkHost : public QObject, public std::enable_shared_from_this<LanLinkHost> {
    Q_OBJECT
public:
    // printer may be null: then nothing is printed for the devices and their
    // ticket requests are answered with false.
    LanLinkHost(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                std::shared_ptr<TableService> tableService, std::shared_ptr<PrinterService> printer = nullptr,
                LanLinkHostOptions options = {});
    ~LanLinkHost() override;

    bool isRunning() const { return m_running; }
    // The LAN address and the port; meaningful while running.
    QString hostAddress() const { return m_hostAddress; }
    int port() const { return m_port; }
    // The admitted devices, in the order they were admitted; empty when stopped.
    const std::vector<LinkedDeviceInfo>& linkedDevices() const { return m_linkedDevices; }
    // The stored "max_linked_devices", read afresh; 2 when it is absent or
    // not a whole number above 0.
    int maxDevices() const;
    int stopCount() const { return m_stops; }

    // What a waiter device scans to pair: the host's address and port, its
    // session and the access token (made on first need, see
    // ensureLinkAccessToken, which may throw PreferencesError). The device
    // name defaults to "الكاشير الرئيسي".
    nlohmann::ordered_json buildQrPayload(std::optional<QString> deviceName = std::nullopt) const;

    // Listens on the port it last served when that one is in the list and
    // free (stored in the preferences, so the paired devices find it again
    // after a restart), else on the first free port of the list; stays
    // stopped, quietly, when none binds.
    QCoro::Task<void> start();
    // Closes every connection and the listening socket, then reports stopped.
    QCoro::Task<void> stop();

Q_SIGNALS:
    void runningChanged(bool running);
    void linkedDevicesChanged();

private:
    std::vector<quint16> portsToTry() const;
    void rememberPort();
    void accept();
    void forget(LinkLineConnection* connection);
    void publishDevices();
    void admit(LinkLineConnection* connection, const QString& token, const QString& deviceId,
               const QString& deviceName);
    QCoro::Task<void> handleLine(LinkLineConnection* connection, QString line);
    // Prints a device's order ticket and answers it, unless the host or the
    // connection is gone by then; holds neither while it waits.
    static QCoro::Task<void> printForDevice(std::weak_ptr<LanLinkHost> host, std::shared_ptr<LinkHostRequests> requests,
                                            QPointer<LinkLineConnection> connection, quint64 run,
                                            link::PrintTableOrder request);
    QCoro::Task<void> broadcast();
    // Whether a request that started in run `run` may still answer this connection.
    bool stillServing(const QPointer<LinkLineConnection>& connection, quint64 run) const;
    void send(LinkLineConnection* connection, const QByteArray& line);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<TableService> m_tableService;
    std::shared_ptr<PrinterService> m_printer;
    // Answers the requests of one run; retired at each stop.
    std::shared_ptr<LinkHostRequests> m_requests;
    LanLinkHostOptions m_options;
    bool m_running = false;
    QString m_hostAddress = QStringLiteral("127.0.0.1");
    int m_port = 8781;
    QString m_sessionId;
    QTcpServer* m_server = nullptr;
    // Every open connection, and the admitted ones in the order of admission.
    std::vector<LinkLineConnection*> m_connections;
    std::vector<LinkLineConnection*> m_clients;
    QMetaObject::Connection m_watch;
    // Counts starts and stops, so a request can tell the run it began in.
    quint64 m_run = 0;
    std::vector<LinkedDeviceInfo> m_linkedDevices;
    int m_stops = 0;
};

} // namespace norvelle
