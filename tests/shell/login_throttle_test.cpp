#include "services/auth/login_throttle.h"
#include "support/async.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace norvelle;
using namespace std::chrono_literals;

namespace norvelle {

// Readable holds in failure messages.
inline void PrintTo(const LoginThrottle::Hold& hold, std::ostream* out)
{
    *out << (hold.reason == LoginThrottle::Hold::Reason::numberLocked ? "locked " : "store full ")
         << hold.remaining.count() << " ms";
}

} // namespace norvelle

namespace {

using Hold = LoginThrottle::Hold;

std::optional<Hold> locked(std::chrono::milliseconds left)
{
    return Hold{Hold::Reason::numberLocked, left};
}

std::optional<Hold> storeFull(std::chrono::milliseconds left)
{
    return Hold{Hold::Reason::storeFull, left};
}

QDateTime tenOClock()
{
    return QDateTime(QDate(2026, 6, 1), QTime(10, 0));
}

// The numbers that have a record, in key order.
QStringList recorded(PreferencesStore& store)
{
    QStringList phones;
    for (const QString& key : store.keysStartingWith(u"login_fails_"_qs))
        phones << key.mid(12);
    return phones;
}

class Throttle : public ::testing::Test {
protected:
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>(tenOClock());
    FakeClock& clock = *sharedClock;
    LoginThrottle throttle{prefs, sharedClock};
};

} // namespace

TEST_F(Throttle, LocksAtTheFifthFailureAndRestartsAfterExpiry)
{
    // step: advance the clock, record a failure, expect the answer.
    const struct {
        std::chrono::milliseconds advance;
        std::optional<Hold> answer;
    } steps[] = {
        {0ms, std::nullopt}, {1000ms, std::nullopt}, {1000ms, std::nullopt}, {1000ms, std::nullopt},
        {1000ms, locked(15min)},        // the fifth failure locks
        {30s, locked(14min + 30s)},     // while locked: the time left, nothing counted
        {15min, std::nullopt},          // lock over: counted as the first again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        clock.advance(steps[i].advance);
        EXPECT_EQ(throttle.recordFailure(u" 0912 "_qs), steps[i].answer) << "step " << i;
    }
    EXPECT_EQ(prefs->getString(u"login_fails_0912"_qs),
              u"{\"fails\":1,\"lockedUntil\":null,\"lastFailure\":\"2026-06-01T10:15:34.000\"}");
}

// A count lasts the lock time from its last failure: four guesses per lock
// time are fewer than a lock lets through.
TEST_F(Throttle, ACountRunsOutTheLockTimeAfterItsLastFailure)
{
    const struct {
        const char* name;
        const char* phone;
        std::chrono::milliseconds gap; // before each failure after the first
        std::optional<Hold> fifth;
    } cases[] = {
        {"failures within the lock time of each other add up", "0912", 15min - 1ms, locked(15min)},
        {"a gap of the lock time starts the count again", "0913", 15min, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString phone = QString::fromUtf8(c.phone);
        EXPECT_EQ(throttle.recordFailure(phone), std::nullopt);
        for (int i = 2; i <= 4; ++i) {
            clock.advance(c.gap);
            EXPECT_EQ(throttle.recordFailure(phone), std::nullopt) << i;
        }
        clock.advance(c.gap);
        EXPECT_EQ(throttle.recordFailure(phone), c.fifth);
    }
}

TEST_F(Throttle, APaddedPhoneSharesTheRecordAndClearForgetsIt)
{
    for (int i = 0; i < 5; ++i)
        throttle.recordFailure(u"0912"_qs);
    EXPECT_TRUE(throttle.lockRemaining(u"  0912\t"_qs).has_value());
    throttle.clear(u" 0912 "_qs);
    EXPECT_FALSE(prefs->containsKey(u"login_fails_0912"_qs));
}

TEST_F(Throttle, UnreadableRecordsCountAsClean)
{
    for (const char* stored : {"not json", "[1,2]", R"({"fails":"x"})", R"({"fails":2,"lockedUntil":5})",
                               R"({"fails":2,"lockedUntil":"soon"})"}) {
        prefs->setString(u"login_fails_1"_qs, QString::fromUtf8(stored));
        EXPECT_FALSE(throttle.lockRemaining(u"1"_qs)) << stored;
    }
    prefs->setString(u"login_fails_1"_qs, u"{\"fails\":3.9,\"lockedUntil\":null,\"lastFailure\":7}"_qs);
    throttle.recordFailure(u"1"_qs); // 3 (fraction cut) + 1
    EXPECT_EQ(prefs->getString(u"login_fails_1"_qs),
              u"{\"fails\":4,\"lockedUntil\":null,\"lastFailure\":\"2026-06-01T10:00:00.000\"}");
}

// What earlier versions wrote is read as it is: a count without the time of
// its last failure counts from when the throttle first sees it.
TEST(ThrottleUpgrade, EarlierRecordsKeepTheirCountsAndLocks)
{
    const struct {
        const char* name;
        const char* stored;
        std::chrono::milliseconds later;
        std::optional<Hold> answer; // of one more failure, that much later
    } cases[] = {
        {"four failures lock at the next", R"({"fails":4,"lockedUntil":null})", 15min - 1s, locked(15min)},
        {"four failures run out a lock time later", R"({"fails":4,"lockedUntil":null})", 15min, std::nullopt},
        {"a lock keeps its end", R"({"fails":5,"lockedUntil":"2026-06-01T10:10:00.000"})", 9min, locked(1min)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PreferencesStore::inMemory();
        store->setString(u"login_fails_0912"_qs, QString::fromUtf8(c.stored));
        store->setStringList(u"login_failure_order"_qs, {u"0912"_qs});
        auto caseClock = std::make_shared<FakeClock>(tenOClock());
        LoginThrottle throttle(store, caseClock);
        caseClock->advance(c.later);
        EXPECT_EQ(throttle.recordFailure(u"0912"_qs), c.answer);
    }
}

TEST_F(Throttle, ARecordIsDroppedOnceItRunsOutAndAnotherFailureIsWritten)
{
    for (int i = 0; i < 5; ++i)
        throttle.recordFailure(u"0912"_qs);
    clock.advance(10min);
    throttle.recordFailure(u"0913"_qs);
    clock.advance(5min + 1s);
    throttle.recordFailure(u"0914"_qs);
    // The lock over, the record says nothing a missing one would not.
    EXPECT_EQ(recorded(*prefs), (QStringList{u"0913"_qs, u"0914"_qs}));
    EXPECT_EQ(throttle.recordFailure(u"0912"_qs), std::nullopt);
    EXPECT_EQ(prefs->getStringList(u"login_failure_order"_qs), (QStringList{u"0913"_qs, u"0914"_qs, u"0912"_qs}));
}

TEST(ThrottleBound, AFullStoreHoldsNewNumbersUntilItsOldestRecordRunsOut)
{
    // Each step is a failure of a number ("*": five failures, a lock) or a
    // move of the clock ("+5m", "+899s"), each failure made by a
    // throttle of its own over the same store of at most 3 records. The
    // answer is the one of the last step, and of the number's hold before it.
    const struct {
        const char* name;
        std::vector<std::string> steps;
        QStringList left;
        std::optional<Hold> answer;
    } cases[] = {
        {"within the bound", {"01", "02", "03"}, {u"01"_qs, u"02"_qs, u"03"_qs}, std::nullopt},
        {"a fourth number waits for the oldest record",
         {"01", "+5m", "02", "03", "04"},
         {u"01"_qs, u"02"_qs, u"03"_qs},
         storeFull(10min)},
        {"a number with a record is still counted", {"01", "02", "03", "01"}, {u"01"_qs, u"02"_qs, u"03"_qs}, std::nullopt},
        {"a lock keeps its room to its last second",
         {"*01", "02", "03", "+899s", "04"},
         {u"01"_qs, u"02"_qs, u"03"_qs},
         storeFull(1s)},
        {"a lock that ended makes room",
         {"*01", "+10m", "02", "03", "+5m", "04"},
         {u"02"_qs, u"03"_qs, u"04"_qs},
         std::nullopt},
        {"a count that ran out makes room",
         {"01", "+10m", "02", "03", "+5m", "04"},
         {u"02"_qs, u"03"_qs, u"04"_qs},
         std::nullopt},
        {"an earlier version's record is the oldest",
         {"old", "01", "+5m", "02", "03"},
         {u"01"_qs, u"02"_qs, u"0999"_qs},
         storeFull(10min)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PreferencesStore::inMemory();
        auto caseClock = std::make_shared<FakeClock>(tenOClock());
        std::optional<Hold> answer;
        std::optional<Hold> before;
        for (const std::string& step : c.steps) {
            if (step.front() == '+') {
                const int amount = std::stoi(step.substr(1));
                caseClock->advance(step.back() == 'm' ? std::chrono::minutes(amount) : std::chrono::seconds(amount));
            } else if (step == "old") {
                // Left by an earlier version, which kept no order.
                store->setString(u"login_fails_0999"_qs, u"{\"fails\":1,\"lockedUntil\":null}"_qs);
            } else {
                const bool lock = step.front() == '*';
                const QString phone = QString::fromStdString(lock ? step.substr(1) : step);
                for (int i = 0; i < (lock ? 5 : 1); ++i) {
                    LoginThrottle throttle(store, caseClock, 5, 15min, 3);
                    before = throttle.holdOf(phone);
                    answer = throttle.recordFailure(phone);
                }
            }
        }
        EXPECT_EQ(recorded(*store), c.left);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(before, c.answer);
    }
}

// However many other numbers fail, however often, a lock lasts its whole
// time, a count keeps its failures and the store keeps to its bound (here
// 20 records and 100 others; the link host's tests fail a thousand numbers
// against the real bound).
TEST(ThrottleBound, OtherNumbersFailingNeverFreeARecord)
{
    const struct {
        const char* name;
        int targetFailures; // before the others fail
        int othersFailures; // of each other number, in a row until it is held
    } cases[] = {
        {"a lock while others fail once each", 5, 1},
        {"a lock while others lock themselves", 5, 5},
        {"four failures while others fail once each", 4, 1},
        {"four failures while others lock themselves", 4, 5},
    };
    constexpr int bound = 20;
    constexpr int others = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PreferencesStore::inMemory();
        auto caseClock = std::make_shared<FakeClock>(tenOClock());
        LoginThrottle throttle(store, caseClock, 5, 15min, bound);
        for (int i = 0; i < c.targetFailures; ++i)
            throttle.recordFailure(u"0912"_qs);
        // All of it within the lock time, the last failure a second before its end.
        const auto step = std::chrono::milliseconds(15min - 1s) / (others * c.othersFailures);
        int held = 0;
        for (int n = 0; n < others; ++n) {
            const QString phone = u"0955"_qs + QString::number(n).rightJustified(6, u'0');
            for (int i = 0; i < c.othersFailures; ++i) {
                caseClock->advance(step);
                const auto answer = throttle.recordFailure(phone);
                if (answer && answer->reason == Hold::Reason::storeFull) {
                    ++held;
                    break;
                }
            }
            ASSERT_LE(store->keysStartingWith(u"login_fails_"_qs).size(), bound) << n;
            ASSERT_LE(store->getStringList(u"login_failure_order"_qs)->size(), bound) << n;
        }
        // The target takes one room; the others fill the rest and then wait.
        EXPECT_EQ(held, others - (bound - 1));
        caseClock->set(tenOClock().addSecs(15 * 60 - 1));
        // A number without a record waits for the oldest record: the target's.
        EXPECT_EQ(throttle.holdOf(u"0999"_qs), storeFull(1s));
        if (c.targetFailures == 5) {
            EXPECT_EQ(throttle.lockRemaining(u"0912"_qs), std::chrono::milliseconds(1s));
            EXPECT_EQ(throttle.holdOf(u"0912"_qs), locked(1s));
        } else {
            EXPECT_EQ(throttle.recordFailure(u"0912"_qs), locked(15min));
        }
    }
}

// Whatever the clock did, nothing outlasts the lock time from now: a record
// stamped ahead of the clock is taken as written when it is first seen. Each
// step is made by a throttle of its own over the same store of at most 3
// records: a failure ("*": five, the last answer checked), a hold ("?") or a
// move of the clock ("+15m", "-365d", "-1m"), with the answer expected.
TEST(ThrottleClock, NothingOutlastsTheLockTimeWhenTheClockIsPutBack)
{
    struct Step {
        std::string act;
        std::optional<Hold> answer = std::nullopt;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a lock set a year ahead, the clock put back",
         {{"+365d"}, {"*0912", locked(15min)}, {"-365d"}, {"?0912", locked(15min)}, {"+15m"}, {"?0912"}}},
        {"a count set a year ahead runs out the lock time after it is seen",
         {{"+365d"}, {"0912"}, {"0912"}, {"0912"}, {"0912"}, {"-365d"}, {"?0912"}, {"+15m"}, {"0912"}}},
        {"a full store of records set a year ahead holds a new number",
         {{"+365d"}, {"01"}, {"02"}, {"03"}, {"-365d"}, {"?04", storeFull(15min)}, {"+15m"}, {"04"}}},
        // Only the newest records are ahead: seen once, they run out the
        // lock time after it, not when they come to the front.
        {"a full store, its newest records set a little ahead",
         {{"01"},
          {"+10m"},
          {"02"},
          {"03"},
          {"-5m"},
          {"?04", storeFull(10min)},
          {"+10m"},
          {"04"},
          {"?05", storeFull(5min)},
          {"+5m"},
          {"05"}}},
        // Left by an earlier version, which kept no order: put in front.
        {"an earlier version's lock set a year ahead, at the front of a full store",
         {{"02"}, {"03"}, {"old"}, {"?04", storeFull(15min)}, {"+15m"}, {"04"}}},
        {"a clock moved back a little, past the lock's failure",
         {{"*0912", locked(15min)}, {"-1m"}, {"?0912", locked(15min)}, {"+15m"}, {"?0912"}}},
        {"a clock moved back within what already ran",
         {{"*0912", locked(15min)}, {"+5m"}, {"-2m"}, {"?0912", locked(12min)}, {"+12m"}, {"?0912"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PreferencesStore::inMemory();
        auto caseClock = std::make_shared<FakeClock>(tenOClock());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const std::string& act = c.steps[i].act;
            if (act.front() == '+' || act.front() == '-') {
                const int amount = std::stoi(act.substr(0, act.size() - 1));
                const char unit = act.back();
                caseClock->advance(unit == 'd' ? std::chrono::milliseconds(std::chrono::days(amount))
                                               : std::chrono::milliseconds(std::chrono::minutes(amount)));
                continue;
            }
            if (act == "old") {
                store->setString(u"login_fails_0911"_qs, u"{\"fails\":5,\"lockedUntil\":\"2027-06-01T10:15:00.000\"}"_qs);
                continue;
            }
            std::optional<Hold> answer;
            if (act.front() == '?') {
                answer = LoginThrottle(store, caseClock, 5, 15min, 3).holdOf(QString::fromStdString(act.substr(1)));
            } else {
                const bool lock = act.front() == '*';
                const QString phone = QString::fromStdString(lock ? act.substr(1) : act);
                for (int n = 0; n < (lock ? 5 : 1); ++n)
                    answer = LoginThrottle(store, caseClock, 5, 15min, 3).recordFailure(phone);
            }
            EXPECT_EQ(answer, c.steps[i].answer) << "step " << i << " " << act;
        }
    }
}

TEST(ThrottleFile, FailuresReachTheFileLaterAndOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"preferences.json"_qs);
    auto prefs = PreferencesStore::open(path);
    prefs->setString(u"company_name"_qs, u"مطعم"_qs);
    LoginThrottle throttle(prefs, std::make_shared<FakeClock>(tenOClock()));
    const auto fileHas = [&path](const char* text) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    for (int i = 0; i < 4; ++i)
        throttle.recordFailure(u"0912"_qs);
    // Counted at once, written later and once for the burst.
    EXPECT_TRUE(prefs->containsKey(u"login_fails_0912"_qs));
    EXPECT_FALSE(fileHas("login_fails_0912"));
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return fileHas("\\\"fails\\\":4"); }));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(PreferencesStore::open(path)->getString(u"login_fails_0912"_qs),
              u"{\"fails\":4,\"lockedUntil\":null,\"lastFailure\":\"2026-06-01T10:00:00.000\"}");
}

TEST(LockMessage, MinutesAreRoundedUpAndAtLeastOne)
{
    const struct {
        std::chrono::milliseconds left;
        const char* minutes;
    } cases[] = {{15min, "15"}, {14min + 30s, "15"}, {59s, "1"}, {500ms, "1"}, {61s, "2"}};
    for (const auto& c : cases) {
        const QString tryAfter = u"حاول بعد "_qs + QString::fromUtf8(c.minutes) + u" دقيقة"_qs;
        EXPECT_EQ(locked(c.left)->message(), u"تم حظر الدخول مؤقتاً لهذا الرقم لكثرة المحاولات الفاشلة. "_qs + tryAfter);
        EXPECT_EQ(storeFull(c.left)->message(),
                  u"تم إيقاف الدخول مؤقتاً لكثرة المحاولات الفاشلة بأرقام مختلفة. "_qs + tryAfter);
    }
}

TEST(LockKey, OnlyShortPhoneShapedTextsAreAccepted)
{
    for (const char* ok : {"0912345678", " +249 91-234 ", "1"})
        EXPECT_TRUE(LoginThrottle::isAcceptablePhone(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", "   ", "0912/../x", "abc", "٠٩١٢", "123456789012345678901234567890123"})
        EXPECT_FALSE(LoginThrottle::isAcceptablePhone(QString::fromUtf8(bad))) << bad;
}
