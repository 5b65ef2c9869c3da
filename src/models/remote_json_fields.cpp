/*
 * Implements typed reads over one JSON object of a cloud reply: the constructor rejects anything
 * but an object, each read looks its key up through find, and a missing or mistyped value goes to
 * fail, which throws ApiFormatError naming context.key and the expected kind. JsonFields holds a
 * reference, so it and the pointers and references its reads return are valid only while the reply
 * object lives.
 */
#include "models/remote_json_fields.h"

#include "util/canonical_json.h"

namespace norvelle {

JsonFields::JsonFields(const nlohmann::ordered_json& object, QString context)
    : m_object(object), m_context(std::move(context))
{
    if (!m_object.is_object())
        throw ApiFormatError(QStringLiteral("The cloud reply's %1 is not a JSON object").arg(m_context).toStdString());
}

const nlohmann::ordered_json* JsonFields::find(const char* key) const
{
    const auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

void JsonFields::fail(const char* key, const char* expected) const
{
    throw ApiFormatError(QStringLiteral("The cloud reply's %1.%2 is missing or not %3")
                             .arg(m_context, QLatin1String(key), QLatin1String(expected))
                             .toStdString());
}

QString JsonFields::requiredText(const char* key) const
{
    const auto* value = find(key);
    // A null counts as missing here, unlike in the optional reads.
    if (!value || !value->is_string())
        fail(key, "a text");
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<QString> JsonFields::optionalText(const char* key) const
{
    const auto* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        fail(key, "a text");
    return QString::fromStdString(value->get_ref<const std::string&>());
}

const nlohmann::ordered_json& JsonFields::requiredObject(const char* key) const
{
    const auto* value = find(key);
    if (!value || !value->is_object())
        fail(key, "an object");
    return *value;
}

std::optional<double> JsonFields::optionalNumber(const char* key) const
{
    const auto* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        fail(key, "a number");
    // Integer values are converted to double, so very large integers may lose precision.
    return value->get<double>();
}

const nlohmann::ordered_json* JsonFields::optionalArray(const char* key) const
{
    const auto* value = find(key);
    if (!value || value->is_null())
        return nullptr;
    if (!value->is_array())
        fail(key, "an array");
    return value;
}

bool JsonFields::holds(const char* key, bool expected) const
{
    const auto* value = find(key);
    // A key holding another type never throws; it simply reads as not matching, e.g. the text
    // "true" checked against true gives false.
    return value && value->is_boolean() && value->get<bool>() == expected;
}

QString jsonTextForm(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // Strings come back without JSON quotes, e.g. "ab" gives ab; every other value takes its
    // compact JSON form.
    return QString::fromStdString(canonicalJson(value));
}

} // namespace norvelle
