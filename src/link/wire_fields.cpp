/*
 * Reads the fields of one JSON object strictly and reports the first bad field. FieldReader holds
 * a reference to the object and a name prefix. Each strict reader looks its key up through find,
 * which treats a missing key and null alike. On a bad value it calls refuse, which throws Refused
 * carrying a dotted field path. The Or and optional variants call find first and use the strict
 * reader only when a value exists, so a present value of the wrong type still refuses. Lenient
 * text readers and writers for strings, date-times and optional text follow.
 */
#include "link/wire_fields.h"

#include "util/iso_time.h"

#include <cmath>
#include <limits>

namespace norvelle::link::detail {

// The object is held by reference, so it must outlive the reader.
FieldReader::FieldReader(const Json& object, QString prefix) : m_object(object), m_prefix(std::move(prefix)) {}

const Json* FieldReader::find(const char* key) const
{
    const auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void FieldReader::refuse(const char* key, WireProblem problem) const
{
    const QString name = QString::fromUtf8(key);
    // Prefix "tables[2]" and key "seats" give "tables[2].seats". An empty prefix gives just
    // "seats".
    throw Refused{WireError{m_prefix.isEmpty() ? name : m_prefix + u'.' + name, problem}};
}

QString FieldReader::text(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        refuse(key, WireProblem::Missing);
    // refuse never returns, so value is non-null from here on.
    if (!value->is_string())
        refuse(key, WireProblem::WrongType);
    return fromJsonString(*value);
}

QString FieldReader::textOr(const char* key, const QString& fallback) const
{
    // A present value of the wrong type is refused rather than replaced by the fallback.
    return find(key) ? text(key) : fallback;
}

std::optional<QString> FieldReader::optionalText(const char* key) const
{
    if (!find(key))
        return std::nullopt;
    return text(key);
}

QString FieldReader::id(const char* key) const
{
    QString value = text(key);
    // checkLinkId returns an error for a bad id. Its field is left empty because refuse supplies
    // the full name.
    if (checkLinkId(QString(), value))
        refuse(key, WireProblem::BadId);
    return value;
}

std::optional<QString> FieldReader::optionalId(const char* key) const
{
    if (!find(key))
        return std::nullopt;
    return id(key);
}

QString FieldReader::oneOf(const char* key, std::initializer_list<const char*> allowed,
                           std::optional<QString> fallback) const
{
    // With a fallback, a missing key returns it without testing it against allowed. Without one,
    // text refuses the key as Missing.
    if (!find(key) && fallback)
        return *fallback;
    const QString value = text(key);
    for (const char* candidate : allowed) {
        if (value == QLatin1StringView(candidate))
            return value;
    }
    // refuse never returns, so no return follows the loop.
    refuse(key, WireProblem::NotAllowed);
}

double FieldReader::number(const char* key, const Json& value) const
{
    if (!value.is_number())
        refuse(key, WireProblem::WrongType);
    const double result = value.get<double>();
    // Any integer or real is read as a double, and NaN or an infinity is refused as NotFinite.
    if (checkFinite(QString(), result))
        refuse(key, WireProblem::NotFinite);
    return result;
}

double FieldReader::real(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        refuse(key, WireProblem::Missing);
    return number(key, *value);
}

double FieldReader::realOr(const char* key, double fallback) const
{
    return find(key) ? real(key) : fallback;
}

qint64 FieldReader::integerOr(const char* key, qint64 fallback) const
{
    const Json* value = find(key);
    if (!value)
        return fallback;
    // Every whole number an int holds is exact as a double.
    const double truncated = std::trunc(number(key, *value));
    // Cut toward zero first: 3.9 gives 3 and -2.7 gives -2. 3e9 lies above the int maximum of
    // 2147483647 and is refused as OutOfRange, even though the result type is qint64.
    if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max())
        refuse(key, WireProblem::OutOfRange);
    return static_cast<qint64>(truncated);
}

QDateTime FieldReader::dateTimeOr(const char* key, const QDateTime& fallback) const
{
    return optionalDateTime(key).value_or(fallback);
}

std::optional<QDateTime> FieldReader::optionalDateTime(const char* key) const
{
    const Json* value = find(key);
    // A present value that is not a string counts as no value rather than being refused.
    if (!value || !value->is_string())
        return std::nullopt;
    return parseIsoLocal(fromJsonString(*value));
}

QString textForm(const Json& value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return fromJsonString(value);
    // Numbers and booleans as JSON writes them; a container as its compact
    // text. Strings inside were parsed, so they hold UTF-8.
    return QString::fromStdString(value.dump());
}

std::optional<QString> optionalTextForm(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return textForm(*it);
}

QString textFormOr(const Json& object, const char* key, const QString& fallback)
{
    return optionalTextForm(object, key).value_or(fallback);
}

bool isTrue(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // The string "true" and the number 1 both read as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

QString fromJsonString(const Json& value)
{
    // get_ref throws unless the value is a string, so callers check is_string first.
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::string toJsonString(const QString& text)
{
    return text.toStdString();
}

Json dateTimeJson(const QDateTime& moment)
{
    return toJsonString(isoLocal(moment));
}

Json optionalTextJson(const std::optional<QString>& text)
{
    // None is written as JSON null, which find and optionalText read back as none.
    return text ? Json(toJsonString(*text)) : Json(nullptr);
}

} // namespace norvelle::link::detail
