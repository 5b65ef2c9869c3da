#pragma once

#include "database/app_database.h"
#include "models/cart_item.h"
#include "models/sale_result.h"
#include "platform/clock.h"
#include "platform/host_info.h"
#include "util/uuid.h"

#include <QObject>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

// Gives a new row id at each call.

// What a sale is recorded with. Amounts are in the sale currency.
struct SaleRequest {
    std::vector<CartItem> items{}; // in cart order
    QString employeeId{};          // credited with the sale
    QString paymentMethod{};       // "cash" or "bank_transfer"
    double discountAmount = 0.0;
    std::optional<QString> bankAccount{};
    std::optional<QString> transactionRef{};
    QString currencyCode{};
    QString currencyName{};
    // Base-currency units per unit of the sale currency (1 for the base). It
    // has no usable default: a request that leaves it out is refused.
    double exchangeRate = 0.0;
    // Given only when a dining table is closed; stored with the event and
    // nowhere else.
    std::optional<QString> tableId{};
    std::optional<QString> tableSessionId{};
    // Runs first inside the sale's transaction, on the database worker, with
    // the id the sale event will get. When it gives false nothing is written
    // and the sale fails: a caller ties its own change to the sale this way
    // (closing a table session happens once, together with its sale).
    std::function<bool(db::Session&, const QString& eventId)> claim{};
};

// Turns a cart into one completed sale: the sale event, its items, the
// stock-cache decrements and the "sale_event" sync entry are written in one
// transaction, all or nothing. Keeps the last recorded sale for printing.
// Shared: a sale keeps the service alive until it is recorded.
class SaleService : public QObject, public std::enable_shared_from_this<SaleService> {
    Q_OBJECT
public:
    // An empty tenant id counts as none: every tenant's rows then count.
    SaleService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId,
                UuidGenerator newId = newUuid,
                std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                std::shared_ptr<const HostInfo> host = std::make_shared<SystemHostInfo>());

    // Refused requests and failed transactions come back as a result with the
    // text to show; nothing is written then and the last sale stays as it was.
    QCoro::Task<SaleResult> createSale(SaleRequest request);

    // The event and items of the last successful sale, for the invoice.
    const std::optional<LocalSaleEvent>& lastEvent() const { return m_lastEvent; }
    const std::optional<std::vector<LocalSaleItem>>& lastItems() const { return m_lastItems; }

    // The four-character device code in this machine's invoice numbers.
    QString deviceShortId() const;
    // The host name's Latin letters and digits in upper case, cut to four
    // characters or padded on the right with "X".
    static QString shortIdOf(QStringView hostName);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_tenantId;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const HostInfo> m_host;
    std::optional<LocalSaleEvent> m_lastEvent;
    std::optional<std::vector<LocalSaleItem>> m_lastItems;
};

} // namespace norvelle
