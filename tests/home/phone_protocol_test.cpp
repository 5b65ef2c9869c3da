/*
 * Tests the newline framing and the line reader of the phone bridge protocol. LineFramer splits
 * reads into lines under a byte limit, readPhoneLine decides which lines to act on and what to
 * acknowledge, and sameSecret compares byte strings exactly.
 */
#include "services/line_framer.h"
#include "services/phone_bridge_protocol.h"

#include <gtest/gtest.h>

using namespace norvelle;

namespace {

using json = nlohmann::ordered_json;
using Kind = PhoneLineOutcome::Kind;

// The session and token that every accepted case must carry; both acknowledgement lines below hold
// this same session id.
const QString kSession = u"session-1767225600123-1007"_qs;
const QString kToken = u"0123456789abcdef0123456789abcdef"_qs;

// The exact acknowledgement bytes, line end included, that readPhoneLine must return for a
// subscribe and for a notification.
const QByteArray kConnected = R"({"type":"ack","sessionId":"session-1767225600123-1007","status":"connected"})"
                              "\n";
const QByteArray kReceived = R"({"type":"ack","sessionId":"session-1767225600123-1007","status":"received"})"
                             "\n";

} // namespace

TEST(LineFramer, KeepsALineThatArrivesInPiecesAndRefusesOneOverTheLimit)
{
    // The limit is 10 bytes per line, not counting the line end.
    LineFramer framer(10);
    EXPECT_TRUE(framer.append("{\"a\"").empty());
    EXPECT_TRUE(framer.append(":1").empty());
    // An empty line between two line ends is still given back as an empty line, and the unended
    // "thi" stays pending.
    EXPECT_EQ(framer.append("}\nsecond\n\nthi"), (std::vector<QByteArray>{"{\"a\":1}", "second", ""}));
    EXPECT_EQ(framer.pending(), "thi");
    EXPECT_EQ(framer.append("rd\n"), std::vector<QByteArray>{"third"});

    // Exactly the limit is a line; one byte more, even spread over reads, is not.
    EXPECT_EQ(framer.append("0123456789\n"), std::vector<QByteArray>{"0123456789"});
    EXPECT_TRUE(framer.append("01234").empty());
    // Trace: "01234" plus "ok" ends a 7-byte line. The 12 bytes after it have no line end yet and
    // already exceed 10, so the framer overflows.
    EXPECT_EQ(framer.append("ok\n012345678901"), std::vector<QByteArray>{"01234ok"});
    EXPECT_TRUE(framer.overflowed());
    EXPECT_TRUE(framer.append("\nshort\n").empty()) << "an overflowed stream gives nothing more";
    EXPECT_TRUE(framer.pending().isEmpty());
}

TEST(PhoneProtocol, OnlyLinesWithThisSessionAndTokenCount)
{
    struct Case {
        const char* name;
        QByteArray line;
        std::optional<QString> storedToken;
        PhoneLineOutcome expected;
    };
    // Builds a line with type, sessionId and token in that order. rest is spliced in before the
    // closing brace and must begin with a comma.
    const auto withToken = [](const QByteArray& type, const QByteArray& session, const QByteArray& token,
                              const QByteArray& rest = {}) {
        return QByteArray("{\"type\":\"") + type + "\",\"sessionId\":\"" + session + "\",\"token\":\"" + token +
               "\"" + rest + "}";
    };
    const QByteArray session = kSession.toUtf8();
    const QByteArray token = kToken.toUtf8();
    // The default outcome, expected for every line that must be ignored.
    const PhoneLineOutcome ignored;
    // A list payload is acknowledged but yields a null payload. A numeric token matches a stored
    // "12" through its text. An empty stored token never matches, not even an empty sent one.
    const Case cases[] = {
        {"subscribe", "  " + withToken("subscribe", session, token) + "\r", kToken, {Kind::Subscribe, kConnected, {}}},
        {"notification without payload", withToken("notification", session, token), kToken,
         {Kind::Notification, kReceived, json::object()}},
        {"notification with payload", withToken("notification", session, token, R"(,"payload":{"b":2,"a":1})"),
         kToken, {Kind::Notification, kReceived, json::parse(R"({"b":2,"a":1})")}},
        {"notification with a list as payload: acknowledged, nothing to publish",
         withToken("notification", session, token, R"(,"payload":[1])"), kToken, {Kind::Notification, kReceived, {}}},
        {"another session", withToken("subscribe", "session-1", token), kToken, ignored},
        {"empty session", withToken("subscribe", "", token), kToken, ignored},
        {"token one character short", withToken("subscribe", session, token.chopped(1)), kToken, ignored},
        {"token with one character more", withToken("notification", session, token + "0"), kToken, ignored},
        {"no token", R"({"type":"subscribe","sessionId":")" + session + "\"}", kToken, ignored},
        {"no token stored", withToken("subscribe", session, token), std::nullopt, ignored},
        {"empty token stored and sent", withToken("subscribe", session, ""), QString(), ignored},
        {"a token that is a number", R"({"type":"subscribe","sessionId":")" + session + R"(","token":12})",
         u"12"_qs, {Kind::Subscribe, kConnected, {}}},
        {"unknown type", withToken("hello", session, token), kToken, ignored},
        {"no type", R"({"sessionId":")" + session + R"(","token":")" + token + "\"}", kToken, ignored},
        {"a list", "[1,2]", kToken, ignored},
        {"an HTTP request line", "POST /notify HTTP/1.1", kToken, ignored},
        {"not UTF-8", withToken("subscribe", session, token, ",\"x\":\"\xff\""), kToken, ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPhoneLine(c.line, kSession, c.storedToken), c.expected) << c.name;
}

TEST(PhoneProtocol, SecretsMatchOnlyWhenEqualInEveryByte)
{
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_TRUE(sameSecret("", ""));
    for (const char* other : {"abd", "ab", "abcd", "", "xbc"})
        EXPECT_FALSE(sameSecret(other, "abc")) << other;
    // An embedded NUL counts as a byte, so "abc" followed by NUL is a different secret.
    EXPECT_FALSE(sameSecret(QByteArray("abc\0", 4), "abc"));
}
