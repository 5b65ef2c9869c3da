/*
 * Checks the text form of a pairing code in both directions. pairingPayloadText writes a fixed
 * JSON object, and parsePairingPayload reads it back into an equal PairingPayload, filling in
 * defaults for optional keys. Any code that could not be used to connect parses to std::nullopt.
 */
#include "link/pairing_payload.h"

#include <gtest/gtest.h>

using namespace norvelle::link;

TEST(PairingPayload, WritesTheCodeAndReadsItBack)
{
    const PairingPayload payload{"session-1733000000000-1042", "192.168.1.20", 8783, "0123abcd", QStringLiteral("مطعم النيل")};
    const QString text = pairingPayloadText(payload);
    // The exact string fixes the key order. It also shows that host and port are written three
    // times: as host and port, inside serverUrl, and as wifiHost and wifiPort.
    EXPECT_EQ(text, QStringLiteral(R"({"type":"cashier_session","mode":"socket","sessionId":"session-1733000000000-1042",)"
                                   R"("host":"192.168.1.20","port":8783,"serverUrl":"http://192.168.1.20:8783",)"
                                   R"("wifiHost":"192.168.1.20","wifiPort":8783,"token":"0123abcd","deviceName":"مطعم النيل"})"));
    EXPECT_EQ(parsePairingPayload(text), payload);

    PairingPayload unnamed{"s", "10.0.0.2", 8781, "t"};
    EXPECT_EQ(unnamed.deviceName, QStringLiteral("الكاشير الرئيسي"));
    // A code with only the required keys still parses, and its missing deviceName takes the same
    // default that a four-field PairingPayload gets.
    EXPECT_EQ(parsePairingPayload(R"({"type":"cashier_session","mode":"socket","sessionId":"s","host":"10.0.0.2","port":8781,"token":"t"})"),
              unnamed);
}

TEST(PairingPayload, RefusesCodesOneCannotConnectWith)
{
    // Every case after the first four builds on these keys, so each one differs only in host,
    // port, token or the wifi keys.
    const QString base = R"("type":"cashier_session","mode":"socket","sessionId":"s")";
    const QString cases[] = {
        "not json",
        "[]",
        R"({"type":"phone_session","mode":"socket","host":"10.0.0.2","port":8781,"token":"t"})",
        R"({"type":"cashier_session","mode":"http","host":"10.0.0.2","port":8781,"token":"t"})",
        "{" + base + R"(,"port":8781,"token":"t"})",
        "{" + base + R"(,"host":"  ","port":8781,"token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","port":"8781","token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","port":0,"token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","port":65536,"token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","port":-1,"token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","port":8781.5,"token":"t"})",
        "{" + base + R"(,"host":"10.0.0.2","port":8781})",
        "{" + base + R"(,"host":"10.0.0.2","port":8781,"token":""})",
        "{" + base + R"(,"host":"10.0.0.2","port":8781,"token":"t","wifiHost":"10.0.0.3"})",
        "{" + base + R"(,"host":"10.0.0.2","port":8781,"token":"t","wifiPort":8782})",
        // Nested too deep to be a code of ours, though every key read is right.
        "{" + base + R"(,"host":"10.0.0.2","port":8781,"token":"t","extra":)" + QString(50, u'[')
            + QString(50, u']') + "}",
    };
    // Streaming the text shows which case parsed when it should have been refused.
    for (const QString& text : cases)
        EXPECT_EQ(parsePairingPayload(text), std::nullopt) << text.toStdString();
}
