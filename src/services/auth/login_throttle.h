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
// The records stay few all the same: a record whose lock has run out, which
// reads exactly as no record, is dropped at the next failure of any number,
// and beyond maxRecords the numbers whose last failure is the oldest go
// first. "login_failure_order" keeps the numbers from the oldest failure to
// the newest; a record it does not name counts as older than all it names.
// Everything is written with the preferences' deferred writes, so a burst of
// failures never holds the UI thread on the disk.
class LoginThrottle {
public:
    using Duration = std::chrono::milliseconds;

    static constexpr int kDefaultMaxRecords = 200;

    LoginThrottle(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<const Clock> clock, int failureLimit = 5,
                  std::chrono::minutes lockTime = std::chrono::minutes(15), int maxRecords = kDefaultMaxRecords);

    // Whether a phone number may have a record at all: at most 32 characters
    // of digits, "+", "-" and blanks once trimmed. Anything else is refused
    // by the sign-in before the store is touched, so outside input can
    // neither fill the preferences nor shape their keys.
    static bool isAcceptablePhone(const QString& phone);

    // The time left of a running lock, or none. Never writes.
    std::optional<Duration> lockRemaining(const QString& phone) const;
    // Counts one failure; gives the lock time when this failure locked the
    // number, or the time left when a lock was already running. A number that
    // is not phone-shaped is not counted.
    std::optional<Duration> recordFailure(const QString& phone);
    // Forgets the number's record.
    void clear(const QString& phone);

    static QString lockMessage(Duration remaining);

private:
    struct Record {
        qint64 fails = 0;
        std::optional<QDateTime> lockedUntil;
    };
    static QString keyOf(const QString& phone);
    Record read(const QString& phone) const;
    Record readKey(const QString& key) const;
    QStringList readOrder() const;
    // Drops the expired locks and, past the bound, the oldest records other
    // than the one of newest, which has just failed.
    void keepWithinBound(const QString& newest);

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
    int m_failureLimit;
    std::chrono::minutes m_lockTime;
    int m_maxRecords;
};

} // namespace norvelle
