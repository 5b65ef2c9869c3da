/*
 * Records a sale. createSale refuses a bad request (refusal), computes its money (totalsOf), and
 * on the caller's thread draws the ids, host name and time into a PreparedSale. It then runs
 * writeSale inside one database transaction. writeSale checks the request's claim and finds an
 * open shift, numbers the invoice, and inserts the event, its items, the stock changes and a
 * pending "sale_event" sync entry. Any error thrown there undoes the whole transaction and becomes
 * SaleResult::failed with a message. Only a recorded sale replaces m_lastEvent and m_lastItems and
 * returns its invoice number.
 */
#include "services/pos/sale_service.h"

#include "models/sale_amounts.h"
#include "services/pos/order_line_texts.h"
#include "util/canonical_json.h"
#include "util/iso_time.h"
#include "util/json_values.h"
#include "util/money.h"

#include <QException>

#include <algorithm>
#include <cmath>

namespace norvelle {

namespace {

const QString kEmptyCart = QStringLiteral("السلة فارغة");
const QString kBadRate = QStringLiteral("سعر الصرف غير صالح");
const QString kBadDiscount = QStringLiteral("قيمة الخصم غير صالحة");
const QString kBadAmount = QStringLiteral("مبلغ الفاتورة غير صالح");
const QString kNotRecorded = QStringLiteral("لم يُسجَّل البيع");
const QString kNoOpenShift = QStringLiteral("لا توجد وردية مفتوحة. الرجاء فتح وردية أولاً.");

// Raised inside the sale's transaction so that nothing of it remains.
class NoOpenShiftError : public QException {
public:
    // raise and clone let the exception be carried out of the worker that ran the transaction and
    // thrown again where the transaction is awaited.
    void raise() const override { throw *this; }
    NoOpenShiftError* clone() const override { return new NoOpenShiftError(*this); }
    const char* what() const noexcept override { return "no open shift"; }
};

// Raised when the request's claim refuses the sale.
class ClaimRefusedError : public QException {
public:
    void raise() const override { throw *this; }
    ClaimRefusedError* clone() const override { return new ClaimRefusedError(*this); }
    const char* what() const noexcept override { return "sale claim refused"; }
};

struct SaleTotals {
    SaleAmounts amounts; // in the sale currency
    // The total converted at the request's rate and rounded to two decimals.
    double baseAmount = 0.0;
};

// The first check the request fails; nothing has touched the database yet.
std::optional<QString> refusal(const SaleRequest& r)
{
    // Checks run in this order and the first failure wins. For example, an empty cart with a NaN
    // rate answers kEmptyCart.
    if (r.items.empty())
        return kEmptyCart;
    if (!std::isfinite(r.exchangeRate) || r.exchangeRate <= 0.0)
        return kBadRate;
    // NaN would pass a plain "below 0" test and make the sale free.
    if (!std::isfinite(r.discountAmount) || r.discountAmount < 0.0)
        return kBadDiscount;
    for (const CartItem& item : r.items) {
        if (!std::isfinite(item.quantity) || item.quantity <= 0.0)
            return OrderLineText::badQuantity;
        // A price is only required to be finite; zero or negative prices pass.
        if (!std::isfinite(item.unitPrice))
            return OrderLineText::badPrice;
    }
    return std::nullopt;
}

// The money of the sale; none when an amount overflows, which the rounding
// would otherwise turn into a silent 0.
std::optional<SaleTotals> totalsOf(const SaleRequest& r)
{
    // Each line's product is checked first. For example, a price of 1e200 times a quantity of
    // 1e200 gives infinity, and the sale is refused as a bad amount.
    for (const CartItem& item : r.items) {
        if (!std::isfinite(item.unitPrice * item.quantity))
            return std::nullopt;
    }
    SaleTotals t{saleAmountsOf(r.items, r.discountAmount)};
    if (!std::isfinite(t.amounts.subtotal))
        return std::nullopt;
    // For example, a total of 10 at rate 7000 gives a base of 70000. round2 then keeps two
    // decimals.
    const double base = t.amounts.total * r.exchangeRate;
    if (!std::isfinite(base))
        return std::nullopt;
    t.baseAmount = round2(base);
    return t;
}

// Everything the transaction needs, made on the caller's thread so that the
// clock, the host and the id generator are touched there only.
struct PreparedSale {
    SaleRequest request;
    SaleTotals totals;
    std::optional<QString> tenantId;
    QString hostName;
    QString shortId;
    QString eventId;
    // One id per cart item, in the items' order; writeSale pairs itemIds[i] with items[i].
    std::vector<QString> itemIds;
    QString queueId;
    LocalTimestamp moment;
};

struct RecordedSale {
    LocalSaleEvent event;
    std::vector<LocalSaleItem> items;
};

// The "sale_event" sync payload; its keys and their order are what the cloud
// reads.
std::string salePayload(const LocalSaleEvent& e, const std::vector<LocalSaleItem>& items, const LocalTimestamp& moment)
{
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const LocalSaleItem& item : items)
        lines.push_back({{"productId", item.productId.toStdString()},
                         {"quantity", item.quantity},
                         {"unitPrice", item.unitPrice},
                         {"lineTotal", item.lineTotal}});
    const nlohmann::ordered_json payload = {
        {"eventId", e.eventId.toStdString()},
        {"deviceId", e.deviceId.toStdString()},
        {"sequenceNumber", e.sequenceNumber},
        {"invoiceNumber", e.invoiceNumber.toStdString()},
        {"shiftId", e.shiftId.toStdString()},
        {"employeeId", e.employeeId.toStdString()},
        {"beneficiaryId", e.beneficiaryId.toStdString()},
        {"totalAmount", e.totalAmount},
        {"baseAmount", e.baseAmount},
        {"discountAmount", e.discountAmount},
        {"paymentMethod", e.paymentMethod.toStdString()},
        {"bankAccount", textOrNull(e.bankAccount)},
        {"transactionRef", textOrNull(e.transactionRef)},
        {"currencyCode", e.currencyCode.toStdString()},
        {"currencyName", e.currencyName.toStdString()},
        {"exchangeRate", e.exchangeRate},
        {"createdAt", isoLocal(moment).toStdString()},
        {"items", lines},
    };
    return canonicalJson(payload);
}

// Runs inside the sale's transaction. It takes the highest sequence among the tenant's events, or
// among all events when there is no tenant, and adds one. For example, a last number of 41 gives
// 42; when there are no rows it gives 1.
qint64 nextSequenceNumber(db::Session& s, AppDatabase& db, const std::optional<QString>& tenantId)
{
    auto& events = db.localSaleEvents();
    auto query = db::selectOnly(events).columns({{events.sequenceNumber.max(), QStringLiteral("last")}});
    if (tenantId)
        query.where(events.beneficiaryId.equals(*tenantId));
    const auto rows = s.get(query);
    const auto last = rows.empty() ? std::nullopt : rows.front().integer(QStringLiteral("last"));
    return last ? *last + 1 : 1;
}

// Sold stock leaves the cache even when it was never counted: a missing row
// starts below zero.
void takeFromStock(db::Session& s, AppDatabase& db, const QString& productId, double quantity, const QDateTime& now)
{
    auto& stock = db.localStockCache();
    const auto row = s.getSingleOrNull(db::select(stock).where(stock.productId.equals(productId)));
    // A product with no cache row gets one inserted at minus the sold quantity, so selling 3 of an
    // uncounted product leaves -3.
    if (!row) {
        auto fresh = LocalStockCacheCompanion::insert(productId, now);
        fresh.quantity = -quantity;
        s.insert(fresh);
        return;
    }
    LocalStockCacheCompanion change;
    // Nothing stops the result going below zero; a count of 2 less a sale of 5 gives -3.
    change.quantity = row->quantity - quantity;
    change.lastUpdated = now;
    s.update(stock.productId.equals(productId), change);
}

// The whole sale, on the database worker inside one transaction.
RecordedSale writeSale(db::Session& s, AppDatabase& db, const PreparedSale& p)
{
    // The claim is asked before anything is read or written. A refusal throws, so the transaction
    // leaves nothing behind.
    if (p.request.claim && !p.request.claim(s, p.eventId))
        throw ClaimRefusedError();
    auto& shifts = db.localShifts();
    db::Expr openFilter = shifts.status.equals(QStringLiteral("open"));
    if (p.tenantId)
        openFilter = openFilter && shifts.beneficiaryId.equals(*p.tenantId);
    // Any open shift of the tenant will do. With several open, the sale goes to whichever one the
    // query returns first.
    const auto open = s.get(db::select(shifts).where(openFilter).limit(1));
    if (open.empty())
        throw NoOpenShiftError();

    const SaleRequest& r = p.request;
    const QDateTime now = p.moment.toDateTime();
    const qint64 sequence = nextSequenceNumber(s, db, p.tenantId);

    RecordedSale sale;
    LocalSaleEvent& e = sale.event;
    e.beneficiaryId = p.tenantId.value_or(QString());
    e.eventId = p.eventId;
    e.deviceId = p.hostName;
    e.sequenceNumber = sequence;
    // For example, short id "TILL" and sequence 42 give "POS-TILL-42".
    e.invoiceNumber = QStringLiteral("POS-%1-%2").arg(p.shortId).arg(sequence);
    e.shiftId = open.front().id;
    e.employeeId = r.employeeId;
    e.totalAmount = p.totals.amounts.total;
    e.discountAmount = r.discountAmount;
    e.paymentMethod = r.paymentMethod;
    e.bankAccount = r.bankAccount;
    e.transactionRef = r.transactionRef;
    e.status = QStringLiteral("completed");
    e.currencyCode = r.currencyCode;
    e.currencyName = r.currencyName;
    e.exchangeRate = r.exchangeRate;
    e.baseAmount = p.totals.baseAmount;
    e.createdAt = now;
    e.tableId = r.tableId;
    e.tableSessionId = r.tableSessionId;
    s.insert(LocalSaleEventsCompanion::of(e));

    for (size_t i = 0; i < r.items.size(); ++i) {
        const CartItem& line = r.items[i];
        // lineTotals[i] comes from the same items in the same order, so each line keeps the total
        // computed before the transaction.
        LocalSaleItem item{p.itemIds[i], e.eventId, line.productId, line.quantity, line.unitPrice, p.totals.amounts.lineTotals[i]};
        s.insert(LocalSaleItemsCompanion::insert(item.id, item.saleEventId, item.productId, item.quantity,
                                                 item.unitPrice, item.lineTotal));
        takeFromStock(s, db, line.productId, line.quantity, now);
        sale.items.push_back(std::move(item));
    }

    // The sync entry is written in the same transaction as the sale, so one exists only when the
    // other does.
    auto entry = SyncQueueCompanion::insert(p.queueId, QStringLiteral("sale_event"),
                                            QString::fromStdString(salePayload(e, sale.items, p.moment)), now);
    entry.status = QStringLiteral("pending");
    s.insert(entry);
    return sale;
}

} // namespace

// An empty tenant id is kept as none, so the shift, sequence and event queries are not filtered by
// tenant.
SaleService::SaleService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId, UuidGenerator newId,
                         std::shared_ptr<const Clock> clock, std::shared_ptr<const HostInfo> host)
    : m_db(std::move(db)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_newId(std::move(newId)),
      m_clock(std::move(clock)),
      m_host(std::move(host))
{
}

// Keeps only ASCII letters and digits, in upper case, takes the first four and pads with "X". For
// example "pos-1" gives "POS1", "a-b" gives "ABXX" and "" gives "XXXX".
QString SaleService::shortIdOf(QStringView hostName)
{
    QString id;
    for (QChar c : hostName) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            id.append(c.toUpper());
    }
    id.truncate(4);
    while (id.size() < 4)
        id.append(u'X');
    return id;
}

QString SaleService::deviceShortId() const
{
    return shortIdOf(m_host->hostName());
}

QCoro::Task<SaleResult> SaleService::createSale(SaleRequest request)
{
    // The service may be rebuilt (a new tenant) while the sale is written;
    // this one stays alive until the sale is done and its result returned.
    const auto self = shared_from_this();
    // Refused and overflowing requests fail before any id is drawn or the database is touched.
    if (const auto refused = refusal(request))
        co_return SaleResult::failed(*refused);
    auto totals = totalsOf(request);
    if (!totals)
        co_return SaleResult::failed(kBadAmount);

    const QString hostName = m_host->hostName();
    // The host name, ids and time are drawn here, once per sale, so the transaction job only reads
    // them.
    PreparedSale sale{.request = std::move(request),
                      .totals = std::move(*totals),
                      .tenantId = m_tenantId,
                      .hostName = hostName,
                      .shortId = shortIdOf(hostName),
                      .eventId = m_newId(),
                      .itemIds = {},
                      .queueId = {},
                      .moment = m_clock->nowPrecise()};
    for (size_t i = 0; i < sale.request.items.size(); ++i)
        sale.itemIds.push_back(m_newId());
    sale.queueId = m_newId();

    std::optional<RecordedSale> recorded;
    QString error;
    try {
        // The job captures the prepared sale by copy and the database by raw pointer; self keeps
        // m_db alive until the transaction is done.
        auto job = [db = m_db.get(), sale](db::Session& s) { return writeSale(s, *db, sale); };
        auto task = m_db->transaction(std::move(job));
        recorded = co_await std::move(task);
    } catch (const ClaimRefusedError&) {
        error = kNotRecorded;
    } catch (const NoOpenShiftError&) {
        error = QStringLiteral("Exception: ") + kNoOpenShift;
    } catch (const db::DatabaseError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // No record means one of the catches ran and set error.
    if (!recorded)
        co_return SaleResult::failed(error);
    // The last sale is replaced only when a sale was actually recorded; failures leave the
    // previous one in place.
    m_lastEvent = recorded->event;
    m_lastItems = recorded->items;
    co_return SaleResult::recorded(recorded->event.invoiceNumber);
}

} // namespace norvelle
