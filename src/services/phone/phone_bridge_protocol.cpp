/*
 * Reads single lines of the phone bridge protocol and builds their answers. readPhoneLine trims
 * the line, parses it with parseObject, keeps only the "subscribe" and "notification" types, and
 * then requires a matching session id and a token compared by sameSecret. Only then does it build
 * the outcome, with an ackLine reply. isJsonObjectText reuses the same parse, so a caller can tell
 * when a buffer without a line end already holds a whole object.
 */
#include "services/phone/phone_bridge_protocol.h"

#include "util/canonical_json.h"
#include "util/outside_json.h"

#include <algorithm>

namespace norvelle {

namespace {

using json = nlohmann::ordered_json;

std::optional<json> parseObject(const QByteArray& text)
{
    // nlohmann refuses a text that is not UTF-8, as a phone's line must be.
    json value = parseOutsideJson<json>(std::string_view(text.constData(), size_t(text.size())));
    // A failed parse and a value that is not an object both give none.
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// A member as the phone meant it: a text as it stands, anything else as its
// JSON text; none when missing.
std::optional<QByteArray> memberText(const json& object, const char* key)
{
    const auto member = object.find(key);
    if (member == object.end())
        return std::nullopt;
    if (member->is_string())
        return QByteArray::fromStdString(member->get<std::string>());
    // A number member such as 42 becomes the text "42", so a session id sent as a number can still
    // match.
    return QByteArray::fromStdString(member->dump());
}

QByteArray ackLine(const QString& sessionId, const char* status)
{
    json ack = json::object();
    ack["type"] = "ack";
    ack["sessionId"] = sessionId.toStdString();
    ack["status"] = status;
    // Canonical JSON plus a line end, so each reply is one line the phone can split on.
    return QByteArray::fromStdString(canonicalJson(ack)) + '\n';
}

} // namespace

bool isJsonObjectText(const QByteArray& text)
{
    return parseObject(text).has_value();
}

bool sameSecret(const QByteArray& given, const QByteArray& expected)
{
    // Every byte of the longer one is looked at whatever differs first.
    const qsizetype length = std::max(given.size(), expected.size());
    // The length flag is needed because padding hides it: "a" against "a\0" pads to equal bytes,
    // yet the secrets differ.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        const auto b = static_cast<unsigned char>(i < expected.size() ? expected[i] : 0);
        // Differences are OR-ed together with no early exit, so every position is visited.
        difference |= unsigned(a ^ b);
    }
    return difference == 0;
}

PhoneLineOutcome readPhoneLine(const QByteArray& line, const QString& sessionId,
                               const std::optional<QString>& accessToken)
{
    const std::optional<json> message = parseObject(line.trimmed());
    if (!message)
        return {};
    const auto typeMember = message->find("type");
    const std::string type =
        typeMember != message->end() && typeMember->is_string() ? typeMember->get<std::string>() : std::string();
    if (type != "subscribe" && type != "notification")
        return {};

    const std::optional<QByteArray> givenSession = memberText(*message, "sessionId");
    // An empty bridge session id accepts nothing, not even a phone that also sends "".
    if (sessionId.isEmpty() || !givenSession || *givenSession != sessionId.toUtf8())
        return {};
    const std::optional<QByteArray> givenToken = memberText(*message, "token");
    if (!accessToken || accessToken->isEmpty() || !givenToken || !sameSecret(*givenToken, accessToken->toUtf8()))
        return {};

    if (type == "subscribe")
        return {PhoneLineOutcome::Kind::Subscribe, ackLine(sessionId, "connected"), std::nullopt};

    PhoneLineOutcome outcome{PhoneLineOutcome::Kind::Notification, ackLine(sessionId, "received"), std::nullopt};
    // A "payload" of another kind leaves payload as none, though the reply still says "received".
    const auto payload = message->find("payload");
    if (payload == message->end())
        outcome.payload = json::object();
    else if (payload->is_object())
        outcome.payload = *payload;
    return outcome;
}

} // namespace norvelle
