#pragma once

#include "platform/secret_store.h"

#include <QHash>

namespace norvelle {

// Secrets kept only for the life of the object.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QHash<QString, QString> m_secrets;
};

} // namespace norvelle
