/*
 * Builds and reads the text of a main cashier's pairing QR code. pairingPayloadJson lays the
 * fields out in a fixed key order and repeats host and port under serverUrl, wifiHost and
 * wifiPort. pairingPayloadText writes that object as canonical JSON. parsePairingPayload reads it
 * back through a FieldReader and turns each Refused it throws into none.
 */
#include "link/pairing_payload.h"

#include "link/wire_fields.h"
#include "util/canonical_json.h"
#include "util/outside_json.h"

namespace norvelle::link {

using detail::FieldReader;
using detail::Json;
using detail::Refused;
using detail::toJsonString;

Json pairingPayloadJson(const PairingPayload& p)
{
    const std::string host = toJsonString(p.host);
    return {{"type", "cashier_session"},
            {"mode", "socket"},
            {"sessionId", toJsonString(p.sessionId)},
            {"host", host},
            {"port", p.port},
            {"serverUrl", "http://" + host + ":" + std::to_string(p.port)},
            {"wifiHost", host},
            {"wifiPort", p.port},
            {"token", toJsonString(p.token)},
            {"deviceName", toJsonString(p.deviceName)}};
}

QString pairingPayloadText(const PairingPayload& payload)
{
    return QString::fromStdString(canonicalJson(pairingPayloadJson(payload)));
}

namespace {

// A port is a whole number from 1 to 65535 (JSON reads every non-negative
// whole number as unsigned).
std::optional<int> port(const Json* value)
{
    // Only a non-negative whole JSON number passes. Negatives, reals such as 80.0 and strings such
    // as "80" are refused.
    if (!value || !value->is_number_unsigned())
        return std::nullopt;
    const auto number = value->get<std::uint64_t>();
    // 0 and 65536 both fall outside and are refused.
    if (number < 1 || number > 65535)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

std::optional<PairingPayload> parsePairingPayload(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const Json json = parseOutsideJson<Json>(std::string_view(utf8.constData(), size_t(utf8.size())));
    // A discarded parse result and any non-object, such as an array or a bare string, are refused
    // before any field is read.
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    // The empty prefix names errors by their bare key. They are discarded here anyway.
    const FieldReader f(json, QString());
    try {
        // text throws Refused when type or mode is missing, null or not a string, and the catch
        // below turns that into none.
        if (f.text("type") != u"cashier_session" || f.text("mode") != u"socket")
            return std::nullopt;
        PairingPayload payload;
        payload.sessionId = f.textOr("sessionId", QString());
        // Trimmed before the emptiness check, so a host of only spaces is refused.
        payload.host = f.text("host").trimmed();
        const std::optional<int> boundPort = port(f.find("port"));
        if (!boundPort)
            return std::nullopt;
        payload.port = *boundPort;
        payload.token = f.text("token");
        // A missing or null deviceName keeps the struct's default name.
        payload.deviceName = f.textOr("deviceName", payload.deviceName);
        if (payload.host.isEmpty() || payload.token.isEmpty())
            return std::nullopt;
        // A missing wifiHost falls back to host and so passes. A present one must equal host after
        // trimming.
        if (f.optionalText("wifiHost").value_or(payload.host).trimmed() != payload.host)
            return std::nullopt;
        // Checked only when wifiPort is present and not null. An invalid port gives none, which
        // never equals payload.port, so it is refused.
        if (f.find("wifiPort") && port(f.find("wifiPort")) != payload.port)
            return std::nullopt;
        return payload;
    } catch (const Refused&) {
        return std::nullopt;
    }
}

} // namespace norvelle::link
