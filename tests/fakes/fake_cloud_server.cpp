/*
 * Serves a scripted cloud API over real HTTP for tests. Every request that reaches the server goes
 * through handle, which records it, maps its method and path to an endpoint and then picks an
 * answer. A reply queued with enqueue for that endpoint wins; otherwise login, fetch and push
 * compute one from the JSON description, and push also remembers which event ids it accepted. An
 * answer is written at once, after a timer, or held in m_held until the next request arrives, when
 * every held answer is written before the new one. Tests read the recorded requests back through
 * requests and requestsTo.
 */
#include "fakes/fake_cloud_server.h"

#include "util/canonical_json.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace norvelle::testing {

namespace {

using Json = nlohmann::ordered_json;

// The fetch path prefix. fetch cuts exactly this many bytes off the recorded path to get the
// tenant id.
const QByteArray kFetchPrefix = "/api/beneficiaries/";

// Maps the method enum to its name. Any value not listed, such as a combination of methods,
// becomes "OTHER", which endpointOf never matches.
QByteArray methodName(int method)
{
    switch (method) {
    case int(QHttpServerRequest::Method::Get): return "GET";
    case int(QHttpServerRequest::Method::Post): return "POST";
    case int(QHttpServerRequest::Method::Put): return "PUT";
    case int(QHttpServerRequest::Method::Delete): return "DELETE";
    case int(QHttpServerRequest::Method::Patch): return "PATCH";
    case int(QHttpServerRequest::Method::Head): return "HEAD";
    case int(QHttpServerRequest::Method::Options): return "OPTIONS";
    default: return "OTHER";
    }
}

// Matches against the percent-encoded path. A fetch needs one non-empty segment after the prefix:
// "/api/beneficiaries/t1" is Fetch, while "/api/beneficiaries/" and "/api/beneficiaries/t1/x" are
// Other, as is a login sent with GET.
CloudEndpoint endpointOf(const QByteArray& method, const QByteArray& path)
{
    if (method == "POST" && path == "/api/auth/login")
        return CloudEndpoint::Login;
    if (method == "GET" && path.startsWith(kFetchPrefix) && path.size() > kFetchPrefix.size()
        && !path.mid(kFetchPrefix.size()).contains('/'))
        return CloudEndpoint::Fetch;
    if (method == "POST" && path == "/api/sync/events")
        return CloudEndpoint::Push;
    return CloudEndpoint::Other;
}

// Gives the string at key, or an empty string when the key is missing or holds another type, so
// callers cannot tell a missing value from an empty one.
QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Only a real boolean true counts; a "deleted" given as a string or number leaves the tenant
// active.
bool isDeleted(const Json& tenant)
{
    const auto it = tenant.find("deleted");
    return it != tenant.end() && it->is_boolean() && it->get<bool>();
}

// Copies the tenant and removes only these two keys, so every other key, the admin object
// included, is sent to the client.
Json recordOf(const Json& tenant)
{
    Json record = tenant;
    record.erase("staff");
    record.erase("syncToken");
    return record;
}

Json errorBody(const char* message)
{
    return Json{{"error", message}};
}

// Content-Length always states the full body size. With stallBody, a 10-byte body announces 10 but
// sends only 5, leaving the client waiting for the rest. Reply headers come after the JSON
// Content-Type, so one of that name is sent as a second header.
void write(QHttpServerResponder& responder, const CannedReply& reply)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", "application/json; charset=utf-8");
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.stallBody ? reply.body.left(reply.body.size() / 2) : reply.body);
}

} // namespace

// Searches in arrival order, so when a header repeats the first one wins.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// With exceptions turned off, a body that is not JSON yields a discarded value. login and push
// reject it through their is_object check.
nlohmann::ordered_json RecordedRequest::json() const
{
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// The body is the canonical text of the JSON; headers stay empty, with no delay, no stall and no
// holding.
CannedReply CannedReply::json(int status, const nlohmann::ordered_json& body)
{
    return CannedReply{status, QByteArray::fromStdString(canonicalJson(body)), {}, {}, false};
}

QString passwordHashOf(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// An answer waiting for the next request. The socket is watched through QPointer, so it reads null
// once the connection object is deleted, and handle then drops the answer unwritten.
struct FakeCloudServer::HeldAnswer {
    QHttpServerResponder responder;
    QPointer<QTcpSocket> socket;
    CannedReply reply;
};

// No route is registered, so every request, whatever its path, reaches handle through the missing
// handler.
FakeCloudServer::FakeCloudServer(nlohmann::ordered_json description)
    : m_description(std::move(description)), m_server(std::make_unique<QHttpServer>())
{
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
}

FakeCloudServer::~FakeCloudServer() = default;

// Binds to the loopback address only. The result is also stored for baseUrl, so a failed listen
// leaves baseUrl ending in port 0.
quint16 FakeCloudServer::listen(quint16 port)
{
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString FakeCloudServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeCloudServer::enqueue(CloudEndpoint endpoint, CannedReply reply)
{
    // operator[] creates the endpoint's queue on first use. answer takes replies from the front,
    // so the first one queued is used first.
    m_canned[endpoint].push_back(std::move(reply));
}

void FakeCloudServer::setEventVerdict(const QString& eventId, EventVerdict verdict, QString reason)
{
    // A later call for the same event id replaces the earlier verdict and reason.
    m_verdicts[eventId] = {verdict, std::move(reason)};
}

std::vector<RecordedRequest> FakeCloudServer::requestsTo(CloudEndpoint endpoint) const
{
    std::vector<RecordedRequest> out;
    for (const auto& request : m_requests)
        if (request.endpoint == endpoint)
            out.push_back(request);
    return out;
}

// Records the request before any answer is chosen, so requests that get a canned, delayed or held
// reply still appear in requests().
void FakeCloudServer::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    RecordedRequest recorded;
    recorded.method = methodName(int(request.method()));
    // Path and query stay percent-encoded, the form endpointOf and fetch expect.
    recorded.path = request.url().path(QUrl::FullyEncoded).toLatin1();
    recorded.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.endpoint = endpointOf(recorded.method, recorded.path);
    m_requests.push_back(recorded);

    // Answers held for this moment go out first, each on its own connection
    // if the client still keeps it open.
    for (const auto& held : std::exchange(m_held, {})) {
        // A held answer whose connection closed or was deleted is discarded, never written. flush
        // pushes the bytes out before the current request is answered.
        if (held->socket && held->socket->state() == QAbstractSocket::ConnectedState) {
            write(held->responder, held->reply);
            held->socket->flush();
        }
    }

    const CannedReply reply = answer(recorded);
    if (logRequests)
        QTextStream(stdout) << recorded.method << ' ' << recorded.path << " -> " << reply.status << Qt::endl;

    // The responder moves into m_held together with its socket. The client gets nothing until some
    // later request arrives, even one on another connection.
    if (reply.answerWhenTheNextRequestComes) {
        QTcpSocket* socket = responder.socket();
        m_held.push_back(std::make_unique<HeldAnswer>(HeldAnswer{std::move(responder), socket, reply}));
        return;
    }
    if (reply.headerDelay.count() <= 0) {
        write(responder, reply);
        return;
    }
    // Answered from a timer that dies with the connection: once the client
    // has given up, nothing is written to a socket that is gone.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The responder is put behind a shared pointer so the copied lambda can carry it, since the
    // responder itself can only be moved.
    QTimer::singleShot(int(reply.headerDelay.count()), Qt::PreciseTimer, held->socket(),
                       [held, reply] { write(*held, reply); });
}

// A queued reply always beats the computed one, even when the request would otherwise fail
// authentication or parsing.
CannedReply FakeCloudServer::answer(const RecordedRequest& request)
{
    auto& queue = m_canned[request.endpoint];
    if (!queue.empty()) {
        CannedReply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
    }
    switch (request.endpoint) {
    case CloudEndpoint::Login: return login(request);
    case CloudEndpoint::Fetch: return fetch(request);
    case CloudEndpoint::Push: return push(request);
    case CloudEndpoint::Other: break;
    }
    // Reached for Other, which covers any method and path endpointOf did not match.
    return CannedReply::json(404, errorBody("no such endpoint"));
}

// A missing or non-array "tenants" yields a shared empty array, so callers can loop without
// checks.
const nlohmann::ordered_json& FakeCloudServer::tenants() const
{
    static const Json none = Json::array();
    const auto it = m_description.find("tenants");
    return it != m_description.end() && it->is_array() ? *it : none;
}

// Returns the first tenant whose id text equals id, or null. The pointer points into m_description
// and holds only until that description changes.
const nlohmann::ordered_json* FakeCloudServer::tenant(const QString& id) const
{
    for (const auto& t : tenants())
        if (text(t, "id") == id)
            return &t;
    return nullptr;
}

// Goes tenant by tenant, checking the admin first and then each staff member; the first account
// whose phone and hash both match decides. An empty phone never matches. A match in a deleted
// tenant answers 410 with the tenant id instead of trying further tenants.
CannedReply FakeCloudServer::login(const RecordedRequest& request) const
{
    const Json body = request.json();
    if (!body.is_object())
        return CannedReply::json(400, errorBody("bad request"));
    const QString phone = text(body, "phone");
    const QString hash = text(body, "passwordHash");

    for (const auto& t : tenants()) {
        std::vector<Json> accounts;
        if (t.contains("admin"))
            accounts.push_back(t["admin"]);
        if (t.contains("staff"))
            for (const auto& member : t["staff"])
                accounts.push_back(member);
        for (const auto& account : accounts) {
            if (phone.isEmpty() || text(account, "phone") != phone || text(account, "passwordHash") != hash)
                continue;
            if (isDeleted(t))
                return CannedReply::json(410, Json{{"beneficiaryId", t["id"]}});
            Json reply = Json::object();
            reply["beneficiary"] = recordOf(t);
            // The token goes beside the record only when the tenant has one; recordOf has already
            // removed it from the record itself.
            if (t.contains("syncToken"))
                reply["syncToken"] = t["syncToken"];
            return CannedReply::json(200, reply);
        }
    }
    // No account matched, so the answer is 401 with the fixed error text.
    return CannedReply::json(401, errorBody("رقم الهاتف أو كلمة السر غير صحيح"));
}

CannedReply FakeCloudServer::fetch(const RecordedRequest& request) const
{
    // The id is percent-decoded before lookup, so "/api/beneficiaries/t%201" finds tenant "t 1".
    const QString id = QUrl::fromPercentEncoding(request.path.mid(kFetchPrefix.size()));
    const Json* t = tenant(id);
    if (!t)
        return CannedReply::json(404, errorBody("not found"));
    if (isDeleted(*t))
        return CannedReply::json(410, Json::object());
    const QUrlQuery query(QString::fromLatin1(request.query));
    // since is decoded and compared with updatedAt as exact text. Any difference, even another
    // spelling of the same time, sends the full record.
    if (query.hasQueryItem(QStringLiteral("since"))
        && query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded) == text(*t, "updatedAt"))
        return CannedReply::json(200, Json{{"changed", false}});
    return CannedReply::json(200, Json{{"changed", true}, {"beneficiary", recordOf(*t)}});
}

// A token counts when Authorization is exactly "Bearer " followed by any tenant's syncToken, with
// case and spacing included.
CannedReply FakeCloudServer::push(const RecordedRequest& request)
{
    const QByteArray authorization = request.header("Authorization");
    bool known = false;
    for (const auto& t : tenants())
        if (t.contains("syncToken") && authorization == "Bearer " + QByteArray::fromStdString(t["syncToken"].get<std::string>()))
            known = true;
    if (!known)
        return CannedReply::json(401, errorBody("invalid token"));

    const Json body = request.json();
    if (!body.is_object() || !body.contains("events") || !body["events"].is_array())
        return CannedReply::json(400, errorBody("bad request"));

    Json accepted = Json::array(), duplicates = Json::array(), rejected = Json::array();
    // Each event is judged by its payload's eventId. An event with no payload or no id is judged
    // under the empty id.
    for (const auto& event : body["events"]) {
        const Json payload = event.is_object() && event.contains("payload") ? event["payload"] : Json::object();
        const QString eventId = text(payload, "eventId");
        const auto verdict = m_verdicts.find(eventId);
        // By default the verdict is Duplicate for an id already stored and Accept otherwise; a
        // verdict set by setEventVerdict overrides both. Example: with no verdicts, pushing e1
        // twice gives accepted [e1] and then duplicates [e1].
        EventVerdict choice = m_storedEvents.count(eventId) ? EventVerdict::Duplicate : EventVerdict::Accept;
        if (verdict != m_verdicts.end())
            choice = verdict->second.first;
        switch (choice) {
        case EventVerdict::Accept:
            // Only Accept stores the id, so a forced Duplicate or Reject does not make a later
            // push see that event as a duplicate.
            m_storedEvents.insert(eventId);
            accepted.push_back(eventId.toStdString());
            break;
        case EventVerdict::Duplicate:
            duplicates.push_back(eventId.toStdString());
            break;
        // Reject is reachable only through a set verdict, so verdict refers to a real entry here.
        case EventVerdict::Reject:
            rejected.push_back(Json{{"eventId", eventId.toStdString()}, {"reason", verdict->second.second.toStdString()}});
            break;
        // Ignored events appear in none of the three lists.
        case EventVerdict::Ignore:
            break;
        }
    }
    return CannedReply::json(200, Json{{"accepted", accepted}, {"duplicates", duplicates}, {"rejected", rejected}});
}

} // namespace norvelle::testing
