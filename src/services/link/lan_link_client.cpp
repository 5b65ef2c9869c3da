/*
 * Runs a client device's side of the LAN link over one TCP connection to the stored main-cashier
 * address. attempt() keeps a single openAndGreet running at a time. openAndGreet opens the socket,
 * wraps it in a LinkLineConnection, sends a hello and waits for its answer. m_attemptStage is what
 * the current attempt waits on; it is completed by the socket, by answerHello, by a lost
 * connection or by disconnect. m_generation, bumped by disconnect, tells a waking attempt it was
 * called off. Requests get ids from m_requests and are answered from handleLine, which also hands
 * pushed data to m_mirror.
 */
#include "services/link/lan_link_client.h"

#include "link/message_codec.h"
#include "services/link/link_line_connection.h"
#include "services/auth/phone_authentication.h"
#include "util/fire_and_forget.h"

#include <QDebug>
#include <QTcpSocket>

namespace norvelle {

namespace {

// connect writes all four keys; the getters read them back on every call.
const QString kHostIpKey = QStringLiteral("link_host_ip");
const QString kHostPortKey = QStringLiteral("link_host_port");
const QString kDeviceNameKey = QStringLiteral("link_device_name");
const QString kDeviceIdKey = QStringLiteral("link_device_id");

const QString kUnreachable = QStringLiteral("تعذّر الاتصال بجهاز الكاشير الرئيسي");
const QString kNoConnection = QStringLiteral("لا يوجد اتصال بجهاز الكاشير الرئيسي. تأكد من الشبكة وحاول مجدداً.");
const QString kCloseTimedOut = QStringLiteral("انتهت مهلة انتظار رد جهاز الكاشير الرئيسي");

// A preference of the wrong type counts as unset.
template <typename Read>
auto readPreference(Read read) -> decltype(read())
{
    // Only a type mismatch is swallowed; any other exception from the store reaches the caller.
    try {
        return read();
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

// The line of a message, or none when it cannot be written (a number JSON
// cannot carry): such a message is never sent.
std::optional<QByteArray> clientLineOf(const link::Message& message)
{
    // Encoding can throw; the failure is logged with the message type and becomes no line.
    try {
        return link::encodeLine(message);
    } catch (const std::exception& e) {
        qWarning() << "LAN client: a" << link::messageType(message) << "message cannot be sent:" << e.what();
        return std::nullopt;
    }
}

} // namespace

LanLinkClient::LanLinkClient(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences)
    : LanLinkClient(std::move(database), std::move(preferences), LanLinkClientOptions{})
{
}

// Members are initialised in declaration order. m_database copies database before m_mirror moves
// from it, and m_options is set before m_mirror and m_requests read its clock.
LanLinkClient::LanLinkClient(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                             LanLinkClientOptions options)
    : m_database(database), m_preferences(preferences), m_options(std::move(options)),
      m_mirror(std::move(database), std::move(preferences), m_options.clock),
      m_requests([clock = m_options.clock] { return clock->now().toMSecsSinceEpoch(); })
{
    // A clock at 42 ms gives "dev-42". It is only used when no id is stored, and connect then
    // stores it.
    m_madeDeviceId = QStringLiteral("dev-%1").arg(m_options.clock->now().toMSecsSinceEpoch());
    // Single-shot: each failure schedules exactly one later attempt through scheduleReconnect.
    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        // A connection made meanwhile by another path makes the retry unnecessary.
        if (m_connected)
            return;
        // The coroutine holds a strong pointer so the client outlives the attempt; this requires
        // shared ownership of the client.
        auto trying = [](std::shared_ptr<LanLinkClient> self) -> QCoro::Task<void> {
            auto attempting = self->attempt();
            co_await std::move(attempting);
        };
        fireAndForget(trying(shared_from_this()), QStringLiteral("LAN client reconnect error"));
    });
}

LanLinkClient::~LanLinkClient()
{
    // The connection is a child: it must not call back into a client being destroyed.
    if (m_connection)
        m_connection->disconnect(this);
}

std::optional<QString> LanLinkClient::hostIp() const
{
    return readPreference([&] { return m_preferences->getString(kHostIpKey); });
}

std::optional<qint64> LanLinkClient::hostPort() const
{
    return readPreference([&] { return m_preferences->getInt(kHostPortKey); });
}

QString LanLinkClient::deviceId() const
{
    // A stored id wins, so the id made at construction counts only until one is stored.
    return readPreference([&] { return m_preferences->getString(kDeviceIdKey); }).value_or(m_madeDeviceId);
}

QString LanLinkClient::deviceName() const
{
    return readPreference([&] { return m_preferences->getString(kDeviceNameKey); })
        .value_or(QStringLiteral("هاتف ويتر"));
}

QCoro::Task<bool> LanLinkClient::connect(QString host, qint64 port, std::optional<QString> deviceName)
{
    const auto self = shared_from_this();
    // A new address replaces the old one's connection and its attempts.
    disconnect();
    QString name = this->deviceName();
    // A blank or whitespace-only name keeps the stored or default one; "  Ali " is stored as
    // "Ali".
    if (deviceName && !deviceName->trimmed().isEmpty())
        name = deviceName->trimmed();
    m_preferences->setString(kHostIpKey, host);
    m_preferences->setInt(kHostPortKey, port);
    m_preferences->setString(kDeviceNameKey, name);
    // Persists the generated id so later client objects present the same one.
    m_preferences->setString(kDeviceIdKey, deviceId());
    auto attempting = attempt();
    co_return co_await std::move(attempting);
}

void LanLinkClient::disconnect()
{
    ++m_generation;
    m_reconnectTimer.stop();
    // Forgetting the attempt lets the next caller start a fresh one instead of joining the
    // cancelled one.
    m_attempt.reset();
    if (m_opening) {
        // Signals to this client are cut before aborting, and deletion is deferred to the event
        // loop.
        m_opening->disconnect(this);
        m_opening->abort();
        m_opening->deleteLater();
    }
    dropConnection();
    setConnected(false);
    // Completing the taken stage wakes a waiting openAndGreet, which sees the new generation and
    // returns false.
    if (const auto stage = std::exchange(m_attemptStage, nullptr))
        stage->complete();
}

QCoro::Task<bool> LanLinkClient::reconnectIfConfigured()
{
    const auto self = shared_from_this();
    // Without a stored address nothing is attempted and no retry is scheduled.
    if (!hostIp() || !hostPort())
        co_return false;
    if (m_connected)
        co_return true;
    auto attempting = attempt();
    co_return co_await std::move(attempting);
}

QCoro::Task<bool> LanLinkClient::attempt()
{
    const auto self = shared_from_this();
    // A caller arriving during an attempt waits for it and returns its outcome.
    if (const std::shared_ptr<Attempt> running = m_attempt) {
        auto waiting = running->done->wait(std::nullopt);
        co_await std::move(waiting);
        co_return running->admitted;
    }
    const auto running = std::make_shared<Attempt>();
    m_attempt = running;
    // A throwing attempt is logged and counts as not admitted.
    try {
        auto opening = openAndGreet();
        running->admitted = co_await std::move(opening);
    } catch (const std::exception& e) {
        qWarning() << "LAN client: the connection attempt failed:" << e.what();
    }
    // Cleared only if still ours: disconnect may have dropped it, and a newer attempt may have
    // taken its place.
    if (m_attempt == running)
        m_attempt.reset();
    // Wakes every joiner waiting on this attempt.
    running->done->complete();
    co_return running->admitted;
}

QCoro::Task<bool> LanLinkClient::openAndGreet()
{
    const quint64 generation = m_generation;
    const std::optional<QString> ip = hostIp();
    const std::optional<qint64> port = hostPort();
    // A port no socket can have is as good as none: nothing to retry.
    if (!ip || !port || *port <= 0 || *port > 65535)
        co_return false;

    // Parented to the client, so it is destroyed with it at the latest.
    auto* socket = new QTcpSocket(this);
    m_opening = socket;
    const auto opened = std::make_shared<LinkClientAnswer>();
    m_attemptStage = opened;
    // Either outcome completes the stage, so the wait needs no time-out of its own.
    QObject::connect(socket, &QTcpSocket::connected, opened.get(), &LinkClientCompletion::complete);
    QObject::connect(socket, &QTcpSocket::errorOccurred, opened.get(), &LinkClientCompletion::complete);
    socket->connectToHost(*ip, quint16(*port));
    auto opening = opened->wait(std::nullopt);
    co_await std::move(opening);
    // The socket is not touched here: disconnect already aborted it.
    if (generation != m_generation)
        co_return false; // disconnect took the socket down
    m_opening = nullptr;
    // The failed socket is released and a retry is scheduled.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->disconnect(this);
        socket->deleteLater();
        scheduleReconnect();
        co_return false;
    }
    // Later socket errors must not reach the completed stage.
    socket->disconnect(opened.get());

    std::weak_ptr<LanLinkClient> weak = weak_from_this();
    // The weak pointer keeps the connection from prolonging the client's life; after destruction
    // lines become empty tasks.
    auto handler = [weak](LinkLineConnection* connection, QString line) -> QCoro::Task<void> {
        if (const auto alive = weak.lock())
            return alive->handleLine(connection, std::move(line));
        return []() -> QCoro::Task<void> { co_return; }();
    };
    auto* connection = new LinkLineConnection(socket, {m_options.maxLineBytes, std::nullopt}, std::move(handler), this);
    m_connection = connection;
    // The connection is captured so a close from an older connection is recognised and ignored.
    QObject::connect(connection, &LinkLineConnection::closed, this,
                     [this, connection] { onConnectionLost(connection); });

    const auto hello = std::make_shared<LinkClientAnswer>();
    m_attemptStage = hello;
    // A missing or mistyped token is sent as an empty string.
    const QString token =
        readPreference([&] { return m_preferences->getString(QStringLiteral("link_access_token")); }).value_or(QString());
    // If the hello cannot be encoded nothing is written, and the wait below runs out its
    // helloWait.
    if (const auto line = clientLineOf(link::Hello{token, deviceId(), deviceName()}))
        write(*line);
    auto answering = hello->wait(m_options.helloWait);
    co_await std::move(answering);
    if (generation != m_generation)
        co_return false;
    // Cleared only if no newer stage replaced it.
    if (m_attemptStage == hello)
        m_attemptStage.reset();
    const auto* ack = hello->message ? std::get_if<link::HelloAck>(&*hello->message) : nullptr;
    // m_connection != connection catches a connection that closed while waiting.
    if (!ack || !ack->connected || m_connection != connection) {
        // Refused, silent or gone: try again later, whatever the reason.
        dropConnection();
        scheduleReconnect();
        co_return false;
    }
    // Marked connected first because flushOutbound and requestSnapshot both do nothing while
    // disconnected.
    setConnected(true);
    flushOutbound();
    fireAndForget(requestSnapshot(), QStringLiteral("LAN client snapshot error"));
    co_return true;
}

void LanLinkClient::scheduleReconnect()
{
    // Stopping first restarts the delay instead of stacking timers.
    m_reconnectTimer.stop();
    if (hostIp() && hostPort())
        m_reconnectTimer.start(m_options.reconnectDelay);
}

void LanLinkClient::setConnected(bool connected)
{
    // connectedChanged fires only on real changes.
    if (m_connected == connected)
        return;
    m_connected = connected;
    Q_EMIT connectedChanged(connected);
}

void LanLinkClient::dropConnection()
{
    // The pointer is cleared and signals are cut before closing, so the resulting closed signal
    // never reaches onConnectionLost and no retry is scheduled.
    if (LinkLineConnection* connection = m_connection) {
        m_connection = nullptr;
        connection->disconnect(this);
        connection->close();
    }
}

void LanLinkClient::onConnectionLost(LinkLineConnection* connection)
{
    // Closes of connections already replaced or dropped are ignored.
    if (connection != m_connection)
        return;
    m_connection = nullptr;
    setConnected(false);
    // An attempt waiting for the hello's answer learns now that none will come.
    if (m_attemptStage)
        m_attemptStage->complete();
    // Waiting requests run out their own time; queued actions stay.
    scheduleReconnect();
}

bool LanLinkClient::write(const QByteArray& line)
{
    // Returns false with no connection or when the connection refuses the line.
    return m_connection && m_connection->write(line);
}

void LanLinkClient::flushOutbound()
{
    // An action leaves the queue only once the connection took it.
    while (m_connected && !m_outbound.empty() && write(m_outbound.front()))
        m_outbound.pop_front();
}

void LanLinkClient::sendAction(QString action, nlohmann::ordered_json payload)
{
    // Read back as the main cashier will read it: an action it would refuse
    // is not worth keeping.
    const nlohmann::ordered_json json = {
        {"type", "table_action"}, {"action", action.toStdString()}, {"payload", std::move(payload)}};
    const link::Decoded decoded =
        link::decodeLine(QString::fromStdString(json.dump()), m_options.clock->now());
    const auto* message = std::get_if<link::Message>(&decoded);
    if (!message || !std::holds_alternative<link::TableAction>(*message)) {
        qWarning() << "LAN client: a table action that cannot be read was not sent:" << action;
        return;
    }
    if (const auto line = clientLineOf(*message)) {
        // Queued before flushing, so while disconnected it simply waits for the next accepted
        // hello.
        m_outbound.push_back(*line);
        flushOutbound();
    }
}

template <typename Request>
QCoro::Task<std::optional<link::Message>> LanLinkClient::request(Request message, std::chrono::milliseconds timeout)
{
    const auto self = shared_from_this();
    const QString id = m_requests.nextId();
    message.requestId = id;
    // An unencodable request returns at once, without opening a slot.
    const std::optional<QByteArray> line = clientLineOf(message);
    if (!line)
        co_return std::nullopt;
    // The slot is opened before the line goes out, so the answer has somewhere to land.
    const std::shared_ptr<LinkClientAnswer> waiting = m_requests.open(id);
    // A line lost in a failing connection is noticed by its time-out.
    write(*line);
    auto answering = waiting->wait(timeout);
    co_await std::move(answering);
    // The slot is dropped whether it was answered or timed out.
    m_requests.drop(id);
    co_return waiting->message;
}

QCoro::Task<void> LanLinkClient::requestSnapshot()
{
    const auto self = shared_from_this();
    // Returns without reconnecting when there is no connection.
    if (!m_connected)
        co_return;
    auto asking = request(link::SnapshotRequest{}, m_options.snapshotTimeout);
    co_await std::move(asking);
}

QCoro::Task<std::optional<LocalEmployee>> LanLinkClient::login(QString phone, QString password)
{
    const auto self = shared_from_this();
    // Reset so a reason from an earlier sign-in is not shown again.
    m_lastError.reset();
    if (!m_connected) {
        auto connecting = reconnectIfConfigured();
        if (!co_await std::move(connecting)) {
            m_lastError = kUnreachable;
            co_return std::nullopt;
        }
    }
    auto asking = request(link::Login{std::nullopt, phone.trimmed(), passwordHash(password)}, m_options.loginTimeout);
    const std::optional<link::Message> answer = co_await std::move(asking);
    const auto* result = answer ? std::get_if<link::LoginResult>(&*answer) : nullptr;
    // With no answer before the time-out, the result is empty and lastError stays unset.
    if (!result)
        co_return std::nullopt;
    if (!result->success) {
        // The main cashier's error, which may itself be absent.
        m_lastError = result->error;
        co_return std::nullopt;
    }
    if (!result->employee)
        co_return std::nullopt;
    const QString id = result->employee->id;
    auto storing = storeEmployee(*result->employee);
    co_await std::move(storing);
    // The snapshot runs before the read-back. The returned row is whatever the database holds
    // afterwards, or empty if no row with that id exists.
    auto refreshing = requestSnapshot();
    co_await std::move(refreshing);
    auto& staff = m_database->localEmployees();
    auto reading = m_database->getSingleOrNull(db::select(staff).where(staff.id.equals(id)));
    co_return co_await std::move(reading);
}

QCoro::Task<void> LanLinkClient::storeEmployee(link::LinkEmployee employee)
{
    // No password travels or is kept: this device signs in only through the main cashier.
    LocalEmployeesCompanion row;
    row.id = employee.id;
    row.fullName = employee.fullName;
    row.username = employee.username;
    row.phone = employee.phone;
    row.role = employee.role;
    row.permissionsJson = employee.permissionsJson;
    // An empty pin hash stops local sign-in with this row.
    row.pinHash = QString();
    row.isDeleted = false;
    row.updatedAt = m_options.clock->now();
    auto writing = m_database->upsert(row);
    co_await std::move(writing);
}

QCoro::Task<bool> LanLinkClient::printTableOrderOnHost(QStringList itemIds, QString sessionId)
{
    const auto self = shared_from_this();
    if (!m_connected) {
        auto connecting = reconnectIfConfigured();
        if (!co_await std::move(connecting))
            co_return false;
    }
    link::PrintTableOrder message{std::nullopt, sessionId, {itemIds.begin(), itemIds.end()}};
    auto asking = request(std::move(message), m_options.printTimeout);
    const std::optional<link::Message> answer = co_await std::move(asking);
    const auto* result = answer ? std::get_if<link::PrintTableOrderResult>(&*answer) : nullptr;
    co_return result && result->success;
}

QCoro::Task<TableCloseResult> LanLinkClient::closeSessionOnHost(QString sessionId, QString paymentMethod,
                                                               double discountAmount, QString currencyCode,
                                                               QString currencyName, double exchangeRate,
                                                               std::optional<QString> bankAccount,
                                                               std::optional<QString> transactionRef)
{
    const auto self = shared_from_this();
    if (!m_connected) {
        auto connecting = reconnectIfConfigured();
        if (!co_await std::move(connecting))
            co_return TableCloseResult::failed(kNoConnection);
    }
    link::CloseSession message{std::nullopt,
                               {sessionId, paymentMethod, discountAmount, currencyCode, currencyName, exchangeRate,
                                bankAccount, transactionRef}};
    auto asking = request(std::move(message), m_options.closeTimeout);
    const std::optional<link::Message> answer = co_await std::move(asking);
    const auto* result = answer ? std::get_if<link::CloseSessionResult>(&*answer) : nullptr;
    // Any missing answer, including one lost with the connection, is reported as a time-out.
    if (!result)
        co_return TableCloseResult::failed(kCloseTimedOut);
    if (!result->success)
        co_return TableCloseResult{false, result->error, std::nullopt};
    // On success the sale result carries the main cashier's invoice number.
    co_return TableCloseResult{true, result->error, SaleResult{true, std::nullopt, result->invoiceNumber}};
}

void LanLinkClient::answerHello(const link::HelloAck& ack)
{
    const std::shared_ptr<LinkClientAnswer> hello = m_attemptStage;
    // Only an attempt waiting for its hello's answer takes one.
    if (!hello || hello->isDone() || m_connected)
        return;
    if (!ack.connected)
        m_lastRejectReason = ack.reason;
    hello->message = ack;
    hello->complete();
}

QCoro::Task<void> LanLinkClient::handleLine(LinkLineConnection* connection, QString line)
{
    const auto self = shared_from_this();
    // Lines still queued from a replaced connection are ignored.
    if (connection != m_connection)
        co_return;
    link::Decoded decoded = link::decodeLine(line, m_options.clock->now());
    auto* message = std::get_if<link::Message>(&decoded);
    // Undecodable lines are dropped silently, and so are types with no branch below.
    if (!message)
        co_return;
    if (const auto* ack = std::get_if<link::HelloAck>(message)) {
        answerHello(*ack);
    } else if (const auto* result = std::get_if<link::LoginResult>(message)) {
        // Results are matched to their waiting request by requestId.
        m_requests.answer(result->requestId, *message);
    } else if (const auto* closed = std::get_if<link::CloseSessionResult>(message)) {
        m_requests.answer(closed->requestId, *message);
    } else if (const auto* printed = std::get_if<link::PrintTableOrderResult>(message)) {
        m_requests.answer(printed->requestId, *message);
    } else if (auto* snapshot = std::get_if<link::Snapshot>(message)) {
        // The id is kept before the snapshot is moved into the mirror.
        const std::optional<QString> requestId = snapshot->requestId;
        auto applying = m_mirror.applySnapshot(std::move(*snapshot));
        // One that stopped at a row it could not read is not acknowledged:
        // its request runs out its time.
        if (co_await std::move(applying))
            m_requests.answer(requestId, link::Snapshot{requestId, {}, {}, {}, {}, {}, {}});
    } else if (auto* state = std::get_if<link::TableState>(message)) {
        // Each pushed state is applied before the next line is handled, which keeps them in order.
        auto applying = m_mirror.applyTableState(std::move(*state));
        co_await std::move(applying);
    } else if (auto* items = std::get_if<link::SessionItems>(message)) {
        auto applying = m_mirror.applySessionItems(std::move(*items));
        co_await std::move(applying);
    }
}

} // namespace norvelle
