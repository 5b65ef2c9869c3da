/*
 * Returns the stored link access token, or makes, stores and returns a new random one.
 */
#include "services/link/link_access_token.h"

#include "platform/preferences_store.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace norvelle {

namespace {

const QString kTokenKey = QStringLiteral("link_access_token");

QString newToken()
{
    std::array<quint32, 4> words{}; // 128 bits
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Four 32-bit words make 16 bytes, so toHex yields 32 characters.
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

QString ensureLinkAccessToken(PreferencesStore& preferences)
{
    std::optional<QString> stored;
    try {
        stored = preferences.getString(kTokenKey);
    } catch (const PreferenceTypeError&) {
        // Something that is not text cannot be typed into a waiter device.
    }
    // Whitespace alone counts as no token.
    if (stored && !stored->trimmed().isEmpty())
        return *stored;
    const QString token = newToken();
    preferences.setString(kTokenKey, token);
    return token;
}

} // namespace norvelle
