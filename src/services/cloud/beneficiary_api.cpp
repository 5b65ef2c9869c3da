#include "services/cloud/beneficiary_api.h"

#include "models/remote_json_fields.h"
#include "platform/preferences_store.h"
#include "util/canonical_json.h"
#include "util/outside_json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace norvelle {

namespace {

const char kJsonContentType[] = "application/json; charset=utf-8";

QString serverErrorText(int status)
{
    return QStringLiteral("خطأ من الخادم (%1)").arg(status);
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Guards one reply and collects its body: the first time-out runs from
// sending until the status and headers are in, the second from then until the
// body is complete. Either one, or a body that grows past the limit, aborts
// the reply. The abort is queued so that it never runs inside a signal of the
// reply or a timer slot that the awaiting coroutine would then destroy.
//
// The body is taken out of the reply as it arrives, and the reply's read
// buffer is bounded: the network thread stops reading from the connection
// while the buffer is full, so an endless or oversized body costs at most the
// limit and one buffer before the abort, however fast the server sends and
// however busy this thread is.
//
// Qt reads the body of a 401 (or 407) whole before handing any of it over,
// and then only as far as the read buffer goes, sometimes only half as far:
// the buffer is large enough for any error text a server sends with a 401,
// and only the time-outs bound how much Qt reads of such a body.
class ReplyGuard {
public:
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    ReplyGuard(QNetworkReply* reply, ApiTimeouts timeouts) : m_reply(reply)
    {
        for (QTimer* timer : {&m_headerTimer, &m_bodyTimer}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, timer, [this] { stop(m_timedOut); });
        }
        m_bodyTimer.setInterval(int(timeouts.body.count()));
        // The network thread learns the size only once the request has been
        // handed to it, which for a request with a body happens in a queued
        // call of the reply's own: this one is queued behind it.
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_bodyTimer, [this] { headersArrived(); });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_bodyTimer, [this] { take(); });
        m_headerTimer.start(int(timeouts.headers.count()));
    }

    bool timedOut() const { return m_timedOut; }
    bool tooLarge() const { return m_tooLarge; }

    // The whole body once the reply has finished.
    QByteArray body()
    {
        take();
        return m_body;
    }

private:
    void headersArrived()
    {
        if (m_bodyStarted || !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        m_bodyStarted = true;
        m_headerTimer.stop();
        m_bodyTimer.start();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > BeneficiaryApi::kMaxReplyBytes)
            stop(m_tooLarge);
    }

    void take()
    {
        if (m_tooLarge || m_timedOut)
            return;
        m_body += m_reply->readAll();
        if (m_body.size() > BeneficiaryApi::kMaxReplyBytes) {
            m_body.clear();
            stop(m_tooLarge);
        }
    }

    void stop(bool& reason)
    {
        if (m_timedOut || m_tooLarge)
            return;
        reason = true;
        m_headerTimer.stop();
        m_bodyTimer.stop();
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QNetworkReply* m_reply;
    QTimer m_headerTimer;
    QTimer m_bodyTimer;
    QByteArray m_body;
    bool m_bodyStarted = false;
    bool m_timedOut = false;
    bool m_tooLarge = false;
};

// Errors of the connection itself, as opposed to an HTTP status that Qt also
// reports as an error: these mean there is no usable answer.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

QByteArray encodedQuery(const std::vector<std::pair<QString, QString>>& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QStringList textForms(const nlohmann::ordered_json* array)
{
    QStringList out;
    if (array)
        for (const auto& item : *array)
            out.append(jsonTextForm(item));
    return out;
}

} // namespace

ApiException::ApiException(int statusCode, QString error)
    : m_statusCode(statusCode), m_error(std::move(error)), m_what(toString().toUtf8())
{
}

QString ApiException::toString() const
{
    return QStringLiteral("ApiException(%1): %2").arg(m_statusCode).arg(m_error);
}

ApiUnavailable::ApiUnavailable(QString message) : m_message(std::move(message)), m_what(toString().toUtf8()) {}

QString ApiUnavailable::toString() const
{
    return QStringLiteral("ApiUnavailable: ") + m_message;
}

QString ApiUnavailable::timeoutMessage()
{
    return QStringLiteral("انتهت مهلة الاتصال بالخادم");
}

QString ApiUnavailable::unreadableMessage()
{
    return QStringLiteral("ردّ غير مفهوم من الخادم");
}

QString BeneficiaryApi::defaultServerUrl()
{
    return QStringLiteral("https://cloud.norvelle.invalid");
}

BeneficiaryApi::BeneficiaryApi(QString baseUrl, std::shared_ptr<QNetworkAccessManager> network, ApiTimeouts timeouts)
    : m_baseUrl(std::move(baseUrl)), m_network(std::move(network)), m_timeouts(timeouts)
{
    if (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

std::optional<BeneficiaryApi> BeneficiaryApi::fromPrefs(const PreferencesStore& preferences,
                                                         std::shared_ptr<QNetworkAccessManager> network,
                                                         ApiTimeouts timeouts)
{
    if (preferences.getBool(QStringLiteral("server_enabled")) == false)
        return std::nullopt;
    const QString url =
        preferences.getString(QStringLiteral("server_url")).value_or(defaultServerUrl()).trimmed();
    if (url.isEmpty())
        return std::nullopt;
    return BeneficiaryApi(url, std::move(network), timeouts);
}

QCoro::Task<BeneficiaryApi::Reply> BeneficiaryApi::send(QByteArray method, QString path, std::optional<Query> query,
                                                        std::optional<nlohmann::ordered_json> body,
                                                        std::optional<QString> bearer)
{
    QUrl url(m_baseUrl + path);
    if (query)
        url.setQuery(QString::fromLatin1(encodedQuery(*query)), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", kJsonContentType);
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const QByteArray payload = body ? QByteArray::fromStdString(canonicalJson(*body)) : QByteArray();
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        method == "GET" ? m_network->get(request) : m_network->sendCustomRequest(request, method, payload));
    ReplyGuard guard(reply.get(), m_timeouts);
    co_await reply.get();

    if (guard.timedOut())
        throw ApiUnavailable(ApiUnavailable::timeoutMessage());
    if (guard.tooLarge())
        throw ApiUnavailable(ApiUnavailable::unreadableMessage());
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(reply->error()) || !statusAttribute.isValid())
        throw ApiUnavailable(reply->errorString());

    const int status = statusAttribute.toInt();
    if (status >= 300 && status < 400)
        fail(status, nlohmann::ordered_json::object());

    const QByteArray bytes = guard.body();
    if (guard.tooLarge())
        throw ApiUnavailable(ApiUnavailable::unreadableMessage());
    if (bytes.isEmpty())
        co_return Reply{status, nlohmann::ordered_json::object(), true};
    auto object = parseOutsideJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!object.is_object())
        throw ApiUnavailable(ApiUnavailable::unreadableMessage());
    co_return Reply{status, std::move(object), false};
}

void BeneficiaryApi::fail(int status, const nlohmann::ordered_json& object)
{
    const auto error = object.find("error");
    if (error != object.end() && error->is_string())
        throw ApiException(status, QString::fromStdString(error->get_ref<const std::string&>()));
    throw ApiException(status, serverErrorText(status));
}

QCoro::Task<RemoteLoginResult> BeneficiaryApi::login(QString phone, QString passwordHash, QString deviceId,
                                                     QString deviceName)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["phone"] = phone.trimmed().toStdString();
    body["passwordHash"] = passwordHash.toStdString();
    body["deviceId"] = deviceId.toStdString();
    body["deviceName"] = deviceName.toStdString();
    QByteArray method("POST");
    QString path = QStringLiteral("/api/auth/login");
    auto request = send(method, path, std::nullopt, std::move(body), std::nullopt);
    const Reply reply = co_await std::move(request);

    RemoteLoginResult result;
    const JsonFields fields(reply.object, QStringLiteral("login reply"));
    switch (reply.status) {
    case 200:
        result.status = RemoteLoginStatus::ok;
        result.beneficiary = RemoteBeneficiary::fromJson(fields.requiredObject("beneficiary"));
        result.syncToken = fields.optionalText("syncToken");
        break;
    case 410:
        result.status = RemoteLoginStatus::deleted;
        result.beneficiaryId = fields.optionalText("beneficiaryId");
        break;
    case 429:
        result.status = RemoteLoginStatus::locked;
        result.error = fields.optionalText("error");
        if (const auto seconds = fields.optionalNumber("retryAfterSeconds")) {
            // Whole seconds toward zero, held inside what the field can carry.
            const double limit = double(std::numeric_limits<qint32>::max());
            result.retryAfterSeconds = qint64(std::trunc(std::clamp(*seconds, -limit, limit)));
        }
        break;
    case 401:
        result.status = RemoteLoginStatus::invalid;
        break;
    default:
        fail(reply.status, reply.object);
    }
    co_return result;
}

QCoro::Task<RemoteFetchResult> BeneficiaryApi::fetch(QString beneficiaryId, std::optional<QString> since)
{
    QByteArray method("GET");
    // The id is one path segment whatever it holds ("/" is encoded). An id
    // that is empty or only a dot segment would address another resource.
    if (beneficiaryId.isEmpty() || beneficiaryId == u"." || beneficiaryId == u"..")
        throw std::invalid_argument("A tenant id must be a proper path segment");
    QString path = QStringLiteral("/api/beneficiaries/") + QString::fromLatin1(QUrl::toPercentEncoding(beneficiaryId));
    std::optional<Query> query;
    if (since)
        query = Query{{QStringLiteral("since"), *since}};
    auto request = send(method, path, std::move(query), std::nullopt, std::nullopt);
    const Reply reply = co_await std::move(request);

    RemoteFetchResult result;
    const JsonFields fields(reply.object, QStringLiteral("fetch reply"));
    switch (reply.status) {
    case 200:
        if (fields.holds("changed", false)) {
            result.status = RemoteFetchStatus::unchanged;
        } else {
            result.status = RemoteFetchStatus::changed;
            result.beneficiary = RemoteBeneficiary::fromJson(fields.requiredObject("beneficiary"));
        }
        break;
    case 410:
        result.status = RemoteFetchStatus::deleted;
        break;
    case 404:
        result.status = RemoteFetchStatus::notFound;
        break;
    default:
        fail(reply.status, reply.object);
    }
    co_return result;
}

QCoro::Task<SyncPushResult> BeneficiaryApi::pushEvents(QString token, std::vector<nlohmann::ordered_json> events)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["events"] = nlohmann::ordered_json::array();
    for (auto& event : events)
        body["events"].push_back(std::move(event));
    QByteArray method("POST");
    QString path = QStringLiteral("/api/sync/events");
    auto request = send(method, path, std::nullopt, std::move(body), std::move(token));
    const Reply reply = co_await std::move(request);
    if (reply.status != 200)
        fail(reply.status, reply.object);
    if (reply.emptyBody)
        throw ApiUnavailable(ApiUnavailable::unreadableMessage());

    const JsonFields fields(reply.object, QStringLiteral("push reply"));
    SyncPushResult result;
    result.accepted = textForms(fields.optionalArray("accepted"));
    result.duplicates = textForms(fields.optionalArray("duplicates"));
    if (const auto* rejected = fields.optionalArray("rejected")) {
        for (const auto& item : *rejected) {
            const JsonFields entry(item, QStringLiteral("push reply rejected entry"));
            const auto* eventId = entry.find("eventId");
            const auto* reason = entry.find("reason");
            result.rejected.push_back({
                eventId ? jsonTextForm(*eventId) : QStringLiteral("null"),
                reason && !reason->is_null() ? jsonTextForm(*reason) : QString(),
            });
        }
    }
    co_return result;
}

} // namespace norvelle
