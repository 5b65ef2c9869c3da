/*
 * Keeps secrets in a hash map; a read of an unknown key gives no value, and writes and removals
 * always report success.
 */
#include "platform/in_memory_secret_store.h"

namespace norvelle {

QCoro::Task<std::optional<QString>> InMemorySecretStore::read(QString key)
{
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> InMemorySecretStore::write(QString key, QString value)
{
    m_secrets.insert(key, value);
    co_return true;
}

QCoro::Task<bool> InMemorySecretStore::remove(QString key)
{
    // Removing an absent key changes nothing and still reports true.
    m_secrets.remove(key);
    co_return true;
}

} // namespace norvelle
