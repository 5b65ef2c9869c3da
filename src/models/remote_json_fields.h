#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace norvelle {

// A cloud reply that does not have the shape its operation reads: a required
// key is missing, or a value has another JSON type. The text names the key and
// never carries a value from the reply.
class ApiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Typed reads of one JSON object of a cloud reply. Every failed read throws
// ApiFormatError naming the object (its context) and the key. Optional reads
// take an absent key and a JSON null alike as "no value".
class JsonFields {
public:
    // Throws when the value is not a JSON object.
    JsonFields(const nlohmann::ordered_json& object, QString context);

    QString requiredText(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    const nlohmann::ordered_json& requiredObject(const char* key) const;
    std::optional<double> optionalNumber(const char* key) const;
    // Null when absent or null.
    const nlohmann::ordered_json* optionalArray(const char* key) const;
    // True only when the key holds exactly that JSON boolean.
    bool holds(const char* key, bool value) const;
    // The raw value, or null when the key is absent.
    const nlohmann::ordered_json* find(const char* key) const;

private:
    [[noreturn]] void fail(const char* key, const char* expected) const;

    const nlohmann::ordered_json& m_object;
    QString m_context;
};

// The text form of a JSON value: a string as its text, anything else as its
// compact JSON (12 → "12", null → "null").
QString jsonTextForm(const nlohmann::ordered_json& value);

} // namespace norvelle
