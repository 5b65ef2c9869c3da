#pragma once

#include "platform/secret_store.h"

#include <QHash>
#include <QString>

namespace norvelle {

// Secrets in the operating system's keyring (the Secret Service on Linux, the
// user's credential store on Windows), under the application's service name.
//
// When the keyring cannot be reached, a written secret is kept in memory for
// this run only, so the work of the run goes on; it is never written anywhere
// in plain text. The failure is logged once, with the keyring's reason and
// never a secret. A secret kept in memory wins over the keyring's copy.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString serviceName = QStringLiteral("Norvelle"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    // False when the keyring could not be reached: its copy, if any, stays.
    QCoro::Task<bool> remove(QString key) override;

private:
    void reportUnreachable(const QString& reason);

    QString m_serviceName;
    QHash<QString, QString> m_runOnly;
    bool m_reported = false;
};

} // namespace norvelle
