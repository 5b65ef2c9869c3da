#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace norvelle {

// The current user's protected storage for secrets (the cloud sync tokens),
// by key. Each operation completes asynchronously: the system store may ask
// the user or talk to a daemon.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // No value when nothing is stored under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when the store refused the write.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True also when nothing was stored under the key.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace norvelle
