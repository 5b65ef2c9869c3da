#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace norvelle {

// What one line from a phone asks for, and what the bridge answers.
struct PhoneLineOutcome {
    enum class Kind { Ignored, Subscribe, Notification };
    Kind kind = Kind::Ignored;
    QByteArray reply; // the acknowledgement line, "\n" included; empty when ignored
    // A notification's payload to publish: its "payload" object, an empty
    // object when it has none; none when "payload" is of another kind.
    std::optional<nlohmann::ordered_json> payload;

    bool operator==(const PhoneLineOutcome&) const = default;
};

// Reads one line of the phone protocol (a JSON object, blanks around it
// allowed). A "subscribe" or "notification" counts only with this bridge's
// session id and the installation's access token; without a token (none
// stored, or empty) nothing counts. Anything else — not UTF-8, not a JSON
// object (or one nested deeper than kMaxOutsideJsonDepth), another type, a
// wrong id or token — is ignored without an answer.
PhoneLineOutcome readPhoneLine(const QByteArray& line, const QString& sessionId,
                               const std::optional<QString>& accessToken);

// Whether the bytes are one whole JSON object that readPhoneLine would read,
// blanks around it allowed.
bool isJsonObjectText(const QByteArray& text);

// Equal secrets, compared in a time that depends on their lengths only, so
// that a peer cannot find the token byte by byte by timing the answers.
bool sameSecret(const QByteArray& given, const QByteArray& expected);

} // namespace norvelle
