#include "services/auth/login_throttle.h"

#include "util/canonical_json.h"
#include "util/iso_time.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <nlohmann/json.hpp>

namespace norvelle {

namespace {

const QString kFailureRecordPrefix = QStringLiteral("login_fails_");
const QString kFailureOrderKey = QStringLiteral("login_failure_order");

} // namespace

LoginThrottle::LoginThrottle(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<const Clock> clock,
                             int failureLimit, std::chrono::minutes lockTime, int maxRecords)
    : m_preferences(std::move(preferences)), m_clock(std::move(clock)), m_failureLimit(failureLimit),
      m_lockTime(lockTime), m_maxRecords(std::max(1, maxRecords))
{
}

bool LoginThrottle::isAcceptablePhone(const QString& phone)
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9+\\- ]{1,32}$"));
    return allowed.match(phone.trimmed()).hasMatch();
}

QString LoginThrottle::keyOf(const QString& phone)
{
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
    const nlohmann::json json = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object())
        return record;
    const auto fails = json.find("fails");
    const auto locked = json.find("lockedUntil");
    const bool failsOk = fails == json.end() || fails->is_null() || fails->is_number();
    const bool lockedOk = locked == json.end() || locked->is_null() || locked->is_string();
    if (!failsOk || !lockedOk)
        return record;
    if (fails != json.end() && fails->is_number()) {
        const double value = fails->get<double>();
        record.fails = std::isfinite(value) ? qint64(std::trunc(value)) : 0;
    }
    if (locked != json.end() && locked->is_string())
        record.lockedUntil = parseIsoLocal(QString::fromStdString(locked->get<std::string>()));
    return record;
}

std::optional<LoginThrottle::Duration> LoginThrottle::lockRemaining(const QString& phone) const
{
    const Record record = read(phone);
    if (!record.lockedUntil)
        return std::nullopt;
    const qint64 left = m_clock->now().msecsTo(*record.lockedUntil);
    if (left <= 0)
        return std::nullopt;
    return Duration(left);
}

std::optional<LoginThrottle::Duration> LoginThrottle::recordFailure(const QString& phone)
{
    if (!isAcceptablePhone(phone))
        return std::nullopt;
    if (auto left = lockRemaining(phone))
        return left;
    const Record record = read(phone);
    // A lock that has run out starts the count again.
    const qint64 fails = (record.lockedUntil ? 0 : record.fails) + 1;
    std::optional<QDateTime> lockedUntil;
    if (fails >= m_failureLimit)
        lockedUntil = m_clock->now().addSecs(std::chrono::duration_cast<std::chrono::seconds>(m_lockTime).count());

    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["fails"] = fails;
    value["lockedUntil"] = lockedUntil ? nlohmann::ordered_json(isoLocal(*lockedUntil).toStdString())
                                       : nlohmann::ordered_json(nullptr);
    m_preferences->setStringDeferred(keyOf(phone), QString::fromStdString(canonicalJson(value)));
    keepWithinBound(phone.trimmed());
    if (lockedUntil)
        return std::chrono::duration_cast<Duration>(m_lockTime);
    return std::nullopt;
}

QStringList LoginThrottle::readOrder() const
{
    try {
        return m_preferences->getStringList(kFailureOrderKey).value_or(QStringList());
    } catch (const std::exception&) {
        return {}; // a value of another type: every record counts as old
    }
}

void LoginThrottle::keepWithinBound(const QString& newest)
{
    const QDateTime now = m_clock->now();
    QStringList kept; // phones, in key order
    for (const QString& key : m_preferences->keysStartingWith(kFailureRecordPrefix)) {
        const QString phone = key.mid(kFailureRecordPrefix.size());
        if (phone == newest)
            continue;
        // The next failure of such a number counts from 1, as with no record.
        const Record record = readKey(key);
        if (record.lockedUntil && *record.lockedUntil <= now)
            m_preferences->removeDeferred(key);
        else
            kept.append(phone);
    }
    // From the oldest failure to the newest: first the records the order
    // does not name, then those it names, in its order.
    const QStringList stored = readOrder();
    const QSet<QString> named(stored.begin(), stored.end());
    const QSet<QString> present(kept.begin(), kept.end());
    QStringList order;
    for (const QString& phone : kept)
        if (!named.contains(phone))
            order.append(phone);
    QSet<QString> placed(order.begin(), order.end());
    for (const QString& phone : stored)
        if (present.contains(phone) && !placed.contains(phone)) {
            order.append(phone);
            placed.insert(phone);
        }
    order.append(newest);
    while (order.size() > m_maxRecords)
        m_preferences->removeDeferred(keyOf(order.takeFirst()));
    if (order != stored)
        m_preferences->setStringListDeferred(kFailureOrderKey, order);
}

void LoginThrottle::clear(const QString& phone)
{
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
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    const qint64 minutes = std::max<qint64>(1, (seconds + 59) / 60);
    return QStringLiteral("تم حظر الدخول مؤقتاً لهذا الرقم لكثرة المحاولات الفاشلة. حاول بعد ") + QString::number(minutes)
        + QStringLiteral(" دقيقة");
}

} // namespace norvelle
