/*
 * Keeps one failure record per trimmed phone in the preferences store, as canonical JSON with
 * fails, lockedUntil and lastFailure, plus an order list of the recorded numbers, oldest failure
 * first. A record runs until its lock ends, or else until lockTime after its last failure.
 * Failures while it runs add up, and reaching failureLimit locks the number for lockTime. While
 * maxRecords records run, a new number is held until the oldest running one runs out. Every check
 * first calls settledNow, which pulls back records ending too far ahead of the clock.
 */
#include "services/auth/login_throttle.h"

#include "util/canonical_json.h"
#include "util/iso_time.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <nlohmann/json.hpp>

namespace norvelle {

namespace {

// A number's record lives under this prefix plus the trimmed number, and adoptEarlierRecords finds
// the records by it.
const QString kFailureRecordPrefix = QStringLiteral("login_fails_");
// recordFailure removes a number and appends it again on each counted failure, so the newest
// failure is last.
const QString kFailureOrderKey = QStringLiteral("login_failure_order");

// "Try after N minutes": whole minutes rounded up, at least one.
QString tryAfter(LoginThrottle::Duration remaining)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    // Seconds are rounded up to whole minutes with a floor of one. For example, 61 s gives (61 +
    // 59) / 60 = 2, and 0 s gives 1.
    const qint64 minutes = std::max<qint64>(1, (seconds + 59) / 60);
    return QStringLiteral("حاول بعد ") + QString::number(minutes) + QStringLiteral(" دقيقة");
}

nlohmann::ordered_json timeOrNull(const std::optional<QDateTime>& time)
{
    // An unset time is written as JSON null, which readKey reads back as no time.
    return time ? nlohmann::ordered_json(isoLocal(*time).toStdString()) : nlohmann::ordered_json(nullptr);
}

} // namespace

// A maxRecords below one is raised to one, so at least one running record always fits.
LoginThrottle::LoginThrottle(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<const Clock> clock,
                             int failureLimit, std::chrono::minutes lockTime, int maxRecords)
    : m_preferences(std::move(preferences)), m_clock(std::move(clock)), m_failureLimit(failureLimit),
      m_lockTime(lockTime), m_maxRecords(std::max(1, maxRecords))
{
    // Runs at construction, so stamped times and the rebuilt order are in place before the first
    // check.
    adoptEarlierRecords();
}

bool LoginThrottle::isAcceptablePhone(const QString& phone)
{
    // Allows only digits, plus, minus and spaces, 1 to 32 of them after trimming. An empty number
    // fails, so recordFailure never stores one.
    static const QRegularExpression allowed(QStringLiteral("^[0-9+\\- ]{1,32}$"));
    return allowed.match(phone.trimmed()).hasMatch();
}

QString LoginThrottle::keyOf(const QString& phone)
{
    // Trimmed, so a number with and without surrounding spaces shares one record.
    return kFailureRecordPrefix + phone.trimmed();
}

LoginThrottle::Record LoginThrottle::read(const QString& phone) const
{
    return readKey(keyOf(phone));
}

LoginThrottle::Record LoginThrottle::readKey(const QString& key) const
{
    Record record;
    std::optional<QString> text;
    try {
        text = m_preferences->getString(key);
    } catch (const std::exception&) {
        return record; // a value of another type reads as no record
    }
    if (!text)
        return record;
    // Parsed without exceptions. Text that is not JSON gives a discarded value, which is not an
    // object, so it reads as no record.
    const nlohmann::json json = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object())
        return record;
    const auto fails = json.find("fails");
    const auto locked = json.find("lockedUntil");
    const bool failsOk = fails == json.end() || fails->is_null() || fails->is_number();
    const bool lockedOk = locked == json.end() || locked->is_null() || locked->is_string();
    // A wrongly typed fails or lockedUntil drops the whole record, not just that field.
    if (!failsOk || !lockedOk)
        return record;
    if (fails != json.end() && fails->is_number()) {
        const double value = fails->get<double>();
        // A fractional count is cut toward zero (2.9 gives 2), and a non-finite one counts as
        // zero.
        record.fails = std::isfinite(value) ? qint64(std::trunc(value)) : 0;
    }
    if (locked != json.end() && locked->is_string())
        record.lockedUntil = parseIsoLocal(QString::fromStdString(locked->get<std::string>()));
    // Earlier versions wrote no time of the last failure; an unreadable one
    // reads as none too.
    const auto last = json.find("lastFailure");
    if (last != json.end() && last->is_string())
        record.lastFailure = parseIsoLocal(QString::fromStdString(last->get<std::string>()));
    return record;
}

void LoginThrottle::writeKey(const QString& key, const Record& record)
{
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["fails"] = record.fails;
    value["lockedUntil"] = timeOrNull(record.lockedUntil);
    value["lastFailure"] = timeOrNull(record.lastFailure);
    m_preferences->setStringDeferred(key, QString::fromStdString(canonicalJson(value)));
}

QStringList LoginThrottle::readOrder() const
{
    try {
        return m_preferences->getStringList(kFailureOrderKey).value_or(QStringList());
    } catch (const std::exception&) {
        return {}; // a value of another type names nothing
    }
}

QDateTime LoginThrottle::lockTimeAfter(const QDateTime& time) const
{
    // Only the whole seconds of lockTime are added.
    return time.addSecs(std::chrono::duration_cast<std::chrono::seconds>(m_lockTime).count());
}

QDateTime LoginThrottle::runsOutAt(const Record& record, const QDateTime& now) const
{
    // A lock decides alone. Without one, a last failure at 10:00 with a 15-minute lockTime runs
    // out at 10:15. With no lastFailure the end is measured from now, so such a record always
    // runs.
    if (record.lockedUntil)
        return *record.lockedUntil;
    return lockTimeAfter(record.lastFailure.value_or(now));
}

bool LoginThrottle::isRunning(const Record& record, const QDateTime& now) const
{
    // An empty record, with no failures and no lock, never runs.
    return (record.fails > 0 || record.lockedUntil) && runsOutAt(record, now) > now;
}

bool LoginThrottle::isAhead(const Record& record, const QDateTime& now) const
{
    // A record can end later than now plus lockTime only if it was written at a later clock time.
    // For example, a last failure at 10:00 with the clock now at 9:00 ends at 10:15, which is past
    // 9:15.
    return isRunning(record, now) && runsOutAt(record, now) > lockTimeAfter(now);
}

QDateTime LoginThrottle::settledNow(const QString& phone, const QStringList& order)
{
    const QDateTime now = m_clock->now();
    const auto ahead = [&](const QString& p) { return isAhead(read(p), now); };
    const qsizetype oldest = frontOf(order, now).ranOut;
    // Quick test first: only this number, the newest entry and the oldest running entry are read.
    // When none of them is ahead, nothing is written.
    if (!ahead(phone) && (order.isEmpty() || !ahead(order.back())) && (oldest == order.size() || !ahead(order[oldest])))
        return now;
    QStringList phones = order;
    if (!phones.contains(phone))
        phones.append(phone);
    // Every named record, and this number's, is read. Each one that is ahead gets now as its last
    // failure, and any lock is moved to end at now plus lockTime. In the example above, the record
    // then runs out at 9:15.
    for (const QString& p : phones) {
        Record record = read(p);
        if (!isAhead(record, now))
            continue;
        record.lastFailure = now;
        if (record.lockedUntil)
            record.lockedUntil = lockTimeAfter(now);
        writeKey(keyOf(p), record);
    }
    return now;
}

LoginThrottle::Front LoginThrottle::frontOf(const QStringList& order, const QDateTime& now) const
{
    Front front;
    // Counts the leading entries that no longer run and stops at the first running one, taking its
    // end; later entries are not read. For example, order [a, b, c] with a ended and b running
    // until 10:20 gives ranOut 1 and nextRunOut 10:20. If none runs, ranOut equals the order's
    // size and nextRunOut stays empty.
    for (; front.ranOut < order.size(); ++front.ranOut) {
        const Record record = read(order[front.ranOut]);
        if (isRunning(record, now)) {
            front.nextRunOut = runsOutAt(record, now);
            break;
        }
    }
    return front;
}

std::optional<LoginThrottle::Hold> LoginThrottle::holdWhenFull(qsizetype running, const Front& front,
                                                               const QDateTime& now) const
{
    // Without a running record there is no end to wait for, so there is no hold even at the count.
    // The wait is at least one millisecond.
    if (running < m_maxRecords || !front.nextRunOut)
        return std::nullopt;
    // Room comes when the oldest running record runs out.
    return Hold{Hold::Reason::storeFull, Duration(std::max<qint64>(1, now.msecsTo(*front.nextRunOut)))};
}

std::optional<LoginThrottle::Duration> LoginThrottle::lockLeft(const Record& record, const QDateTime& now)
{
    if (!record.lockedUntil)
        return std::nullopt;
    // A lock that ends now or earlier counts as none.
    const qint64 left = now.msecsTo(*record.lockedUntil);
    if (left <= 0)
        return std::nullopt;
    return Duration(left);
}

std::optional<LoginThrottle::Duration> LoginThrottle::lockRemaining(const QString& phone)
{
    // Settled first, so a lock written under a later clock is measured from its pulled-back end.
    const QDateTime now = settledNow(phone.trimmed(), readOrder());
    return lockLeft(read(phone), now);
}

std::optional<LoginThrottle::Hold> LoginThrottle::holdOf(const QString& phone)
{
    const QStringList order = readOrder();
    const QDateTime now = settledNow(phone.trimmed(), order);
    // A locked number is reported before any question of room.
    if (const auto left = lockLeft(read(phone), now))
        return Hold{Hold::Reason::numberLocked, *left};
    // A number the order names has its room already.
    if (order.size() < m_maxRecords || order.contains(phone.trimmed()))
        return std::nullopt;
    // Ran-out entries are not removed here; they are only left out of the running count.
    const Front front = frontOf(order, now);
    return holdWhenFull(order.size() - front.ranOut, front, now);
}

std::optional<LoginThrottle::Hold> LoginThrottle::recordFailure(const QString& phone)
{
    // A number that is not phone-shaped is not recorded and gets no hold.
    if (!isAcceptablePhone(phone))
        return std::nullopt;
    const QString p = phone.trimmed();
    QStringList order = readOrder();
    const QDateTime now = settledNow(p, order);
    const Record record = read(p);
    // While the number is locked, a failure neither counts nor lengthens the lock.
    if (const auto left = lockLeft(record, now))
        return Hold{Hold::Reason::numberLocked, *left};

    const Front front = frontOf(order, now);
    // Ran-out entries at the front lose their records and their places, which makes room before
    // the count is checked.
    for (qsizetype i = 0; i < front.ranOut; ++i)
        m_preferences->removeDeferred(keyOf(order[i]));
    order.remove(0, front.ranOut);
    // A number the order names has its room already.
    if (order.removeAll(p) == 0) {
        // A new number that finds the running records full is held and not recorded. The pruned
        // order is still written when anything was pruned.
        if (auto hold = holdWhenFull(order.size(), front, now)) {
            if (front.ranOut > 0)
                m_preferences->setStringListDeferred(kFailureOrderKey, order);
            return hold;
        }
    }

    // A lock or a count that has run out starts the count again.
    Record next;
    // A failure adds only to a record that still runs; otherwise counting restarts at one. With a
    // limit of 5, a fifth failure within the running time locks the number for lockTime from now.
    next.fails = (isRunning(record, now) ? record.fails : 0) + 1;
    next.lastFailure = now;
    if (next.fails >= m_failureLimit)
        next.lockedUntil = lockTimeAfter(now);
    writeKey(keyOf(p), next);
    // The number goes to the end, since removeAll took it out of any earlier place.
    order.append(p);
    m_preferences->setStringListDeferred(kFailureOrderKey, order);
    // A fresh lock is reported as the full lockTime.
    if (next.lockedUntil)
        return Hold{Hold::Reason::numberLocked, std::chrono::duration_cast<Duration>(m_lockTime)};
    return std::nullopt;
}

void LoginThrottle::adoptEarlierRecords()
{
    const QDateTime now = m_clock->now();
    QStringList present;
    // A record with failures but no lock and no last failure gets now as its last failure. Without
    // it, runsOutAt would measure from each call's now, and the count would never run out.
    for (const QString& key : m_preferences->keysStartingWith(kFailureRecordPrefix)) {
        present.append(key.mid(kFailureRecordPrefix.size()));
        Record record = readKey(key);
        if (record.fails > 0 && !record.lockedUntil && !record.lastFailure) {
            record.lastFailure = now;
            writeKey(key, record);
        }
    }
    present.sort(); // the keys come in no particular order
    // The records the order does not name first, then those it names, in
    // its order; names without a record are left out.
    const QStringList stored = readOrder();
    // For example, records a, b, c with stored order [c, x, a, c] give [b, c, a]. b is unnamed, x
    // has no record, and the second c is a duplicate.
    const QSet<QString> named(stored.begin(), stored.end());
    const QSet<QString> exists(present.begin(), present.end());
    QStringList order;
    for (const QString& phone : present)
        if (!named.contains(phone))
            order.append(phone);
    QSet<QString> placed(order.begin(), order.end());
    for (const QString& phone : stored)
        if (exists.contains(phone) && !placed.contains(phone)) {
            order.append(phone);
            placed.insert(phone);
        }
    // Written only when changed, and an empty order removes the key.
    if (order == stored)
        return;
    if (order.isEmpty())
        m_preferences->removeDeferred(kFailureOrderKey);
    else
        m_preferences->setStringListDeferred(kFailureOrderKey, order);
}

void LoginThrottle::clear(const QString& phone)
{
    // The record is removed even when the order does not name the number, and the order is
    // rewritten only when it did.
    m_preferences->removeDeferred(keyOf(phone));
    QStringList order = readOrder();
    if (order.removeAll(phone.trimmed()) == 0)
        return;
    if (order.isEmpty())
        m_preferences->removeDeferred(kFailureOrderKey);
    else
        m_preferences->setStringListDeferred(kFailureOrderKey, order);
}

QString LoginThrottle::lockMessage(Duration remaining)
{
    return QStringLiteral("تم حظر الدخول مؤقتاً لهذا الرقم لكثرة المحاولات الفاشلة. ") + tryAfter(remaining);
}

QString LoginThrottle::storeFullMessage(Duration remaining)
{
    return QStringLiteral("تم إيقاف الدخول مؤقتاً لكثرة المحاولات الفاشلة بأرقام مختلفة. ") + tryAfter(remaining);
}

QString LoginThrottle::Hold::message() const
{
    // Picks the text for a locked number, or else the text for a full store.
    return reason == Reason::numberLocked ? lockMessage(remaining) : storeFullMessage(remaining);
}

} // namespace norvelle
