/*
 * Tests the protocol without sockets. readPhoneLine takes one raw line, this bridge's session id
 * and the stored token, and returns a PhoneLineOutcome: a kind, the reply bytes and the payload to
 * publish. A line counts only when it is JSON with a known type, exactly this session and a token
 * equal to the stored one. Anything else yields the default outcome, which sends no reply.
 * sameSecret compares two byte strings.
 */
#include "services/phone/phone_bridge_protocol.h"

#include <gtest/gtest.h>

using namespace norvelle;

namespace {

using json = nlohmann::ordered_json;
using Kind = PhoneLineOutcome::Kind;

// Session id in the form the bridge generates; both acknowledgement constants embed it.
const QString kSession = u"session-1767225600123-1007"_qs;
const QString kProtocolToken = u"0123456789abcdef0123456789abcdef"_qs;

const QByteArray kConnected = R"({"type":"ack","sessionId":"session-1767225600123-1007","status":"connected"})"
                              "\n";
const QByteArray kReceived = R"({"type":"ack","sessionId":"session-1767225600123-1007","status":"received"})"
                             "\n";

} // namespace

TEST(PhoneProtocol, OnlyLinesWithThisSessionAndTokenCount)
{
    struct Case {
        const char* name;
        QByteArray line;
        std::optional<QString> storedToken;
        PhoneLineOutcome expected;
    };
    // Assembles a line from its parts; rest is spliced in before the closing brace to add members
    // such as payload.
    const auto withToken = [](const QByteArray& type, const QByteArray& session, const QByteArray& token,
                              const QByteArray& rest = {}) {
        return QByteArray("{\"type\":\"") + type + "\",\"sessionId\":\"" + session + "\",\"token\":\"" + token +
               "\"" + rest + "}";
    };
    const QByteArray session = kSession.toUtf8();
    const QByteArray token = kProtocolToken.toUtf8();
    // The default outcome stands for a line that is ignored.
    const PhoneLineOutcome ignored;
    // Surrounding spaces and a trailing carriage return are tolerated. A missing or empty stored
    // token accepts nothing, even an empty token sent. A numeric token is compared as its JSON
    // text, so 12 matches a stored "12". A payload that is not an object is still acknowledged but
    // publishes nothing.
    const Case cases[] = {
        {"subscribe", "  " + withToken("subscribe", session, token) + "\r", kProtocolToken, {Kind::Subscribe, kConnected, {}}},
        {"notification without payload", withToken("notification", session, token), kProtocolToken,
         {Kind::Notification, kReceived, json::object()}},
        {"notification with payload", withToken("notification", session, token, R"(,"payload":{"b":2,"a":1})"),
         kProtocolToken, {Kind::Notification, kReceived, json::parse(R"({"b":2,"a":1})")}},
        {"notification with a list as payload: acknowledged, nothing to publish",
         withToken("notification", session, token, R"(,"payload":[1])"), kProtocolToken, {Kind::Notification, kReceived, {}}},
        {"another session", withToken("subscribe", "session-1", token), kProtocolToken, ignored},
        {"empty session", withToken("subscribe", "", token), kProtocolToken, ignored},
        {"token one character short", withToken("subscribe", session, token.chopped(1)), kProtocolToken, ignored},
        {"token with one character more", withToken("notification", session, token + "0"), kProtocolToken, ignored},
        {"no token", R"({"type":"subscribe","sessionId":")" + session + "\"}", kProtocolToken, ignored},
        {"no token stored", withToken("subscribe", session, token), std::nullopt, ignored},
        {"empty token stored and sent", withToken("subscribe", session, ""), QString(), ignored},
        {"a token that is a number", R"({"type":"subscribe","sessionId":")" + session + R"(","token":12})",
         u"12"_qs, {Kind::Subscribe, kConnected, {}}},
        {"unknown type", withToken("hello", session, token), kProtocolToken, ignored},
        {"no type", R"({"sessionId":")" + session + R"(","token":")" + token + "\"}", kProtocolToken, ignored},
        {"a list", "[1,2]", kProtocolToken, ignored},
        {"an HTTP request line", "POST /notify HTTP/1.1", kProtocolToken, ignored},
        {"not UTF-8", withToken("subscribe", session, token, ",\"x\":\"\xff\""), kProtocolToken, ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPhoneLine(c.line, kSession, c.storedToken), c.expected) << c.name;
}

// Both sides must have the same length and the same bytes.
TEST(PhoneProtocol, SecretsMatchOnlyWhenEqualInEveryByte)
{
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_TRUE(sameSecret("", ""));
    for (const char* other : {"abd", "ab", "abcd", "", "xbc"})
        EXPECT_FALSE(sameSecret(other, "abc")) << other;
    // The trailing NUL makes four bytes against three, so the match is on full length, not on
    // where a C string would end.
    EXPECT_FALSE(sameSecret(QByteArray("abc\0", 4), "abc"));
}
