/*
 * Writes a change together with its sync-queue entry. queueChange inserts the entry with the
 * payload as canonical JSON text. writeChange runs a ChangeJob inside one transaction; a refusal
 * is thrown so the transaction rolls back, and every outcome comes back as an optional message
 * instead of an exception.
 */
#include "services/cloud/queued_change.h"

#include "util/canonical_json.h"

#include <QException>

#include <exception>

namespace norvelle {

namespace {

// Carries a job's refusal out of its transaction, undoing whatever it wrote.
class RefusedChange : public QException {
public:
    explicit RefusedChange(QString reason) : reason(std::move(reason)) {}
    // raise and clone are the QException hooks for rethrowing a copy, so the reason survives the
    // transaction.
    void raise() const override { throw *this; }
    RefusedChange* clone() const override { return new RefusedChange(*this); }
    const char* what() const noexcept override { return "change refused"; }

    QString reason;
};

} // namespace

void queueChange(db::Session& s, const QString& entryId, const QString& entityType,
                 const nlohmann::ordered_json& payload, const QDateTime& createdAt)
{
    s.insert(SyncQueueCompanion::insert(entryId, entityType, QString::fromStdString(canonicalJson(payload)), createdAt));
}

QCoro::Task<std::optional<QString>> writeChange(std::shared_ptr<AppDatabase> db, ChangeJob job)
{
    const QString failed = QStringLiteral("تعذّر حفظ التغييرات: ");
    try {
        auto body = [job = std::move(job)](db::Session& s) {
            // Thrown rather than returned, so the transaction rolls back whatever the job wrote.
            if (auto refusal = job(s))
                throw RefusedChange(std::move(*refusal));
        };
        auto task = db->transaction(std::move(body));
        co_await std::move(task);
        co_return std::nullopt;
    } catch (const RefusedChange& e) {
        co_return e.reason;
    } catch (const db::DatabaseError& e) {
        co_return failed + e.message();
    } catch (const std::exception& e) {
        co_return failed + QString::fromUtf8(e.what());
    }
}

} // namespace norvelle
