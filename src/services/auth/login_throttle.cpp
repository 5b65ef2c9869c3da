#include "services/auth/login_throttle.h"

#include "util/canonical_json.h"
#include "util/iso_time.h"

#include <QRegularExpression>
#include <cmath>
#include <nlohmann/json.hpp>

namespace norvelle {

LoginThrottle::LoginThrottle(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<const Clock> clock,
                             int failureLimit, std::chrono::minutes lockTime)
    : m_preferences(std::move(preferences)), m_clock(std::move(clock)), m_failureLimit(failureLimit), m_lockTime(lockTime)
{
}

bool LoginThrottle::isAcceptablePhone(const QString& phone)
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9+\\- ]{1,32}$"));
    return allowed.match(phone.trimmed()).hasMatch();
}

QString LoginThrottle::keyOf(const QString& phone)
{
    return QStringLiteral("login_fails_") + phone.trimmed();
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
    dropExpiredLocks();
    m_preferences->setStringDeferred(keyOf(phone), QString::fromStdString(canonicalJson(value)));
    if (lockedUntil)
        return std::chrono::duration_cast<Duration>(m_lockTime);
    return std::nullopt;
}

void LoginThrottle::dropExpiredLocks()
{
    const QDateTime now = m_clock->now();
    for (const QString& key : m_preferences->keysStartingWith(QStringLiteral("login_fails_"))) {
        // The next failure of such a number counts from 1, as with no record.
        const Record record = readKey(key);
        if (record.lockedUntil && *record.lockedUntil <= now)
            m_preferences->removeDeferred(key);
    }
}

void LoginThrottle::clear(const QString& phone)
{
    m_preferences->removeDeferred(keyOf(phone));
}

QString LoginThrottle::lockMessage(Duration remaining)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    const qint64 minutes = std::max<qint64>(1, (seconds + 59) / 60);
    return QStringLiteral("تم حظر الدخول مؤقتاً لهذا الرقم لكثرة المحاولات الفاشلة. حاول بعد ") + QString::number(minutes)
        + QStringLiteral(" دقيقة");
}

} // namespace norvelle
