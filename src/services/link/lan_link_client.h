#pragma once

// A client device's side of the LAN link: one connection to the main cashier
// whose address was stored at pairing, introduced by a hello and tried again
// 5 s after every failed attempt or lost connection. Staff sign in through
// the main cashier; the table service's actions go out at once or wait, in
// order, for the next accepted hello; closes and order tickets are asked of
// the main cashier; and whatever it sends of its tables, sessions, lines,
// products, categories, open shift and company is mirrored into this
// device's own database and preferences (LinkClientMirror).
//
// Received lines are handled one after the other in their order, each only
// once the one before has been written, so a pushed table state never lands
// over a newer one.

#include "database/app_database.h"
#include "models/table_results.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "services/link/link_client_mirror.h"
#include "services/link/link_client_requests.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class QTcpSocket;

namespace norvelle {

class LinkLineConnection;

// The client's waits and limits; tests shorten them.
struct LanLinkClientOptions {
    std::chrono::milliseconds helloWait = std::chrono::seconds(6);
    std::chrono::milliseconds reconnectDelay = std::chrono::seconds(5);
    std::chrono::milliseconds snapshotTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds loginTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds printTimeout = std::chrono::seconds(20);
    std::chrono::milliseconds closeTimeout = std::chrono::seconds(20);
    // A longer line from the main cashier closes the connection.
    qsizetype maxLineBytes = qsizetype(64) << 20;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
};

class LanLinkClient : public QObject, public std::enable_shared_from_this<LanLinkClient> {
    Q_OBJECT
public:
    // Reads the preferences and opens nothing.
    LanLinkClient(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences);
    LanLinkClient(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                  LanLinkClientOptions options);
    ~LanLinkClient() override;

    // From an accepted hello until the connection is lost or closed.
    bool isConnected() const { return m_connected; }
    // The stored main-cashier address, when one is stored.
    std::optional<QString> hostIp() const;
    std::optional<qint64> hostPort() const;
    QString deviceName() const;
    // This installation's id: the stored one (read afresh, so a pairing
    // done by another client object counts), else "dev-<ms>" made at
    // construction and stored by connect.
    QString deviceId() const;
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The reason of the last refused hello ("invalid_token",
    // "device_limit_reached"); never cleared.
    const std::optional<QString>& lastRejectReason() const { return m_lastRejectReason; }
    // The table actions waiting for the next accepted hello.
    int queuedActionCount() const { return int(m_outbound.size()); }
    bool isReconnectScheduled() const { return m_reconnectTimer.isActive(); }

    // Stores the main cashier's address (and this device's name, when one is
    // given) and makes one connection attempt; true when admitted. An open
    // connection is closed first.
    QCoro::Task<bool> connect(QString host, qint64 port, std::optional<QString> deviceName = std::nullopt);
    // Ends the connection and the reconnecting; queued actions stay queued
    // and waiting requests run out their time.
    void disconnect();
    // Makes sure there is a connection: false without a stored address;
    // attempts started close together share one attempt.
    QCoro::Task<bool> reconnectIfConfigured();
    // Asks the main cashier for everything it mirrors here and applies it.
    QCoro::Task<void> requestSnapshot();
    QCoro::Task<bool> printTableOrderOnHost(QStringList itemIds, QString sessionId);
    // The signed-in staff member's row, stored here without any password;
    // absent on failure, with lastError telling why when the main cashier
    // said so.
    QCoro::Task<std::optional<LocalEmployee>> login(QString phone, QString password);

    // Carries a table action (written on this device already) to the main
    // cashier, now or after the next connection. Virtual so the table
    // service's tests can record what it hands over.
    virtual void sendAction(QString action, nlohmann::ordered_json payload);
    // Asks the main cashier to close a table session into a sale.
    virtual QCoro::Task<TableCloseResult> closeSessionOnHost(QString sessionId, QString paymentMethod,
                                                             double discountAmount, QString currencyCode,
                                                             QString currencyName, double exchangeRate,
                                                             std::optional<QString> bankAccount,
                                                             std::optional<QString> transactionRef);

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    // One connection attempt shared by everyone who asked for it meanwhile.
    struct Attempt {
        std::shared_ptr<LinkClientCompletion> done = std::make_shared<LinkClientCompletion>();
        bool admitted = false;
    };

    QCoro::Task<bool> attempt();
    QCoro::Task<bool> openAndGreet();
    void scheduleReconnect();
    void setConnected(bool connected);
    // Closes the connection without counting it as lost.
    void dropConnection();
    void onConnectionLost(LinkLineConnection* connection);
    void flushOutbound();
    bool write(const QByteArray& line);
    // Sends a request under a new id and waits for its answer; none on a
    // time-out.
    template <typename Request>
    QCoro::Task<std::optional<link::Message>> request(Request message, std::chrono::milliseconds timeout);
    QCoro::Task<void> handleLine(LinkLineConnection* connection, QString line);
    void answerHello(const link::HelloAck& ack);
    QCoro::Task<void> storeEmployee(link::LinkEmployee employee);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    LanLinkClientOptions m_options;
    LinkClientMirror m_mirror;
    LinkClientRequests m_requests;
    QString m_madeDeviceId;
    bool m_connected = false;
    QPointer<LinkLineConnection> m_connection;
    // The socket of an attempt still opening.
    QPointer<QTcpSocket> m_opening;
    // What the current attempt waits for: the socket to open, then the
    // hello's answer. Completed early when the attempt is cut short.
    std::shared_ptr<LinkClientAnswer> m_attemptStage;
    std::shared_ptr<Attempt> m_attempt;
    // Counts disconnects: an attempt that sees it change was called off.
    quint64 m_generation = 0;
    std::deque<QByteArray> m_outbound;
    QTimer m_reconnectTimer;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastRejectReason;
};

} // namespace norvelle
