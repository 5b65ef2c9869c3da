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
// The records stay few, whatever strangers try: the sign-ins count only the
// numbers some account has (see PhoneAuthentication), and a record whose lock
// has run out, which reads exactly as no record, is dropped at the next
// failure of any number. They are written with the preferences' deferred
// writes, so a burst of failures never holds the UI thread on the disk.
class LoginThrottle {
public:
    using Duration = std::chrono::milliseconds;

    LoginThrottle(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<const Clock> clock, int failureLimit = 5,
                  std::chrono::minutes lockTime = std::chrono::minutes(15));

    // Whether a phone number may have a record at all: at most 32 characters
    // of digits, "+", "-" and blanks once trimmed. Anything else is refused
    // by the sign-in before the store is touched, so outside input can
    // neither fill the preferences nor shape their keys.
    static bool isAcceptablePhone(const QString& phone);

    // The time left of a running lock, or none. Never writes.
    std::optional<Duration> lockRemaining(const QString& phone) const;
    // Counts one failure; gives the lock time when this failure locked the
    // number, or the time left when a lock was already running.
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
    void dropExpiredLocks();

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
    int m_failureLimit;
    std::chrono::minutes m_lockTime;
};

} // namespace norvelle
