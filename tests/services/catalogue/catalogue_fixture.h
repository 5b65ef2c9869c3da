#pragma once

// A fresh database with the fixed clock and counting ids of the point-of-sale
// tests, and readers for the rows the catalogue and staff writes leave.

#include "models/write_result.h"
#include "services/pos/pos_fixture.h"

#include <chrono>
#include <optional>

namespace norvelle {
inline void PrintTo(const WriteResult& r, std::ostream* out)
{
    *out << (r.success ? "done " : "refused ") << r.id.value_or(QString()).toStdString() << " "
         << r.message.toStdString();
}
inline void PrintTo(const SyncQueueData& e, std::ostream* out)
{
    *out << e.toString().toStdString();
}
inline void PrintTo(const LocalProduct& p, std::ostream* out)
{
    *out << p.toString().toStdString();
}
inline void PrintTo(const LocalEmployee& e, std::ostream* out)
{
    *out << e.toString().toStdString();
}
} // namespace norvelle

namespace norvelle::testing {

// The fixed moment in the texts that carry it, and as the database keeps it.
inline const QString kMomentText = QStringLiteral("2025-03-01T14:05:09.123456");
inline const QDateTime kMomentStored(QDate(2025, 3, 1), QTime(14, 5, 9));

class CatalogueFixture : public PosFixture {
protected:
    template <typename Table>
    auto row(Table& table, const QString& id)
    {
        return await(db.getSingleOrNull(db::select(table).where(table.id.equals(id))));
    }

    // The queue entry with this id; it must exist.
    SyncQueueData entry(const QString& id)
    {
        auto found = row(db.syncQueue(), id);
        EXPECT_TRUE(found) << "no queue entry " << id.toStdString();
        return found.value_or(SyncQueueData{});
    }

    // A pending entry as every write leaves it.
    static SyncQueueData pending(const QString& id, const QString& type, const QString& payload,
                                 const QDateTime& at = kMomentStored)
    {
        return SyncQueueData{id, type, payload, QStringLiteral("pending"), 0, at};
    }

    // An entry already in the queue, to make the next write's entry collide.
    void occupyQueueId(const QString& id)
    {
        await(db.insert(SyncQueueCompanion::insert(id, QStringLiteral("sale_event"), QStringLiteral("{}"), kMomentStored)));
    }

    // Moves the clock on by 61.5 s, once per test; gives the new moment's text.
    QString later()
    {
        clock->advance(std::chrono::milliseconds(61'500));
        return QStringLiteral("2025-03-01T14:06:10.623456");
    }
    static inline const QDateTime kLaterStored{QDate(2025, 3, 1), QTime(14, 6, 10)};
};

} // namespace norvelle::testing
