#include "services/auth/login_throttle.h"
#include "support/async.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace norvelle;
using namespace std::chrono_literals;

namespace {

class Throttle : public ::testing::Test {
protected:
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    FakeClock& clock = *sharedClock;
    LoginThrottle throttle{prefs, sharedClock};
};

} // namespace

TEST_F(Throttle, LocksAtTheFifthFailureAndRestartsAfterExpiry)
{
    // step: advance the clock, record a failure, expect the answer.
    const struct {
        std::chrono::milliseconds advance;
        std::optional<std::chrono::milliseconds> answer;
    } steps[] = {
        {0ms, std::nullopt}, {1000ms, std::nullopt}, {1000ms, std::nullopt}, {1000ms, std::nullopt},
        {1000ms, std::chrono::milliseconds(15min)},   // the fifth failure locks
        {30s, std::chrono::milliseconds(14min + 30s)}, // while locked: the time left, nothing counted
        {15min, std::nullopt},                         // lock over: counted as the first again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        clock.advance(steps[i].advance);
        EXPECT_EQ(throttle.recordFailure(u" 0912 "_qs), steps[i].answer) << "step " << i;
    }
    EXPECT_EQ(prefs->getString(u"login_fails_0912"_qs), u"{\"fails\":1,\"lockedUntil\":null}");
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
    prefs->setString(u"login_fails_1"_qs, u"{\"fails\":3.9,\"lockedUntil\":null}"_qs);
    throttle.recordFailure(u"1"_qs); // 3 (fraction cut) + 1
    EXPECT_EQ(prefs->getString(u"login_fails_1"_qs), u"{\"fails\":4,\"lockedUntil\":null}");
}

TEST_F(Throttle, AnExpiredLockIsDroppedAsTheNextFailureIsWritten)
{
    for (int i = 0; i < 5; ++i)
        throttle.recordFailure(u"0912"_qs);
    throttle.recordFailure(u"0913"_qs);
    clock.advance(15min + 1s);
    throttle.recordFailure(u"0914"_qs);
    // The lock over, the record says nothing a missing one would not.
    EXPECT_FALSE(prefs->containsKey(u"login_fails_0912"_qs));
    EXPECT_TRUE(prefs->containsKey(u"login_fails_0913"_qs));
    EXPECT_TRUE(prefs->containsKey(u"login_fails_0914"_qs));
    EXPECT_EQ(throttle.recordFailure(u"0912"_qs), std::nullopt);
    EXPECT_EQ(prefs->getString(u"login_fails_0912"_qs), u"{\"fails\":1,\"lockedUntil\":null}");
}

TEST_F(Throttle, BeyondItsBoundTheStoreDropsExpiredLocksThenTheOldestFailures)
{
    // Each step is a failure of a number ("+15m": the clock moves on 15 min
    // and 1 s first; "*": the number is failed five times, a lock), each
    // made by a throttle of its own over the same store, at most 3 records.
    const struct {
        const char* name;
        std::vector<std::string> steps;
        QStringList left;
    } cases[] = {
        {"within the bound", {"01", "02", "03"}, {u"01"_qs, u"02"_qs, u"03"_qs}},
        {"the oldest failure goes", {"01", "02", "03", "04"}, {u"02"_qs, u"03"_qs, u"04"_qs}},
        {"a number failing again is the newest", {"01", "02", "03", "01", "04"}, {u"01"_qs, u"03"_qs, u"04"_qs}},
        {"an expired lock goes before older failures",
         {"02", "*01", "03", "+15m", "04"},
         {u"02"_qs, u"03"_qs, u"04"_qs}},
        {"a record the order does not name is the oldest", {"old", "01", "02", "03"}, {u"01"_qs, u"02"_qs, u"03"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PreferencesStore::inMemory();
        auto caseClock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
        for (const std::string& step : c.steps) {
            if (step == "+15m") {
                caseClock->advance(15min + 1s);
            } else if (step == "old") {
                // Left by an earlier version, which kept no order.
                store->setString(u"login_fails_0999"_qs, u"{\"fails\":1,\"lockedUntil\":null}"_qs);
            } else {
                const bool lock = step.front() == '*';
                const QString phone = QString::fromStdString(lock ? step.substr(1) : step);
                for (int i = 0; i < (lock ? 5 : 1); ++i)
                    LoginThrottle(store, caseClock, 5, 15min, 3).recordFailure(phone);
            }
        }
        QStringList left;
        for (const QString& key : store->keysStartingWith(u"login_fails_"_qs))
            left << key.mid(12);
        EXPECT_EQ(left, c.left);
    }
}

TEST(ThrottleFile, FailuresReachTheFileLaterAndOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"preferences.json"_qs);
    auto prefs = PreferencesStore::open(path);
    prefs->setString(u"company_name"_qs, u"مطعم"_qs);
    LoginThrottle throttle(prefs, std::make_shared<FakeClock>(QDateTime(QDate(2026, 6, 1), QTime(10, 0))));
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
    EXPECT_EQ(PreferencesStore::open(path)->getString(u"login_fails_0912"_qs), u"{\"fails\":4,\"lockedUntil\":null}");
}

TEST(LockMessage, MinutesAreRoundedUpAndAtLeastOne)
{
    const struct {
        std::chrono::milliseconds left;
        const char* minutes;
    } cases[] = {{15min, "15"}, {14min + 30s, "15"}, {59s, "1"}, {500ms, "1"}, {61s, "2"}};
    for (const auto& c : cases)
        EXPECT_EQ(LoginThrottle::lockMessage(c.left),
                  u"تم حظر الدخول مؤقتاً لهذا الرقم لكثرة المحاولات الفاشلة. حاول بعد "_qs + QString::fromUtf8(c.minutes)
                      + u" دقيقة"_qs);
}

TEST(LockKey, OnlyShortPhoneShapedTextsAreAccepted)
{
    for (const char* ok : {"0912345678", " +249 91-234 ", "1"})
        EXPECT_TRUE(LoginThrottle::isAcceptablePhone(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", "   ", "0912/../x", "abc", "٠٩١٢", "123456789012345678901234567890123"})
        EXPECT_FALSE(LoginThrottle::isAcceptablePhone(QString::fromUtf8(bad))) << bad;
}
