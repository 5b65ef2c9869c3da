#pragma once

#include "models/remote_fetch_result.h"
#include "models/remote_login_result.h"
#include "models/sync_push_result.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace norvelle {

class PreferencesStore;

// The cloud server answered with a status the operation does not expect.
class ApiException : public std::exception {
public:
    ApiException(int statusCode, QString error);

    int statusCode() const { return m_statusCode; }
    // The reply's `error` text, or "خطأ من الخادم (<status>)".
    const QString& error() const { return m_error; }
    // "ApiException(<status>): <error>"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_statusCode;
    QString m_error;
    QByteArray m_what;
};

// The cloud server cannot be reached, did not answer in time, or sent a reply
// that cannot be read.
class ApiUnavailable : public std::exception {
public:
    explicit ApiUnavailable(QString message);

    const QString& message() const { return m_message; }
    // "ApiUnavailable: <message>"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

    static QString timeoutMessage();
    static QString unreadableMessage();

private:
    QString m_message;
    QByteArray m_what;
};

// The two waits of one request: from sending until the reply's status and
// headers have arrived, and from then until the whole body has.
struct ApiTimeouts {
    std::chrono::milliseconds headers{5000};
    std::chrono::milliseconds body{5000};
};

// The client of the service provider's cloud HTTP API: remote sign-in, the
// fetch of a tenant's record and the upload of sale events. It keeps no state
// between calls and writes nothing locally; services build one for each
// operation from the preferences, so a changed address applies at once.
//
// Every reply becomes a result record, ApiException (an unexpected status),
// ApiUnavailable (no answer, a time-out, an unreadable reply) or, for a reply
// of the wrong shape, ApiFormatError. Redirects are not followed (a 3xx is an
// ApiException), so the bearer token never travels to another host; TLS
// errors are never ignored; a reply body above kMaxReplyBytes, or nested
// deeper than kMaxOutsideJsonDepth, is unreadable.
// Nothing of a request or a reply (bodies, headers, tokens) is logged.
class BeneficiaryApi {
public:
    // The placeholder address while no server_url is set: the reserved
    // ".invalid" domain never resolves, so a fresh installation fails fast.
    static QString defaultServerUrl();
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

    // One trailing "/" of baseUrl is removed. The client shares the access
    // manager, so it is there for every request of this client.
    BeneficiaryApi(QString baseUrl, std::shared_ptr<QNetworkAccessManager> network, ApiTimeouts timeouts = {});

    // No client while server_enabled is false, or when server_url (absent:
    // the default address) is blank after trimming.
    static std::optional<BeneficiaryApi> fromPrefs(const PreferencesStore& preferences,
                                                   std::shared_ptr<QNetworkAccessManager> network,
                                                   ApiTimeouts timeouts = {});

    const QString& baseUrl() const { return m_baseUrl; }

    // POST /api/auth/login. 200 ok, 410 deleted, 429 locked, 401 invalid.
    QCoro::Task<RemoteLoginResult> login(QString phone, QString passwordHash, QString deviceId, QString deviceName);
    // GET /api/beneficiaries/<id>, the id one percent-encoded path segment;
    // `since` (even empty) goes as the query's since. 200 changed or
    // unchanged, 410 deleted, 404 notFound. An id that is empty, "." or ".."
    // is refused with std::invalid_argument before anything is sent.
    QCoro::Task<RemoteFetchResult> fetch(QString beneficiaryId, std::optional<QString> since = std::nullopt);
    // POST /api/sync/events with the bearer token and {"events": events}. A
    // 200 without a body is no verdict on the events (a proxy or a portal
    // answers so): ApiUnavailable, as for a body that is not JSON.
    QCoro::Task<SyncPushResult> pushEvents(QString token, std::vector<nlohmann::ordered_json> events);

private:
    struct Reply {
        int status = 0;
        nlohmann::ordered_json object; // always a JSON object
        bool emptyBody = false;        // then the object is empty
    };
    using Query = std::vector<std::pair<QString, QString>>;

    // The one request routine: never judges the status, except that a
    // redirect is refused here before its body is read.
    QCoro::Task<Reply> send(QByteArray method, QString path, std::optional<Query> query,
                            std::optional<nlohmann::ordered_json> body, std::optional<QString> bearer);
    [[noreturn]] static void fail(int status, const nlohmann::ordered_json& object);

    QString m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_network;
    ApiTimeouts m_timeouts;
};

} // namespace norvelle
