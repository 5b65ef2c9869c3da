#pragma once

// Stand-in until the device link lands: a client side of the LAN link that is
// never connected. It keeps the interface the shell relies on, answers every
// sign-in with the "cannot reach the main cashier" text, and touches nothing.

#include "database/app_database.h"
#include "models/table_results.h"
#include "platform/preferences_store.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

class LanLinkClient : public QObject, public std::enable_shared_from_this<LanLinkClient> {
    Q_OBJECT
public:
    LanLinkClient(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences);
    ~LanLinkClient() override = default;

    bool isConnected() const { return false; }
    // The stored main-cashier address, when one is stored.
    std::optional<QString> hostIp() const;
    std::optional<qint64> hostPort() const;
    QString deviceName() const;
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The reason of the last refused hello ("invalid_token",
    // "device_limit_reached"); never cleared.
    const std::optional<QString>& lastRejectReason() const { return m_lastRejectReason; }

    // Stores the main cashier's address (and this device's name, when one is
    // given) and makes one connection attempt; true when admitted.
    QCoro::Task<bool> connect(QString host, qint64 port, std::optional<QString> deviceName = std::nullopt);
    void disconnect() {}
    QCoro::Task<bool> reconnectIfConfigured();
    // Asks the main cashier for everything it mirrors here and applies it.
    QCoro::Task<void> requestSnapshot();
    QCoro::Task<bool> printTableOrderOnHost(QStringList itemIds, QString sessionId);
    QCoro::Task<std::optional<LocalEmployee>> login(QString phone, QString password);

    // Carries a table action (written on this device already) to the main
    // cashier, now or after the next connection. Virtual so the table
    // service's tests can record what it hands over.
    virtual void sendAction(QString action, nlohmann::ordered_json payload);
    // Asks the main cashier to close a table session into a sale.
    virtual QCoro::Task<TableCloseResult> closeSessionOnHost(QString sessionId, QString paymentMethod,
                                                             double discountAmount, QString currencyCode,
                                                             QString currencyName, double exchangeRate,
                                                             std::optional<QString> bankAccount,
                                                             std::optional<QString> transactionRef);

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastRejectReason;
};

} // namespace norvelle
