#pragma once

#include "platform/clock.h"
#include "platform/preferences_store.h"

#include <chrono>
#include <memory>
#include <optional>

namespace norvelle {

// Counts wrong passwords per phone number in the preferences and locks a
// number for 15 minutes at the fifth failure in a row. The main cashier's own
// sign-in and its LAN host share the records, so one number has one count.
//
// Every phone-shaped number is counted, whether some account has it or not:
// a number without an account here may still be the cloud's, and answering
// strangers differently for the numbers that have accounts would name them.
//
// The records are at most maxRecords, and failing on other numbers never
// makes room: a record stays until it runs out, a lock when it ends and a
// count of failures the lock time after its last failure (so a count lets
// four guesses through per lock time, fewer than the five of a lock).
// "login_failure_order" names the records from the oldest last failure to
// the newest, which is the order in which they run out: the ones that ran
// out are dropped from its front, and a failure never scans the store. While
// every record is still running, a number without one is held: its sign-in
// is refused before its password is checked, until the oldest record runs
// out. A number that has a record goes on being counted meanwhile.
//
// The clock can be put back past the times the records hold: a lock set
// while it ran a year ahead would last that year. A record that would run
// out later than the lock time from now is stamped ahead of the clock, and
// nothing tells how much of it has really passed; it is taken as written
// now, so its lock or its count runs the lock time from when it is first
// seen, and it is written back with those times so that it does run out.
// Dropping it instead would hand a guesser fresh tries at any step back of
// the clock, however small; keeping it whole would hold a number for as
// long as the clock was wrong. All the records stamped ahead are re-dated
// together, so a full store holds new numbers no longer than one lock time
// either. Records are appended as the last to run out, so when one of them
// is ahead the order's last is too; an earlier version's record, put in
// front, shows as the oldest running one. Checking these two and the
// number's own record finds the records ahead without a scan: only a clock
// put back costs one pass over the store.
//
// Records written by earlier versions are read as they are: on construction
// the ones the order does not name are put in front of it as the oldest, and
// a count without the time of its last failure is dated now. Everything is
// written with the preferences' deferred writes, so a burst of failures
// never holds the UI thread on the disk.
class LoginThrottle {
public:
    using Duration = std::chrono::milliseconds;

    static constexpr int kDefaultMaxRecords = 200;

    // Why a sign-in is refused for a while, and for how long.
    struct Hold {
        enum class Reason {
            numberLocked, // this number failed too often
            storeFull,    // too many numbers failed: numbers without a record wait
        };
        Reason reason = Reason::numberLocked;
        Duration remaining{};

        QString message() const;
        bool operator==(const Hold&) const = default;
    };

    LoginThrottle(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<const Clock> clock, int failureLimit = 5,
                  std::chrono::minutes lockTime = std::chrono::minutes(15), int maxRecords = kDefaultMaxRecords);

    // Whether a phone number may have a record at all: at most 32 characters
    // of digits, "+", "-" and blanks once trimmed. Anything else is refused
    // by the sign-in before the store is touched, so outside input can
    // neither fill the preferences nor shape their keys.
    static bool isAcceptablePhone(const QString& phone);

    // The time left of a running lock, or none. Writes only to re-date
    // records stamped ahead of the clock.
    std::optional<Duration> lockRemaining(const QString& phone);
    // Whether a sign-in of the number is refused before its password is
    // checked: its own lock, or the store full of running records while the
    // number has none. Writes only to re-date records stamped ahead of the
    // clock.
    std::optional<Hold> holdOf(const QString& phone);
    // Counts one failure. Gives the lock time when this failure locked the
    // number, the time left when a lock was already running, and the store's
    // hold, with nothing counted, when the number has no record and there is
    // no room for one. A number that is not phone-shaped is not counted.
    std::optional<Hold> recordFailure(const QString& phone);
    // Forgets the number's record.
    void clear(const QString& phone);

    static QString lockMessage(Duration remaining);
    static QString storeFullMessage(Duration remaining);

private:
    struct Record {
        qint64 fails = 0;
        std::optional<QDateTime> lockedUntil;
        std::optional<QDateTime> lastFailure;
    };
    static QString keyOf(const QString& phone);
    Record read(const QString& phone) const;
    Record readKey(const QString& key) const;
    void writeKey(const QString& key, const Record& record);
    QStringList readOrder() const;
    // When the record stops counting: the end of its lock, or the lock time
    // after its last failure (now for a count that does not tell it).
    QDateTime runsOutAt(const Record& record, const QDateTime& now) const;
    bool isRunning(const Record& record, const QDateTime& now) const;
    QDateTime lockTimeAfter(const QDateTime& time) const;
    // Running out later than the lock time from now: written by a clock
    // that has since been put back.
    bool isAhead(const Record& record, const QDateTime& now) const;
    // The clock's now, once every record stamped ahead of it was re-dated
    // to it, when the number's own record, the order's last or its oldest
    // running one is.
    QDateTime settledNow(const QString& phone, const QStringList& order);
    static std::optional<Duration> lockLeft(const Record& record, const QDateTime& now);
    // The records at the front of the order that have run out, and when the
    // first one still running runs out.
    struct Front {
        qsizetype ranOut = 0;
        std::optional<QDateTime> nextRunOut;
    };
    Front frontOf(const QStringList& order, const QDateTime& now) const;
    // The hold of a number without a record while `running` records, the
    // first of them the front's, fill the store.
    std::optional<Hold> holdWhenFull(qsizetype running, const Front& front, const QDateTime& now) const;
    void adoptEarlierRecords();

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
    int m_failureLimit;
    std::chrono::minutes m_lockTime;
    int m_maxRecords;
};

} // namespace norvelle
