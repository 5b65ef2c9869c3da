#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace norvelle::link {

// What the main cashier's pairing QR code carries: where to connect and the
// access token to show in the hello.
struct PairingPayload {
    QString sessionId; // the main cashier's link session, "session-<ms>-<µs>"
    QString host;      // its LAN address
    int port = 0;      // the bound port
    QString token;     // its link access token: a secret, never logged
    QString deviceName = QStringLiteral("الكاشير الرئيسي");

    bool operator==(const PairingPayload&) const = default;
};

// The JSON object of the code, keys in their fixed order; its canonical text
// is what the QR code holds.
nlohmann::ordered_json pairingPayloadJson(const PairingPayload& payload);
QString pairingPayloadText(const PairingPayload& payload);

// Reads the text of a scanned code. None for anything that is not a main
// cashier's pairing code one could connect with: not a JSON object, another
// "type" or "mode", no host, a port that is not a whole number from 1 to
// 65535, an empty token, or a "wifiHost"/"wifiPort" that disagrees with
// "host"/"port". A missing device name reads as "الكاشير الرئيسي".
std::optional<PairingPayload> parsePairingPayload(const QString& text);

} // namespace norvelle::link
