#include "database/record/storage.h"

#include "database/record/errors.h"
#include "util/real_text.h"

#include <cmath>
#include <limits>

namespace norvelle::db {

namespace {

[[noreturn]] void fail(const ColumnInfo& column, const char* table, const QString& why)
{
    throw ReadError(QStringLiteral("Could not read %1.%2: %3")
                        .arg(QString::fromUtf8(table), QString::fromUtf8(column.sqlName), why));
}

void requireNotNull(const SqlValue& in, const ColumnInfo& column, const char* table)
{
    if (isNull(in))
        fail(column, table, QStringLiteral("NULL in a NOT NULL column"));
}

qint64 integerOf(const SqlValue& in, const ColumnInfo& column, const char* table)
{
    requireNotNull(in, column, table);
    if (const auto* i = std::get_if<qint64>(&in))
        return *i;
    fail(column, table, QStringLiteral("expected INTEGER, found %1").arg(QLatin1String(storageClassName(in))));
}

// The largest instant a date-time can hold is 100,000,000 days either side of
// the epoch; beyond it a read fails rather than wrapping.
constexpr qint64 kMaxSeconds = 100'000'000LL * 86'400LL;

[[noreturn]] void refuse(const ColumnInfo& column, const char* table, const QString& why)
{
    throw InvalidDataError(QStringLiteral("Could not write %1.%2: %3")
                               .arg(QString::fromUtf8(table), QString::fromUtf8(column.sqlName), why));
}

} // namespace

SqlValue toStored(const QString& v, const ColumnInfo&, const char*) { return v; }
SqlValue toStored(qint64 v, const ColumnInfo&, const char*) { return v; }
SqlValue toStored(bool v, const ColumnInfo&, const char*) { return toSql(v); }

SqlValue toStored(double v, const ColumnInfo& column, const char* table)
{
    if (!std::isfinite(v))
        refuse(column, table, QStringLiteral("%1 is not a finite number").arg(formatReal(v)));
    return v;
}

SqlValue toStored(const QDateTime& v, const ColumnInfo& column, const char* table)
{
    if (!v.isValid())
        refuse(column, table, QStringLiteral("the date-time is invalid"));
    const qint64 seconds = dateTimeToSeconds(v);
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds)
        refuse(column, table, QStringLiteral("date-time %1 out of range").arg(seconds));
    return seconds;
}

SqlValue toSql(const QString& v) { return v; }
SqlValue toSql(qint64 v) { return v; }
SqlValue toSql(double v) { return v; }
SqlValue toSql(bool v) { return qint64(v ? 1 : 0); }
SqlValue toSql(const QDateTime& v) { return dateTimeToSeconds(v); }

qint64 dateTimeToSeconds(const QDateTime& v)
{
    // A local date-time finds its instant through the C library's mktime,
    // which looks at the time-zone file on every call; a sale writes the
    // same moment into several rows, so the last answer is kept. Equal local
    // date-times (same wall time and daylight-saving state) are the same
    // instant.
    thread_local QDateTime lastLocal;
    thread_local qint64 lastMSecs = 0;
    qint64 msecs;
    if (v.timeSpec() == Qt::LocalTime && lastLocal.isValid() && v == lastLocal) {
        msecs = lastMSecs;
    } else {
        msecs = v.toMSecsSinceEpoch();
        if (v.timeSpec() == Qt::LocalTime) {
            lastLocal = v;
            lastMSecs = msecs;
        }
    }
    // Integer division drops the fraction, as the stored form requires.
    return msecs / 1000;
}

void readValue(QString& out, const SqlValue& in, const ColumnInfo& column, const char* table)
{
    requireNotNull(in, column, table);
    if (const auto* s = std::get_if<QString>(&in)) {
        out = *s;
        return;
    }
    fail(column, table, QStringLiteral("expected TEXT, found %1").arg(QLatin1String(storageClassName(in))));
}

void readValue(qint64& out, const SqlValue& in, const ColumnInfo& column, const char* table)
{
    out = integerOf(in, column, table);
}

void readValue(double& out, const SqlValue& in, const ColumnInfo& column, const char* table)
{
    requireNotNull(in, column, table);
    if (const auto* d = std::get_if<double>(&in)) {
        if (!std::isfinite(*d))
            fail(column, table, QStringLiteral("%1 is not a finite number").arg(formatReal(*d)));
        out = *d;
        return;
    }
    if (const auto* i = std::get_if<qint64>(&in)) {
        out = double(*i);
        return;
    }
    fail(column, table, QStringLiteral("expected REAL, found %1").arg(QLatin1String(storageClassName(in))));
}

void readValue(bool& out, const SqlValue& in, const ColumnInfo& column, const char* table)
{
    out = integerOf(in, column, table) != 0;
}

void readValue(QDateTime& out, const SqlValue& in, const ColumnInfo& column, const char* table)
{
    const qint64 seconds = integerOf(in, column, table);
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds)
        fail(column, table, QStringLiteral("date-time %1 out of range").arg(seconds));
    // Finding the local time asks the C library, which looks at the time-zone
    // file on every call; rows read together often hold the same moment.
    thread_local qint64 lastSeconds = 0;
    thread_local QDateTime lastRead;
    if (lastRead.isValid() && seconds == lastSeconds) {
        out = lastRead;
        return;
    }
    out = QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
    lastSeconds = seconds;
    lastRead = out;
    if (!out.isValid())
        fail(column, table, QStringLiteral("date-time %1 out of range").arg(seconds));
}

QString valueText(const QString& v) { return v; }
QString valueText(qint64 v) { return QString::number(v); }
QString valueText(double v) { return formatReal(v); }
QString valueText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString valueText(const QDateTime& v)
{
    return v.isValid() ? v.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}

} // namespace norvelle::db
