#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace norvelle {

// One event from the phone companion: the bridge session it came in on and
// its payload, a JSON object whose key order is kept as it arrived.
struct BridgeEvent {
    QString sessionId;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();

    bool operator==(const BridgeEvent&) const = default;
};

} // namespace norvelle
