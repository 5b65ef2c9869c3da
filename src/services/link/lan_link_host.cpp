/*
 * Runs the main cashier's end of the LAN link. start binds a QTcpServer on the first port that
 * listens, preferring the port last served, and builds a fresh LinkHostRequests for the run.
 * accept wraps each incoming socket in a LinkLineConnection whose lines reach handleLine, which
 * decodes them, admits devices on a valid hello and hands the requests of admitted devices to
 * LinkHostRequests. A tablesUpdated signal that touches a watched table starts broadcast, which
 * pushes the table state and the open sessions' lines to every admitted client. m_run is bumped at
 * each start and stop, so a coroutine resuming after either sends nothing.
 */
#include "services/link/lan_link_host.h"

#include "link/message_codec.h"
#include "link/pairing_payload.h"
#include "platform/lan_address.h"
#include "services/link/link_access_token.h"
#include "services/link/link_host_requests.h"
#include "services/phone/phone_bridge_protocol.h"
#include "util/fire_and_forget.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <limits>

namespace norvelle {

namespace {

// The port this main cashier's host last served: its paired devices look for
// it there.
const QString kServedPortKey = QStringLiteral("link_served_port");

// A tablesUpdated signal that names any of these tables starts a broadcast; changes to other
// tables alone push nothing.
const QSet<QString> kWatchedTables = {QStringLiteral("local_tables"), QStringLiteral("local_table_sessions"),
                                      QStringLiteral("local_table_order_items"), QStringLiteral("local_shifts")};

QByteArray lineOf(const link::Message& message)
{
    return link::encodeLine(message);
}

} // namespace

LanLinkHost::LanLinkHost(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                         std::shared_ptr<TableService> tableService, std::shared_ptr<PrinterService> printer,
                         LanLinkHostOptions options)
    : m_database(std::move(database)), m_preferences(std::move(preferences)), m_tableService(std::move(tableService)),
      m_printer(std::move(printer)), m_options(std::move(options))
{
}

LanLinkHost::~LanLinkHost()
{
    // Connections are children; they must not call back into a host being destroyed.
    for (LinkLineConnection* connection : m_connections)
        connection->disconnect(this);
}

int LanLinkHost::maxDevices() const
{
    // Used when the preference is absent, of another type, or outside 1..INT_MAX: a stored 5 gives
    // 5, while a stored 0 or 3000000000 gives 2.
    constexpr int fallback = 2;
    try {
        const std::optional<qint64> stored = m_preferences->getInt(QStringLiteral("max_linked_devices"));
        if (stored && *stored > 0 && *stored <= std::numeric_limits<int>::max())
            return static_cast<int>(*stored);
    } catch (const PreferenceTypeError&) {
    }
    return fallback;
}

nlohmann::ordered_json LanLinkHost::buildQrPayload(std::optional<QString> deviceName) const
{
    link::PairingPayload payload{m_sessionId, m_hostAddress, m_port, ensureLinkAccessToken(*m_preferences)};
    if (deviceName)
        payload.deviceName = *deviceName;
    return link::pairingPayloadJson(payload);
}

QCoro::Task<void> LanLinkHost::start()
{
    // The host must be owned by a std::shared_ptr, because shared_from_this throws
    // std::bad_weak_ptr otherwise.
    const auto self = shared_from_this();
    // A second start while running keeps the current server, port and session id.
    if (m_running)
        co_return;
    m_hostAddress = m_options.lanAddress ? m_options.lanAddress() : systemLanAddress();
    const QDateTime now = QDateTime::currentDateTime();
    // Joins the epoch milliseconds with the millisecond part of a second clock read. For example,
    // epoch 1000123 ms and a second read in the same millisecond give session-1000123-123.
    m_sessionId = QStringLiteral("session-%1-%2")
                      .arg(now.toMSecsSinceEpoch())
                      .arg(QDateTime::currentDateTime().time().msec());
    auto* server = new QTcpServer(this);
    for (quint16 port : portsToTry()) {
        // Listens on every IPv4 interface, and a port that will not bind is skipped. A port of 0
        // lets the system choose, and serverPort then reports the port it chose.
        if (!server->listen(QHostAddress::AnyIPv4, port))
            continue;
        m_server = server;
        m_port = server->serverPort();
        rememberPort();
        // Each run gets its own request handler, because stop retired the previous one.
        m_requests = std::make_shared<LinkHostRequests>(m_database, m_preferences, m_tableService, m_printer,
                                                        m_options.clock);
        // The new run number makes stillServing false for anything begun in an earlier run.
        ++m_run;
        m_running = true;
        // Connected only after listen succeeded and m_server was set, since accept reads m_server.
        connect(server, &QTcpServer::newConnection, this, &LanLinkHost::accept);
        // The handle is kept so stop can drop this watch. Each matching update starts an
        // independent broadcast, whose errors are only logged.
        m_watch = connect(m_database.get(), &db::DatabaseBase::tablesUpdated, this, [this](const QSet<QString>& tables) {
            if (tables.intersects(kWatchedTables))
                fireAndForget(broadcast(), QStringLiteral("LAN host push error"));
        });
        Q_EMIT runningChanged(true);
        co_return;
    }
    // Every port is taken: stay stopped; the settings go on offering a start.
    delete server;
}

std::vector<quint16> LanLinkHost::portsToTry() const
{
    std::vector<quint16> ports = m_options.ports;
    // A stored value of the wrong type counts as no stored port.
    std::optional<qint64> last;
    try {
        last = m_preferences->getInt(kServedPortKey);
    } catch (const PreferenceTypeError&) {
    }
    // The paired devices know the last port: it comes first while it is one
    // of the host's own.
    const auto served = last ? std::find(ports.begin(), ports.end(), *last) : ports.end();
    // Rotating [begin, served+1) moves the served port to the front and keeps the others in order:
    // with 8783 stored, {8781, 8782, 8783} becomes {8783, 8781, 8782}. A stored 0 stays in place,
    // and so does a port that is not in the list.
    if (served != ports.end() && *served != 0)
        std::rotate(ports.begin(), served, served + 1);
    return ports;
}

void LanLinkHost::rememberPort()
{
    try {
        m_preferences->setInt(kServedPortKey, m_port);
    } catch (const PreferencesError& e) {
        // The host serves all the same; the next start may pick another port.
        qWarning().noquote() << "LAN host: the port served could not be stored:" << e.what();
    }
}

QCoro::Task<void> LanLinkHost::stop()
{
    const auto self = shared_from_this();
    // Counts every call, including a stop on a host that is already stopped.
    ++m_stops;
    // Requests still awaiting will find a different run in stillServing, so their answers are
    // dropped.
    ++m_run;
    QObject::disconnect(m_watch);
    // Requests still running write nothing more.
    if (m_requests)
        m_requests->retire();
    m_requests.reset();
    // The lists are emptied first, and each connection is disconnected before it closes, so its
    // closed signal cannot run forget on lists being torn down.
    const std::vector<LinkLineConnection*> open = std::exchange(m_connections, {});
    m_clients.clear();
    for (LinkLineConnection* connection : open) {
        connection->disconnect(this);
        connection->close();
    }
    // linkedDevicesChanged fires only when there were devices to clear.
    if (!m_linkedDevices.empty()) {
        m_linkedDevices.clear();
        Q_EMIT linkedDevicesChanged();
    }
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    // runningChanged(false) fires only on a real transition, so stopping twice signals once.
    const bool wasRunning = m_running;
    m_running = false;
    if (wasRunning)
        Q_EMIT runningChanged(false);
    co_return;
}

void LanLinkHost::accept()
{
    // Drains every pending connection, and the loop ends once the server is gone.
    while (QTcpSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // A full waiting room makes the connection that has waited longest
        // give way: strangers holding every place cannot keep a device out,
        // since a device's hello follows its connection at once.
        const auto waiting = std::count_if(m_connections.begin(), m_connections.end(),
                                           [](const LinkLineConnection* c) { return !c->isAdmitted(); });
        // With maxWaiting 32 and 32 connections not yet admitted, the 33rd arrival closes the
        // first unadmitted entry. That entry is the oldest, because connections are appended in
        // arrival order.
        if (waiting >= m_options.maxWaiting) {
            const auto oldest = std::find_if(m_connections.begin(), m_connections.end(),
                                             [](const LinkLineConnection* c) { return !c->isAdmitted(); });
            if (oldest != m_connections.end())
                (*oldest)->close(); // leaves m_connections through forget()
        }
        // The handler holds only a weak reference, so once the host is gone each line completes as
        // an empty task.
        std::weak_ptr<LanLinkHost> host = weak_from_this();
        auto handler = [host](LinkLineConnection* connection, QString line) -> QCoro::Task<void> {
            if (const auto alive = host.lock())
                return alive->handleLine(connection, std::move(line));
            return []() -> QCoro::Task<void> { co_return; }();
        };
        // The connection is a child of the host. The destructor disconnects it, so its signals do
        // not reach a host being destroyed.
        auto* connection = new LinkLineConnection(socket, m_options.limits, std::move(handler), this);
        m_connections.push_back(connection);
        // Every close, whatever causes it, removes the connection through forget.
        connect(connection, &LinkLineConnection::closed, this, [this, connection] { forget(connection); });
    }
}

void LanLinkHost::forget(LinkLineConnection* connection)
{
    std::erase(m_connections, connection);
    // Only an admitted device leaving republishes the list; an unadmitted connection leaving
    // signals nothing.
    if (std::erase(m_clients, connection) > 0)
        publishDevices();
}

void LanLinkHost::publishDevices()
{
    // Rebuilt from m_clients in admission order, and the signal fires even when the names are
    // unchanged.
    m_linkedDevices.clear();
    for (const LinkLineConnection* client : m_clients)
        m_linkedDevices.push_back({client->deviceName});
    Q_EMIT linkedDevicesChanged();
}

void LanLinkHost::send(LinkLineConnection* connection, const QByteArray& line)
{
    // A failing write is the connection's end, which its own signals handle.
    connection->write(line);
}

void LanLinkHost::admit(LinkLineConnection* connection, const QString& token, const QString& deviceId,
                        const QString& deviceName)
{
    // Read at every hello, so a replaced token refuses a device still holding the old one at its
    // next hello.
    const std::optional<QString> expected = m_preferences->getString(QStringLiteral("link_access_token"));
    // A missing or blank stored token refuses every device.
    if (!expected || expected->trimmed().isEmpty() || !sameSecret(token.toUtf8(), expected->toUtf8())) {
        send(connection, lineOf(link::HelloAck{false, QString::fromLatin1(link::kRejectInvalidToken)}));
        connection->close();
        return;
    }
    // The token was checked above, so a repeated hello with a wrong token closes even an admitted
    // connection.
    if (connection->isAdmitted()) {
        // A repeated hello on an admitted connection changes nothing.
        send(connection, lineOf(link::HelloAck{true, std::nullopt}));
        return;
    }
    // An empty device id skips replacement, so devices without ids never displace one another.
    if (!deviceId.isEmpty()) {
        // The newest connection of a device replaces its older ones.
        const std::vector<LinkLineConnection*> older = m_clients;
        for (LinkLineConnection* client : older)
            if (client->deviceId == deviceId)
                client->close();
    }
    // With a limit of 2 and two other devices admitted, a third device's hello gets the
    // device-limit refusal and its connection is closed.
    if (int(m_clients.size()) >= maxDevices()) {
        send(connection, lineOf(link::HelloAck{false, QString::fromLatin1(link::kRejectDeviceLimit)}));
        connection->close();
        return;
    }
    connection->deviceId = deviceId;
    connection->deviceName = deviceName;
    // The id and name are set before the connection joins m_clients, because publishDevices reads
    // deviceName.
    connection->markAdmitted();
    m_clients.push_back(connection);
    send(connection, lineOf(link::HelloAck{true, std::nullopt}));
    publishDevices();
}

bool LanLinkHost::stillServing(const QPointer<LinkLineConnection>& connection, quint64 run) const
{
    // A run mismatch fails once any stop or start has happened since the request began, even if
    // the host is running again.
    return m_running && m_run == run && connection && !connection->isClosed();
}

QCoro::Task<void> LanLinkHost::handleLine(LinkLineConnection* raw, QString line)
{
    const auto self = shared_from_this();
    // Captured before any await, so a stop during an await leaves this coroutine with the retired
    // handler and a stale run.
    const auto requests = m_requests;
    const quint64 run = m_run;
    // The QPointer turns null if the connection object is deleted while this coroutine waits.
    QPointer<LinkLineConnection> connection(raw);
    if (!requests || !stillServing(connection, run))
        co_return;
    const link::Decoded decoded = link::decodeLine(line, QDateTime::currentDateTime());
    // Only admitted connections get the false answer, and only for a refused print_table_order
    // line; every other unreadable line is dropped silently.
    if (const auto* refused = std::get_if<link::DecodeError>(&decoded)) {
        // A ticket request that cannot be read is still answered, with false.
        if (connection->isAdmitted() && refused->kind == link::DecodeError::Kind::Refused &&
            refused->type == u"print_table_order")
            send(connection, lineOf(link::PrintTableOrderResult{refused->requestId, false}));
        co_return;
    }
    const link::Message& message = std::get<link::Message>(decoded);
    // A hello is handled before admission, while every other message requires an admitted
    // connection.
    if (const auto* hello = std::get_if<link::Hello>(&message)) {
        admit(connection, hello->token, hello->deviceId, hello->deviceName);
        co_return;
    }
    if (!connection->isAdmitted())
        co_return;

    if (const auto* login = std::get_if<link::Login>(&message)) {
        auto signingIn = requests->signIn(*login);
        const link::LoginResult result = co_await std::move(signingIn);
        // The answer is sent only if both the connection and the run survived the await.
        if (stillServing(connection, run))
            send(connection, lineOf(result));
    } else if (const auto* request = std::get_if<link::SnapshotRequest>(&message)) {
        auto reading = requests->snapshot(request->requestId);
        const LinkSnapshot snapshot = co_await std::move(reading);
        if (!stillServing(connection, run))
            co_return;
        // The snapshot line goes first, then one line for each open session's items.
        send(connection, lineOf(snapshot.snapshot));
        for (const link::SessionItems& items : snapshot.openSessionItems)
            send(connection, lineOf(items));
    } else if (const auto* action = std::get_if<link::TableAction>(&message)) {
        // A replayed action gets no direct answer. Its effect reaches devices only through a later
        // broadcast, if it changes a watched table.
        auto replaying = requests->replay(*action);
        co_await std::move(replaying);
    } else if (const auto* close = std::get_if<link::CloseSession>(&message)) {
        auto closing = requests->close(*close);
        const std::optional<link::CloseSessionResult> result = co_await std::move(closing);
        // An empty result sends nothing and prints nothing.
        if (!result)
            co_return;
        if (stillServing(connection, run))
            send(connection, lineOf(*result));
        // The invoice comes out on this main cashier even when the device
        // went away meanwhile: the sale is recorded.
        if (result->success)
            fireAndForget(requests->printInvoiceAfterClose(close->payload.sessionId),
                          QStringLiteral("LAN host invoice printing error"));
    } else if (const auto* print = std::get_if<link::PrintTableOrder>(&message)) {
        // Without a printer the ticket waits on the print dialog until
        // somebody answers it: the device's next lines, its close among
        // them, go on meanwhile.
        fireAndForget(printForDevice(weak_from_this(), requests, connection, run, *print),
                      QStringLiteral("LAN host order ticket error"));
    }
}

QCoro::Task<void> LanLinkHost::printForDevice(std::weak_ptr<LanLinkHost> host, std::shared_ptr<LinkHostRequests> requests,
                                              QPointer<LinkLineConnection> connection, quint64 run,
                                              link::PrintTableOrder request)
{
    bool printed = false;
    // Any std::exception from printing is logged and answered as not printed.
    try {
        auto printing = requests->printOrder(request);
        printed = co_await std::move(printing);
    } catch (const std::exception& e) {
        qWarning() << "LAN host: order ticket failed:" << e.what();
    }
    // The host or the device may have gone while the ticket printed.
    const auto alive = host.lock();
    if (alive && alive->stillServing(connection, run))
        alive->send(connection, lineOf(link::PrintTableOrderResult{request.requestId, printed}));
}

QCoro::Task<void> LanLinkHost::broadcast()
{
    const auto self = shared_from_this();
    const auto requests = m_requests;
    const quint64 run = m_run;
    // Nothing is read while no device is admitted.
    if (!requests || m_clients.empty())
        co_return;
    auto reading = requests->tableState();
    const LinkTableState state = co_await std::move(reading);
    // The run is rechecked after each await, so a stop or restart in the meantime drops the push.
    if (!m_running || m_run != run)
        co_return;
    // Each message goes to the devices admitted when it is sent.
    const QByteArray stateLine = lineOf(state.state);
    // Sends over a copy of m_clients, so a client that leaves during the loop does not disturb it.
    for (LinkLineConnection* client : std::vector(m_clients))
        send(client, stateLine);
    // Without open sessions, no order lines are read.
    if (state.openSessions.empty())
        co_return;
    auto readingLines = requests->activeLines(state.openSessions);
    const std::vector<link::SessionItems> lines = co_await std::move(readingLines);
    if (!m_running || m_run != run)
        co_return;
    for (const link::SessionItems& items : lines) {
        const QByteArray itemsLine = lineOf(items);
        for (LinkLineConnection* client : std::vector(m_clients))
            send(client, itemsLine);
    }
}

} // namespace norvelle
