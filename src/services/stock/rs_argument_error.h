#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

#include <cmath>

namespace norvelle {

// The refusal of a number that is not finite: SQLite would keep a NaN as
// NULL and every later read of the row would fail.
inline const QString kRsInvalidNumberText = QStringLiteral("رقم غير صالح");

// The largest amount, quantity or percent the stock module takes, either
// way: far above what a restaurant types, and far enough below the largest
// double that totals, averages and running sums of such numbers stay finite
// and keep their cents.
inline constexpr double kRsLargestNumber = 1e12;

// Whether the number is finite and within kRsLargestNumber of 0.
inline bool rsNumberInRange(double value)
{
    return std::isfinite(value) && std::abs(value) <= kRsLargestNumber;
}

// An input the restaurant service refuses, with the Arabic text the screens
// show unchanged. Thrown before anything is written, or inside the
// operation's transaction so that nothing of it stays.
class RsArgumentError : public QException {
public:
    explicit RsArgumentError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    RsArgumentError* clone() const override { return new RsArgumentError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace norvelle
