#pragma once

// The readers behind the message decoder: one place that says what a
// missing, null or wrong-typed field reads as. Not for use outside the link
// module; callers get typed results from decodeLine.

#include "link/wire_values.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

namespace norvelle::link::detail {

using Json = nlohmann::ordered_json;

// Thrown by the strict readers below and caught by the decoder, which turns
// it into a typed result; it never leaves the module.
struct Refused {
    WireError error;
};

// Strict reads of the fields of one JSON object. A missing key and a null
// value both count as "no value": they take the fallback where the field has
// one and are refused where it has none. Every other type than the field's
// is refused, numbers must be finite, and ids must pass checkLinkId.
class FieldReader {
public:
    // prefix names the object in errors, e.g. "tables[2]" or "payload".
    FieldReader(const Json& object, QString prefix);

    QString text(const char* key) const;
    QString textOr(const char* key, const QString& fallback) const;
    std::optional<QString> optionalText(const char* key) const;
    QString id(const char* key) const;
    std::optional<QString> optionalId(const char* key) const;
    // A text from a fixed set; without a fallback the field is required.
    QString oneOf(const char* key, std::initializer_list<const char*> allowed,
                  std::optional<QString> fallback = std::nullopt) const;
    // Integers and reals alike.
    double real(const char* key) const;
    double realOr(const char* key, double fallback) const;
    // A real is cut toward zero; beyond the range of int, refused.
    qint64 integerOr(const char* key, qint64 fallback) const;
    // Date-times never refuse: a value that is not a readable ISO-8601 text
    // counts as no value.
    QDateTime dateTimeOr(const char* key, const QDateTime& fallback) const;
    std::optional<QDateTime> optionalDateTime(const char* key) const;
    // The value, or nullptr when the key is missing or null.
    const Json* find(const char* key) const;

    [[noreturn]] void refuse(const char* key, WireProblem problem) const;

private:
    double number(const char* key, const Json& value) const;

    const Json& m_object;
    QString m_prefix;
};

// Lenient reads, "as text": a string stands as itself, a missing key or null
// reads as no value, and any other value as its JSON text ("5", "true").
QString textForm(const Json& value);
std::optional<QString> optionalTextForm(const Json& object, const char* key);
QString textFormOr(const Json& object, const char* key, const QString& fallback);
// True only for the JSON value true.
bool isTrue(const Json& object, const char* key);

QString fromJsonString(const Json& value);
std::string toJsonString(const QString& text);

// A date-time as it travels: local time, milliseconds always written.
Json dateTimeJson(const QDateTime& moment);
Json optionalTextJson(const std::optional<QString>& text);

} // namespace norvelle::link::detail
