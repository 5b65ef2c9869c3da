#include "services/cloud/sync_service.h"

#include "models/remote_json_fields.h"
#include "services/cloud/beneficiary_sync_service.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace norvelle {

namespace {

const QString kPending = QStringLiteral("pending");
const QString kSynced = QStringLiteral("synced");
const QString kFailed = QStringLiteral("failed");
const QString kSaleEvent = QStringLiteral("sale_event");

// The payload's eventId in text form, or none when it has none.
std::optional<QString> eventIdOf(const nlohmann::ordered_json& payload)
{
    const auto it = payload.find("eventId");
    if (it == payload.end() || it->is_null())
        return std::nullopt;
    return jsonTextForm(*it);
}

// One element of the request's events: the payload, its keys in their stored
// order, with beneficiaryId set to the tenant it is sent for (in its place
// when present, else last).
nlohmann::ordered_json envelope(nlohmann::ordered_json payload, const QString& tenantId)
{
    payload["beneficiaryId"] = tenantId.toStdString();
    nlohmann::ordered_json event = nlohmann::ordered_json::object();
    event["entityType"] = kSaleEvent.toStdString();
    event["payload"] = std::move(payload);
    return event;
}

// A status by which the server, or a proxy before it, says it cannot take
// the request just now, or by which something else answers in its place (a
// redirect to a maintenance page or a portal): the entries wait for a later
// run without losing a try, as after a time-out, so an outage never gives a
// sale up.
bool isPassingRefusal(int status)
{
    return status == 408 || status == 429 || (status >= 300 && status <= 399) || (status >= 500 && status <= 599);
}

} // namespace

SyncService::SyncService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                         std::shared_ptr<SecretStore> secrets, std::shared_ptr<QNetworkAccessManager> network,
                         OnlineCheck isOnline, std::shared_ptr<const Clock> clock, std::chrono::milliseconds interval,
                         ApiTimeouts timeouts)
    : m_database(std::move(database)),
      m_preferences(std::move(preferences)),
      m_secrets(std::move(secrets)),
      m_network(std::move(network)),
      m_isOnline(std::move(isOnline)),
      m_clock(std::move(clock)),
      m_timeouts(timeouts)
{
    m_timer.setInterval(int(interval.count()));
    // Each tick starts a run and does not wait for it; the run logs its own errors.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { syncIfOnline(); });
}

void SyncService::startBackgroundSync()
{
    m_timer.stop();
    m_timer.start();
}

void SyncService::stopBackgroundSync()
{
    m_timer.stop();
}

QCoro::Task<void> SyncService::syncIfOnline()
{
    const auto self = shared_from_this();
    if (m_busy)
        co_return;
    if (!m_isOnline()) {
        qDebug().noquote() << "Sync: Device is offline. Skipping sync...";
        co_return;
    }
    m_busy = true;
    try {
        auto pushing = pushPendingEvents();
        co_await std::move(pushing);
        auto pulling = pullUpdates();
        co_await std::move(pulling);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Sync error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << "Sync error: unknown error";
    }
    m_busy = false;
}

QCoro::Task<void> SyncService::pullUpdates()
{
    const auto self = shared_from_this();
    qDebug().noquote() << "Sync: nothing to pull.";
    co_return;
}

QCoro::Task<SyncRunResult> SyncService::pushPendingEvents()
{
    const auto self = shared_from_this();
    SyncRunResult counts;
    if (!m_preferences)
        co_return counts;
    auto api = BeneficiaryApi::fromPrefs(*m_preferences, m_network, m_timeouts);
    if (!api)
        co_return counts;

    auto& queue = m_database->syncQueue();
    // Entries written in the same second keep the order they were written in.
    const db::OrderingTerm writtenOrder{QString::fromUtf8(db::kRowidColumn.sqlName) + QStringLiteral(" ASC")};
    const auto query = db::select(queue)
                           .where(queue.status.equals(kPending) && queue.entityType.equals(kSaleEvent))
                           .orderBy({queue.createdAt.asc(), writtenOrder})
                           .limit(kBatchLimit);
    auto reading = m_database->get(query);
    const std::vector<SyncQueueData> rows = co_await std::move(reading);

    // Tenant groups in the order their tenants first appear.
    std::vector<std::pair<QString, std::vector<Entry>>> groups;
    for (const SyncQueueData& row : rows) {
        auto payload = nlohmann::ordered_json::parse(row.payloadJson.toStdString(), nullptr, false);
        if (!payload.is_object()) {
            auto marking = markFailed(row.id);
            co_await std::move(marking);
            continue;
        }
        auto finding = beneficiaryOf(payload);
        const QString tenantId = co_await std::move(finding);
        if (tenantId.isEmpty()) {
            auto marking = markFailed(row.id);
            co_await std::move(marking);
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == tenantId; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {tenantId, {}});
        group->second.push_back({row, std::move(payload)});
    }

    for (const auto& [tenantId, entries] : groups) {
        const QString tokenKey = syncTokenKey(tenantId);
        auto readingToken = m_secrets->read(tokenKey);
        const std::optional<QString> token = co_await std::move(readingToken);
        if (!token || token->isEmpty()) {
            counts.skippedCount += int(entries.size());
            continue;
        }

        for (size_t start = 0; start < entries.size(); start += kChunkSize) {
            const size_t end = std::min(entries.size(), start + size_t(kChunkSize));
            std::vector<nlohmann::ordered_json> events;
            for (size_t i = start; i < end; ++i)
                events.push_back(envelope(entries[i].payload, tenantId));

            std::optional<SyncPushResult> reply;
            std::optional<int> refusedStatus;
            bool unreachable = false;
            try {
                auto pushing = api->pushEvents(*token, std::move(events));
                reply = co_await std::move(pushing);
            } catch (const ApiUnavailable& e) {
                qDebug().noquote() << "Sync: cloud server unreachable:" << e.message();
                unreachable = true;
            } catch (const ApiException& e) {
                refusedStatus = e.statusCode();
            }
            // The marks made so far stay; everything from this chunk on waits for the next run.
            if (unreachable)
                co_return counts;

            if (refusedStatus) {
                qDebug().noquote() << "Sync: the server refused a push with status" << *refusedStatus;
                if (*refusedStatus == 401) {
                    // The token is no good any more; a new remote sign-in brings
                    // another, and may have stored it while this request was out:
                    // only the refused one goes.
                    auto rereading = m_secrets->read(tokenKey);
                    const std::optional<QString> stored = co_await std::move(rereading);
                    if (stored == token) {
                        auto forgetting = m_secrets->remove(tokenKey);
                        if (!co_await std::move(forgetting))
                            qWarning().noquote() << "The refused sync token of tenant" << tenantId
                                                 << "could not be removed";
                    }
                } else if (*refusedStatus != 403 && !isPassingRefusal(*refusedStatus)) {
                    for (size_t i = start; i < end; ++i) {
                        auto bumping = bumpRetry(entries[i].row);
                        co_await std::move(bumping);
                    }
                }
                counts.skippedCount += int(end - start);
                break; // this tenant's later chunks wait for a later run
            }

            QSet<QString> acceptedIds(reply->accepted.cbegin(), reply->accepted.cend());
            for (const QString& id : reply->duplicates)
                acceptedIds.insert(id);
            QSet<QString> refusedIds;
            for (const RejectedEvent& rejected : reply->rejected)
                refusedIds.insert(rejected.eventId);

            for (size_t i = start; i < end; ++i) {
                const Entry& entry = entries[i];
                const std::optional<QString> eventId = eventIdOf(entry.payload);
                if (eventId && acceptedIds.contains(*eventId)) {
                    auto marking = markSynced(entry.row.id, *eventId);
                    co_await std::move(marking);
                    ++counts.syncedCount;
                } else if (eventId && refusedIds.contains(*eventId)) {
                    auto marking = markFailed(entry.row.id);
                    co_await std::move(marking);
                    ++counts.failedCount;
                } else {
                    auto bumping = bumpRetry(entry.row);
                    co_await std::move(bumping);
                }
            }
        }
    }
    co_return counts;
}

QCoro::Task<QString> SyncService::beneficiaryOf(nlohmann::ordered_json payload)
{
    const auto self = shared_from_this();
    const auto tenant = payload.find("beneficiaryId");
    if (tenant != payload.end() && tenant->is_string() && !tenant->get_ref<const std::string&>().empty())
        co_return QString::fromStdString(tenant->get_ref<const std::string&>());
    const std::optional<QString> eventId = eventIdOf(payload);
    if (!eventId)
        co_return QString();
    auto& events = m_database->localSaleEvents();
    const auto query = db::select(events).where(events.eventId.equals(*eventId));
    auto reading = m_database->getSingleOrNull(query);
    const auto row = co_await std::move(reading);
    co_return row ? row->beneficiaryId : QString();
}

QCoro::Task<void> SyncService::markSynced(QString entryId, QString eventId)
{
    const auto self = shared_from_this();
    const QDateTime now = m_clock->now();
    auto& queue = m_database->syncQueue();
    auto& events = m_database->localSaleEvents();
    auto job = [&queue, &events, entryId, eventId, now](db::Session& s) {
        SyncQueueCompanion entry;
        entry.status = kSynced;
        s.update(queue.id.equals(entryId), entry);
        LocalSaleEventsCompanion event;
        event.syncedAt = std::optional<QDateTime>(now);
        s.update(events.eventId.equals(eventId), event);
    };
    auto marking = m_database->transaction(std::move(job));
    co_await std::move(marking);
}

QCoro::Task<void> SyncService::markFailed(QString entryId)
{
    const auto self = shared_from_this();
    auto& queue = m_database->syncQueue();
    SyncQueueCompanion entry;
    entry.status = kFailed;
    const auto where = queue.id.equals(entryId);
    auto marking = m_database->update(where, entry);
    co_await std::move(marking);
}

QCoro::Task<void> SyncService::bumpRetry(SyncQueueData row)
{
    const auto self = shared_from_this();
    // Counted from the value read at the start of the run.
    const qint64 retries = row.retryCount + 1;
    auto& queue = m_database->syncQueue();
    SyncQueueCompanion entry;
    entry.retryCount = retries;
    entry.status = retries >= kMaxRetries ? kFailed : kPending;
    const auto where = queue.id.equals(row.id);
    auto bumping = m_database->update(where, entry);
    co_await std::move(bumping);
}

} // namespace norvelle
