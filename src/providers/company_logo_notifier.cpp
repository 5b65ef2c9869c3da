/*
 * Holds the company logo bytes, loaded once at construction from base64 text in preferences: a
 * client reads its main cashier's copy, the main cashier its own. setLogo and removeLogo change
 * only the own copy, update the in-memory state and emit changed; on a client they do nothing.
 */
#include "providers/company_logo_notifier.h"

namespace norvelle {

namespace {

const QString kOwnLogo = QStringLiteral("company_logo_base64");
const QString kHostLogo = QStringLiteral("host_company_logo_base64");

} // namespace

CompanyLogoNotifier::CompanyLogoNotifier(std::shared_ptr<PreferencesStore> preferences, bool isClientDevice)
    : m_preferences(std::move(preferences)), m_isClient(isClientDevice)
{
    std::optional<QString> stored;
    try {
        stored = m_preferences->getString(m_isClient ? kHostLogo : kOwnLogo);
    } catch (const PreferenceTypeError&) {
        return;
    }
    if (!stored || stored->isEmpty())
        return;
    // Any base64 error or an empty result leaves no logo, rather than partial bytes.
    const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && !decoded.decoded.isEmpty())
        m_logo = decoded.decoded;
}

void CompanyLogoNotifier::setLogo(const QByteArray& bytes)
{
    if (m_isClient)
        return;
    m_preferences->setString(kOwnLogo, QString::fromLatin1(bytes.toBase64()));
    m_logo = bytes;
    Q_EMIT changed();
}

void CompanyLogoNotifier::removeLogo()
{
    if (m_isClient)
        return;
    m_preferences->remove(kOwnLogo);
    m_logo.reset();
    Q_EMIT changed();
}

} // namespace norvelle
