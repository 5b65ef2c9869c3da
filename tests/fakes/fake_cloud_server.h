#pragma once

// A stand-in for the service provider's cloud server: the three endpoints of
// the cloud API over real HTTP on 127.0.0.1, driven by a JSON description of
// tenants and their staff. Every request is recorded as it arrived, and a test
// can script the next answers of an endpoint (a status, any body, a delay
// before the headers, a body that stalls, an answer held until the next
// request) and the verdict on single events.
//
// Description:
//   {"tenants": [{
//       "id": "t1", "companyName": "...", "updatedAt": "...",   (and any other
//       record keys: contactName, phone, email, notes, createdAt, deleted)
//       "admin": {"id": "...", "name": "...", "phone": "...", "passwordHash": "..."},
//       "staff": [{"phone": "...", "passwordHash": "..."}],    (not sent)
//       "syncToken": "..."                                     (not sent)
//   }]}
// The tenant record sent is the tenant object without "staff" and "syncToken".
//
// Normal answers:
//   POST /api/auth/login        a phone and hash of a tenant's admin or staff:
//                               200 {beneficiary, syncToken} (410 when the tenant
//                               is deleted); otherwise 401 {error}
//   GET /api/beneficiaries/<id> 404 unknown, 410 deleted, 200 {"changed": false}
//                               when since equals updatedAt, else 200 {changed, beneficiary}
//   POST /api/sync/events       401 without a known bearer token; else 200 with
//                               each event accepted, or a duplicate when its
//                               eventId was accepted before, unless a verdict says otherwise

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace norvelle::testing {

enum class CloudEndpoint { Login, Fetch, Push, Other };

struct RecordedRequest {
    CloudEndpoint endpoint = CloudEndpoint::Other;
    QByteArray method;
    QByteArray path;  // as sent, percent-encoding kept
    QByteArray query; // as sent, without the "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body parsed as JSON; discarded when it is not JSON.
    nlohmann::ordered_json json() const;
};

struct CannedReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Waits this long before sending anything.
    std::chrono::milliseconds headerDelay{0};
    // Sends the headers and half of the body, then nothing more.
    bool stallBody = false;
    // Sends nothing until the server receives its next request, then answers
    // on the connection this request came by, just before that next request
    // is answered: an answer that comes after the client gave up, at the
    // worst moment, without a clock deciding who is first.
    bool answerWhenTheNextRequestComes = false;

    static CannedReply json(int status, const nlohmann::ordered_json& body);
};

enum class EventVerdict { Accept, Duplicate, Reject, Ignore };

class FakeCloudServer {
public:
    explicit FakeCloudServer(nlohmann::ordered_json description = {{"tenants", nlohmann::ordered_json::array()}});
    ~FakeCloudServer();
    FakeCloudServer(const FakeCloudServer&) = delete;
    FakeCloudServer& operator=(const FakeCloudServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Gives the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    nlohmann::ordered_json& description() { return m_description; }

    // The next request to the endpoint gets this answer instead of the normal
    // one; answers queue up and each is used once.
    void enqueue(CloudEndpoint endpoint, CannedReply reply);
    // Every later push answers this event so (Reject with the reason).
    void setEventVerdict(const QString& eventId, EventVerdict verdict, QString reason = {});

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    std::vector<RecordedRequest> requestsTo(CloudEndpoint endpoint) const;

    // One line per answered request ("POST /api/auth/login -> 200"), for the
    // standalone program; never a body or a header.
    bool logRequests = false;

private:
    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    CannedReply answer(const RecordedRequest& request);
    CannedReply login(const RecordedRequest& request) const;
    CannedReply fetch(const RecordedRequest& request) const;
    CannedReply push(const RecordedRequest& request);
    const nlohmann::ordered_json& tenants() const;
    const nlohmann::ordered_json* tenant(const QString& id) const;

    nlohmann::ordered_json m_description;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    std::vector<RecordedRequest> m_requests;
    std::map<CloudEndpoint, std::deque<CannedReply>> m_canned;
    std::map<QString, std::pair<EventVerdict, QString>> m_verdicts;
    std::set<QString> m_storedEvents;
    struct HeldAnswer;
    std::vector<std::unique_ptr<HeldAnswer>> m_held;
};

// The lowercase hexadecimal SHA-256 of the password's UTF-8 bytes.
QString passwordHashOf(const QString& password);

} // namespace norvelle::testing
