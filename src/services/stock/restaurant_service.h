#pragma once

#include "database/app_database.h"
#include "platform/preferences_store.h"
#include "util/uuid.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

// One cart line as the stock check sees it.
struct CartStockLine {
    QString productId;
    double quantity = 0.0;

    bool operator==(const CartStockLine&) const = default;
};

// The restaurant's stock as the counter sees it: which policy applies when a
// cart needs more than the stock holds, and what a cart would be short of.
// Until recipes and the stock ledger exist nothing is ever short; the
// operations already have the shape the counter will keep using.
// Shared: an operation keeps the service alive until it ends.
class RestaurantService : public QObject, public std::enable_shared_from_this<RestaurantService> {
    Q_OBJECT
public:
    static inline const QString policyBlock = QStringLiteral("BLOCK");
    static inline const QString policyWarn = QStringLiteral("WARN");
    static inline const QString policyAllow = QStringLiteral("ALLOW");

    // An empty tenant id counts as none.
    RestaurantService(std::shared_ptr<AppDatabase> db, std::shared_ptr<PreferencesStore> preferences,
                      std::optional<QString> tenantId, UuidGenerator newId = newUuid);
    ~RestaurantService() override;

    const std::optional<QString>& tenantId() const { return m_tenantId; }

    // The stored policy ("rs_stock_policy": "BLOCK", "WARN" or "ALLOW"), or
    // "WARN" when none is stored or there is no store to read. A stored value
    // of another type also counts as none.
    QString stockPolicy() const;

    // One text per material the cart needs more of than the default warehouse
    // holds, in the order the materials are first needed; empty when nothing
    // is short. Errors of the reads reach the caller. Virtual so that the
    // screens' tests can stand in a shortage.
    virtual QCoro::Task<QStringList> shortagesForCart(std::vector<CartStockLine> lines);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<QString> m_tenantId;
    UuidGenerator m_newId;
};

} // namespace norvelle
