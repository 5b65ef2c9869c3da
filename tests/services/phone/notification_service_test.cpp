/*
 * Tests NotificationService against a real AppDatabase file in a temporary directory. saveIncoming
 * turns a BridgeEvent into a pending LocalReadNotification row, and updateStatus rewrites the
 * status and confirmation time of one row. The fixture injects the id generator as a lambda over
 * nextId, and the time as a FakeClock. A test picks the next id by assigning nextId, and picks the
 * time by setting the clock before the call. Every check compares both the value the service
 * returns and what the table holds, read back in id order.
 */
#include "services/phone/notification_service.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace norvelle;
using norvelle::testing::await;

namespace norvelle {
// Lets gtest print a LocalReadNotification through its toString in failure messages instead of as
// raw bytes. gtest finds it by argument-dependent lookup, so it must stay in the norvelle
// namespace.
inline void PrintTo(const LocalReadNotification& n, std::ostream* out)
{
    *out << n.toString().toStdString();
}
} // namespace norvelle

namespace {

using json = nlohmann::ordered_json;

// Members are built in declaration order. dir comes before the database file path, database comes
// before the db reference, and clock and nextId come before the service that captures them. Moving
// service above any of them would hand it unbuilt members.
class Notifications : public ::testing::Test {
protected:
    // Reads every row sorted by ascending id, so "n-1" is always index 0 and "n-2" index 1.
    std::vector<LocalReadNotification> stored()
    {
        auto& t = db.localReadNotifications();
        return await(db.get(db::select(t).orderBy({t.id.asc()})));
    }
    // Records a failure unless exactly one row exists. On an empty table it returns a
    // default-constructed row rather than indexing past the end, so the test continues.
    LocalReadNotification only()
    {
        const auto rows = stored();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? LocalReadNotification{} : rows[0];
    }

    // Removed with its contents when the fixture is destroyed. Being declared first, it is
    // destroyed last, after the database that uses the file.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath(u"n.db"_qs));
    AppDatabase& db = *database;
    // 12:30:15.600, so a stored time that kept the milliseconds would show.
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(QDateTime(QDate(2026, 5, 2), QTime(12, 30, 15, 600)));
    // The service's id lambda reads this on every save. Assigning a new value before a save
    // changes that row's id, and leaving it unchanged makes two saves use the same id.
    QString nextId = u"n-1"_qs;
    std::shared_ptr<NotificationService> service =
        std::make_shared<NotificationService>(database, [this] { return nextId; }, clock);
};

} // namespace

// Title comes from notification.title, and body from notification.body or else the whole payload
// text. Non-string members become their compact JSON text, and null or a non-object notification
// counts as missing. For example, {"title":12} gives title "12".
TEST_F(Notifications, StoresAPendingRowWithTitleAndBodyFromThePayload)
{
    const struct {
        const char* name;
        const char* payload;
        std::optional<QString> title;
        std::optional<QString> body; // none: the whole payload's JSON text
    } cases[] = {
        {"title and body", R"({"notification":{"title":"تحويل","body":"وصل 500"},"transaction":{"amount":500}})",
         u"تحويل"_qs, u"وصل 500"_qs},
        {"title only", R"({"notification":{"title":"تحويل"}})", u"تحويل"_qs, std::nullopt},
        {"body only", R"({"notification":{"body":"وصل"}})", std::nullopt, u"وصل"_qs},
        {"no notification", R"({"transaction":{"amount":1.5,"bank":"x"}})", std::nullopt, std::nullopt},
        {"notification not an object", R"({"notification":"وصل"})", std::nullopt, std::nullopt},
        {"null members count as missing", R"({"notification":{"title":null,"body":null}})", std::nullopt,
         std::nullopt},
        {"numbers and flags as their JSON text", R"({"notification":{"title":12,"body":2.5}})", u"12"_qs,
         u"2.5"_qs},
        {"other values as their JSON text", R"({"notification":{"title":true,"body":{"b":1,"a":[1,"x"]}}})",
         u"true"_qs, uR"({"b":1,"a":[1,"x"]})"_qs},
        {"empty payload", R"({})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case saves with id "n-1". Without emptying the table, the second case's insert
        // would collide on the primary key.
        await(db.customStatement(u"DELETE FROM local_read_notifications WHERE 1"_qs));
        const BridgeEvent event{u"session-1"_qs, json::parse(c.payload)};

        const LocalReadNotification saved = await(service->saveIncoming(event, u"shift-7"_qs));

        const QString payloadText = QString::fromUtf8(c.payload);
        LocalReadNotification expected;
        expected.id = u"n-1"_qs;
        expected.shiftId = u"shift-7"_qs;
        expected.source = u"bridge"_qs;
        expected.title = c.title;
        // For a case without a body the expected body is the payload verbatim; "empty payload"
        // gives body "{}".
        expected.body = c.body.value_or(payloadText);
        expected.payloadJson = payloadText; // key order kept, byte for byte
        expected.status = u"pending"_qs;
        // The fake clock reads 12:30:15.600, so the expected value here has whole seconds only.
        expected.readAt = QDateTime(QDate(2026, 5, 2), QTime(12, 30, 15));
        expected.confirmedAt = std::nullopt;
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(only(), expected);
    }
}

TEST_F(Notifications, AnEventWithoutAnOpenShiftBelongsToNoShift)
{
    // A nullopt shift id is stored as a null column and read back as nullopt.
    await(service->saveIncoming({u"s"_qs, json::object()}, std::nullopt));
    EXPECT_EQ(only().shiftId, std::nullopt);
}

TEST_F(Notifications, AFailedInsertReachesTheCaller)
{
    await(service->saveIncoming({u"s"_qs, json::object()}, std::nullopt));
    // The same id again: the primary key refuses the second row.
    EXPECT_ANY_THROW(await(service->saveIncoming({u"s"_qs, json{{"x", 1}}}, std::nullopt)));
    // The failed second save left the first row as it was, still holding the "{}" payload rather
    // than {"x":1}.
    EXPECT_EQ(only().payloadJson, u"{}");
}

// A second row exists so each change to "n-1" can also be checked not to touch "n-2".
TEST_F(Notifications, StatusChangesSetAndClearTheConfirmationTime)
{
    await(service->saveIncoming({u"s"_qs, json::object()}, u"shift-7"_qs));
    nextId = u"n-2"_qs;
    await(service->saveIncoming({u"s"_qs, json::object()}, u"shift-7"_qs));
    // Snapshot of the second row taken before any status change, for comparison after every step.
    const LocalReadNotification untouched = stored().at(1);

    const QDateTime confirmedAt(QDate(2026, 5, 2), QTime(12, 31, 0));
    const struct {
        const char* status;
        std::optional<QDateTime> confirmedAt;
    } steps[] = {
        {"confirmed", confirmedAt},
        {"cancelled", std::nullopt}, // a cancel after a confirmation clears it again
        {"confirmed", confirmedAt},
        {"pending", std::nullopt},
    };
    // The clock is set once, so every confirming step stamps the same confirmedAt. The steps
    // alternate so the column is set, cleared, set and cleared again.
    clock->set(confirmedAt);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.status);
        // updateStatus yields the number of rows it changed, one for an existing id.
        EXPECT_EQ(await(service->updateStatus(u"n-1"_qs, QString::fromUtf8(step.status))), 1);
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].status, QString::fromUtf8(step.status));
        EXPECT_EQ(rows[0].confirmedAt, step.confirmedAt);
        EXPECT_EQ(rows[0].body, u"{}"); // nothing else is written
        EXPECT_EQ(rows[1], untouched);
    }
}

TEST_F(Notifications, AStatusChangeForAnUnknownIdChangesNothing)
{
    const LocalReadNotification saved = await(service->saveIncoming({u"s"_qs, json::object()}, std::nullopt));
    // An unmatched id yields zero changed rows and raises nothing.
    EXPECT_EQ(await(service->updateStatus(u"missing"_qs, u"confirmed"_qs)), 0);
    EXPECT_EQ(only(), saved);
}
