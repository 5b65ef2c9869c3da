#pragma once

// A fresh database file with a fixed clock, a fixed host name and ids that
// count up ("id-1", "id-2", …), so recorded rows can be compared exactly.

#include "database/app_database.h"
#include "platform/clock.h"
#include "platform/host_info.h"
#include "support/async.h"
#include "support/connection_trace.h"
#include "support/qstring_printer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace norvelle {

inline void PrintTo(const LocalSaleEvent& e, std::ostream* out)
{
    *out << e.toString().toStdString();
}
inline void PrintTo(const LocalSaleItem& i, std::ostream* out)
{
    *out << i.toString().toStdString();
}
} // namespace norvelle

namespace norvelle::testing {

// 2025-03-01 14:05:09.123456 local time.
inline LocalTimestamp saleMoment()
{
    const QDateTime t(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
    return LocalTimestamp::fromMicrosSinceEpoch(LocalTimestamp::fromDateTime(t).microsSinceEpoch() + 456);
}

// Counts the rows that statements naming a table stepped through by scanning
// the whole table, while it lives: a read whose cost grows with the history
// shows here.
class FullScanCounter {
public:
    FullScanCounter(AppDatabase& db, const char* table)
        : m_trace(db, SQLITE_TRACE_PROFILE, [this, table](sqlite3_stmt* statement) {
              const int rows = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
              if (std::strstr(sqlite3_sql(statement), table))
                  m_rows += rows;
          })
    {
    }
    int rowsScanned() const { return m_rows; }

private:
    std::atomic<int> m_rows = 0;
    ConnectionTrace m_trace;
};

class PosFixture : public ::testing::Test {
protected:
    // A generator for a service under test; every generator of one test
    // shares the count.
    std::function<QString()> ids()
    {
        return [n = m_idCount] { return QStringLiteral("id-%1").arg(++*n); };
    }

    // Inserts a shift row directly, for tests that start from a given state.
    void addShift(const QString& id, const QString& tenant, const QString& status = QStringLiteral("open"),
                  double openingBalance = 0.0, QDateTime openedAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0)))
    {
        auto row = LocalShiftsCompanion::insert(id, QStringLiteral("emp"), QStringLiteral("pos-1"), openedAt);
        row.beneficiaryId = tenant;
        row.status = status;
        row.openingBalance = openingBalance;
        await(db.insert(row));
    }

    void markClosed(const QString& shiftId)
    {
        LocalShiftsCompanion closed;
        closed.status = QStringLiteral("closed");
        await(db.update(db.localShifts().id.equals(shiftId), closed));
    }

    // Services are shared, as the provider graph shares them; the fixture
    // keeps each one it made until the test ends.
    template <typename Service, typename... Args>
    Service& make(Args&&... args)
    {
        auto service = std::make_shared<Service>(std::forward<Args>(args)...);
        m_services.push_back(service);
        return *service;
    }

    template <typename Table>
    size_t count(const Table& table)
    {
        return await(db.get(db::select(table))).size();
    }

    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("pos.db")));
    AppDatabase& db = *database;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(saleMoment());
    std::shared_ptr<FixedHostInfo> host = std::make_shared<FixedHostInfo>(QStringLiteral("pos-1"));
    std::shared_ptr<int> m_idCount = std::make_shared<int>(0);
    std::vector<std::shared_ptr<void>> m_services;
};

} // namespace norvelle::testing
