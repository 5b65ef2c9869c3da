#include "services/stock/stock_consumption.h"

#include "database/sqlite/content_changes.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_recipes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace norvelle {

namespace {

QString consumptionTableSql(const db::TableBase& table)
{
    return db::quoteIdentifier(table.actualTableName());
}

const QByteArray kConsumptionCompletedStatus = QByteArrayLiteral("completed");

// The most sale lines one slice of a read passes, and of a booking books.
constexpr qint64 kMaxReadSlice = 4096;
constexpr qint64 kMaxBookSlice = 256;
// The first slices: small enough for a slow file, later ones follow the pace.
constexpr qint64 kFirstReadSlice = 256;
constexpr qint64 kFirstBookSlice = 16;
// Bound values per statement, well under SQLite's limit.
constexpr size_t kRowIdsPerStatement = 500;
// The file's log of sales whose status changed, kept by a trigger.
const QString kSaleChangesTable = QString::fromLatin1(db::content_changes::kSaleChangesTable);

// Does the writes of `count` items a slice [from, to) at a time while the
// step's budget lasts (the first slice whatever the time); where it stopped.
size_t writeWithinBudget(const RsStepBudget& budget, size_t count, const std::function<void(size_t, size_t)>& write)
{
    size_t at = 0;
    while (at < count) {
        const qint64 slice = budget.nextSlice(qint64(at), kFirstBookSlice, kMaxBookSlice);
        if (slice <= 0)
            break;
        const size_t to = std::min(count, at + size_t(slice));
        write(at, to);
        at = to;
    }
    return at;
}

// One sale line that may be pending, as the selection reads it.
struct PendingSaleLine {
    qint64 rowId;
    QString id;
    QString eventId;
    QString productId;
    double quantity;
    bool completed;
    qint64 createdAt;
};

// How a read of a range of sale lines finds them: those of a few products
// through the lines' index by product, those of every product with a recipe
// in the order stored (a range of row ids holds mostly such lines).
QLatin1String saleLinesAccess(bool someProducts)
{
    return someProducts ? QLatin1String(" INDEXED BY local_sale_items_by_product") : QLatin1String(" NOT INDEXED");
}

// The selection of sale lines with their sale's state, without those that
// have any consumption row; `where` narrows it further. `access` tells the
// engine how to find the lines, when it must not choose.
QString pendingSaleLinesSql(AppDatabase& db, const QString& where, QLatin1String access = {})
{
    auto& i = db.localSaleItems();
    auto& e = db.localSaleEvents();
    auto& t = db.localRsTheoretical();
    return QLatin1String("SELECT ") + consumptionTableSql(i) + QLatin1String(".rowid, ") + i.id.qualifiedSql() + QLatin1String(", ")
           + i.saleEventId.qualifiedSql() + QLatin1String(", ") + i.productId.qualifiedSql() + QLatin1String(", ")
           + i.quantity.qualifiedSql() + QLatin1String(", ") + e.status.qualifiedSql() + QLatin1String(", ")
           + e.createdAt.qualifiedSql() + QLatin1String(" FROM ") + consumptionTableSql(i) + access + QLatin1String(" JOIN ")
           + consumptionTableSql(e) + QLatin1String(" ON ") + e.eventId.qualifiedSql() + QLatin1String(" = ")
           + i.saleEventId.qualifiedSql() + QLatin1String(" WHERE ") + where
           + QLatin1String(" AND NOT EXISTS (SELECT 1 FROM ") + consumptionTableSql(t) + QLatin1String(" WHERE ")
           + t.saleItemId.qualifiedSql() + QLatin1String(" = ") + i.id.qualifiedSql() + QLatin1String(") ORDER BY ")
           + consumptionTableSql(i) + QLatin1String(".rowid");
}

std::vector<PendingSaleLine> readPendingSaleLines(db::Session& s, const QString& sql, const std::vector<db::SqlValue>& params)
{
    std::vector<PendingSaleLine> lines;
    s.connection().forEachRow(sql, params, [&](const db::SqliteConnection::RowView& row) {
        lines.push_back({row.integer(0), QString::fromUtf8(row.text(1)), QString::fromUtf8(row.text(2)),
                         QString::fromUtf8(row.text(3)), row.real(4), row.text(5) == kConsumptionCompletedStatus,
                         row.integer(6)});
    });
    return lines;
}

// Calls `run` for each slice of the values a statement takes, with the
// slice's placeholders ("?, ?, ?") and the values themselves.
template <typename Value, typename Run>
void inSlices(const std::vector<Value>& values, Run&& run)
{
    for (size_t from = 0; from < values.size(); from += kRowIdsPerStatement) {
        const size_t to = std::min(values.size(), from + kRowIdsPerStatement);
        QString marks;
        std::vector<db::SqlValue> params;
        for (size_t n = from; n < to; ++n) {
            marks += n == from ? QLatin1String("?") : QLatin1String(", ?");
            params.emplace_back(values[n]);
        }
        run(marks, std::move(params));
    }
}

// The pending lines at these row ids, in their order, a bounded number of
// ids per statement.
std::vector<PendingSaleLine> readPendingSaleLinesAt(db::Session& s, AppDatabase& db, const std::vector<qint64>& rowIds)
{
    std::vector<PendingSaleLine> lines;
    const QString rowId = consumptionTableSql(db.localSaleItems()) + QLatin1String(".rowid IN (");
    inSlices(rowIds, [&](const QString& marks, std::vector<db::SqlValue> params) {
        std::vector<PendingSaleLine> found =
            readPendingSaleLines(s, pendingSaleLinesSql(db, rowId + marks + QLatin1Char(')')), params);
        lines.insert(lines.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    });
    return lines;
}

// The recipe version a line books under, or none. A line of a sale not
// completed, or with no version valid then, or one without lines, stays
// pending until its sale is completed or its recipe gives it something to
// take.
const RsRecipeBook::Version* versionToBook(const RsRecipeBook& book, const PendingSaleLine& line)
{
    if (!line.completed || !book.hasRecipe(line.productId))
        return nullptr;
    const RsRecipeBook::Version* version = book.validAt(line.productId, line.createdAt);
    return version && !version->needs.empty() ? version : nullptr;
}

// Sorts the lines of a product with a recipe into what a booking would do
// with them.
void sortPending(const RsRecipeBook& book, const std::vector<PendingSaleLine>& lines, RsPendingLines& into)
{
    for (const PendingSaleLine& line : lines) {
        const RsRecipeBook::Version* version = versionToBook(book, line);
        if (!version)
            continue;
        into.bookable.push_back(line.rowId);
        for (const RsRecipeBook::Need& need : version->needs)
            into.materials.insert(need.materialId);
    }
}

// The products whose lines a read looks at, as one JSON array bound to one
// parameter: the statement stays the same whatever their number.
QString productsJson(const std::vector<QString>& products)
{
    QJsonArray array;
    for (const QString& product : products)
        array.append(product);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString productsJson(const RsRecipeBook& book, const std::optional<std::vector<QString>>& only)
{
    if (only)
        return productsJson(*only);
    std::vector<QString> all;
    for (auto product = book.byProduct().cbegin(); product != book.byProduct().cend(); ++product)
        all.push_back(product.key());
    return productsJson(all);
}

// `count` new ids in ascending order. Random version 4 UUIDs from the
// generator are the start of a run: the ids after it count up in its last
// twelve hex digits, so that they sort next to each other and stay unique
// (a run shares the start's 74 random bits). Ids of any other form (fixed
// by tests) are each the generator's own.
std::vector<QString> idsInARow(const UuidGenerator& newId, size_t count)
{
    std::vector<QString> ids;
    ids.reserve(count);
    if (count == 0)
        return ids;
    const QString start = newId();
    constexpr qsizetype kNodeDigits = 12;
    bool isHex = false;
    const quint64 node = start.right(kNodeDigits).toULongLong(&isHex, 16);
    if (QUuid::fromString(start).isNull() || start.size() != 36 || !isHex || start != start.toLower()) {
        ids.push_back(start);
        for (size_t n = 1; n < count; ++n)
            ids.push_back(newId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    constexpr quint64 kNodeMask = (quint64(1) << 48) - 1;
    // Counting from a start low enough that the run never wraps past the
    // highest node, which would put its last ids before its first.
    const quint64 first = std::min<quint64>(node, kNodeMask - count);
    const QString prefix = start.left(start.size() - kNodeDigits);
    for (size_t n = 0; n < count; ++n)
        ids.push_back(prefix + QStringLiteral("%1").arg(first + n, int(kNodeDigits), 16, QLatin1Char('0')));
    return ids;
}

// Books a slice of lines; returns how many it booked.
qint64 bookPendingSaleLines(db::Session& s, const StockJob& job, const RsRecipeBook& book,
                                 const QString& warehouseId, const std::vector<PendingSaleLine>& lines,
                                 RsUnitCosts& costCache, const QString& costingMethod)
{
    qint64 consumed = 0;
    // The unit costs the lines need and the run has not looked up yet, read
    // together (the run's reads looked them up ahead, outside the write lock).
    std::vector<QString> uncosted;
    for (const PendingSaleLine& line : lines) {
        if (!line.completed)
            continue;
        if (const RsRecipeBook::Version* version = book.validAt(line.productId, line.createdAt)) {
            for (const RsRecipeBook::Need& need : version->needs) {
                if (!costCache.contains(need.materialId)) {
                    costCache.insert(need.materialId, std::nullopt);
                    uncosted.push_back(need.materialId);
                }
            }
        }
    }
    if (!uncosted.empty())
        costCache.insert(stock::currentUnitCosts(s, job.db, uncosted, costingMethod));
    // What the lines take, planned before anything is written.
    struct Take {
        const PendingSaleLine* line;
        const RsRecipeBook::Version* version;
        const RsRecipeBook::Need* need;
    };
    std::vector<Take> takes;
    for (const PendingSaleLine& line : lines) {
        const RsRecipeBook::Version* version = versionToBook(book, line);
        if (!version)
            continue;
        for (const RsRecipeBook::Need& need : version->needs)
            takes.push_back({&line, version, &need});
        ++consumed;
    }
    // The rows go in the order their tables' indexes keep them (consumption
    // by sale line, movements by material), and each table's fresh ids
    // follow each other: each index then takes the slice's entries one
    // after another, a leaf at a time, instead of each at a random place
    // among millions, which on a disk is a page to write at each commit.
    const auto freshIdsAscending = [&] { return idsInARow(job.newId, takes.size()); };
    QHash<qint64, QDateTime> moments; // the lines of one sale share its moment
    const auto momentOf = [&moments](qint64 at) {
        auto moment = moments.find(at);
        if (moment == moments.end())
            moment = moments.insert(at, QDateTime::fromSecsSinceEpoch(at, Qt::LocalTime));
        return *moment;
    };
    const auto quantityOf = [](const Take& take) {
        return take.need->perYield * take.line->quantity / stock::effectiveYield(take.version->yieldQuantity);
    };

    std::sort(takes.begin(), takes.end(), [](const Take& a, const Take& b) {
        return a.line->id != b.line->id ? a.line->id < b.line->id : a.need->materialId < b.need->materialId;
    });
    const std::vector<QString> rowIds = freshIdsAscending();
    for (size_t n = 0; n < takes.size(); ++n) {
        const Take& take = takes[n];
        const std::optional<double> cost = costCache.value(take.need->materialId);
        const double quantity = quantityOf(take);
        auto row = LocalRsTheoreticalCompanion::insert(rowIds[n], take.line->eventId, take.line->id,
                                                       take.line->productId, take.version->id, take.need->materialId,
                                                       warehouseId, quantity, momentOf(take.line->createdAt));
        row.beneficiaryId = job.scope.stamp();
        row.unitCost = cost;
        row.totalCost = cost ? std::optional(*cost * quantity) : std::nullopt;
        row.reversed = false;
        s.insert(row);
    }

    std::stable_sort(takes.begin(), takes.end(), [](const Take& a, const Take& b) {
        return a.need->materialId != b.need->materialId ? a.need->materialId < b.need->materialId
                                                         : a.line->createdAt < b.line->createdAt;
    });
    const std::vector<QString> movementIds = freshIdsAscending();
    size_t next = 0;
    const StockJob movementJob{job.db, job.scope, [&] { return movementIds[next]; }, job.now};
    for (; next < takes.size(); ++next) {
        const Take& take = takes[next];
        const std::optional<double> cost = costCache.value(take.need->materialId);
        stock::writeMovement(s, movementJob,
                             {take.need->materialId, RsReferenceType::sale, RsMovementType::saleTheoretical, cost,
                              warehouseId, -quantityOf(take), momentOf(take.line->createdAt), std::nullopt,
                              take.line->eventId, std::nullopt});
    }
    return consumed;
}

// The next slice's size: a quarter of the time left at the pace so far.
qint64 nextSlice(const QDeadlineTimer& deadline, qint64 timeAtStart, qint64 passed, qint64 smallest, qint64 largest)
{
    if (deadline.isForever())
        return largest;
    const qint64 left = deadline.remainingTimeNSecs();
    const double spent = double(std::max<qint64>(1, timeAtStart - left));
    return qint64(std::clamp(double(passed) * double(left) / spent / 4.0, double(smallest), double(largest)));
}

} // namespace

RsRecipeBook RsRecipeBook::read(db::Session& s, AppDatabase& db, const StockScope& scope)
{
    RsRecipeBook book;
    auto& r = db.localRsRecipes();
    QHash<QString, Version*> byId;
    for (const LocalRsRecipe& recipe : s.get(db::select(r).where(scope.limit(r.beneficiaryId)))) {
        Version version{recipe.id, recipe.versionNumber, recipe.yieldQuantity, recipe.effectiveFrom.toSecsSinceEpoch(),
                        recipe.effectiveTo ? std::optional(recipe.effectiveTo->toSecsSinceEpoch()) : std::nullopt, {}};
        book.m_byProduct[recipe.productId].push_back(std::move(version));
    }
    if (book.m_byProduct.isEmpty())
        return book;
    for (auto& versions : book.m_byProduct) {
        std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) { return a.number > b.number; });
        for (Version& version : versions)
            byId.insert(version.id, &version);
    }
    // Every line once; the lines of other tenants' versions find no version.
    auto& items = db.localRsRecipeItems();
    const QString sql = QLatin1String("SELECT ") + items.recipeId.qualifiedSql() + QLatin1String(", ")
                        + items.materialId.qualifiedSql() + QLatin1String(", ") + items.quantity.qualifiedSql()
                        + QLatin1String(", ") + items.wastePercent.qualifiedSql() + QLatin1String(" FROM ")
                        + consumptionTableSql(items) + QLatin1String(" ORDER BY rowid");
    s.connection().forEachRow(sql, {}, [&](const db::SqliteConnection::RowView& row) {
        Version* version = byId.value(QString::fromUtf8(row.text(0)));
        if (!version)
            return;
        const QString materialId = QString::fromUtf8(row.text(1));
        const double perYield = row.real(2) * (1.0 + row.real(3) / 100.0);
        auto same = std::find_if(version->needs.begin(), version->needs.end(),
                                 [&](const Need& need) { return need.materialId == materialId; });
        if (same != version->needs.end())
            same->perYield += perYield;
        else
            version->needs.push_back({materialId, perYield});
    });
    return book;
}

const RsRecipeBook::Version* RsRecipeBook::validAt(const QString& productId, qint64 at) const
{
    const auto found = m_byProduct.constFind(productId);
    if (found == m_byProduct.constEnd())
        return nullptr;
    for (const Version& version : *found) {
        if (version.from <= at && (!version.to || *version.to > at))
            return &version;
    }
    return nullptr;
}

namespace stock {

std::optional<RsSaleLineMark> lastSaleLine(db::Session& s, AppDatabase& db)
{
    auto& i = db.localSaleItems();
    std::optional<RsSaleLineMark> mark;
    s.connection().forEachRow(QLatin1String("SELECT rowid, ") + i.id.qualifiedSql() + QLatin1String(" FROM ")
                                  + consumptionTableSql(i) + QLatin1String(" ORDER BY rowid DESC LIMIT 1"),
                              {}, [&](const db::SqliteConnection::RowView& row) {
                                  mark = RsSaleLineMark{row.integer(0), QString::fromUtf8(row.text(1))};
                              });
    return mark;
}

bool saleLineStillAt(db::Session& s, AppDatabase& db, const RsSaleLineMark& mark)
{
    if (mark.rowId == 0)
        return true; // before the first line: nothing to have lost
    auto& i = db.localSaleItems();
    bool same = false;
    s.connection().forEachRow(QLatin1String("SELECT ") + i.id.qualifiedSql() + QLatin1String(" FROM ") + consumptionTableSql(i)
                                  + QLatin1String(" WHERE rowid = ?"),
                              {mark.rowId}, [&](const db::SqliteConnection::RowView& row) {
                                  same = QString::fromUtf8(row.text(0)) == mark.id;
                              });
    return same;
}

std::optional<RsSaleLineMark> lastBookedSaleLine(db::Session& s, AppDatabase& db, const StockScope& scope)
{
    auto& i = db.localSaleItems();
    auto& t = db.localRsTheoretical();
    // Newest consumption row first, then its line by its key; the unary
    // plus keeps the tenant's time index out of the walk back.
    std::optional<RsSaleLineMark> mark;
    s.connection().forEachRow(QLatin1String("SELECT ") + consumptionTableSql(i) + QLatin1String(".rowid, ")
                                  + i.id.qualifiedSql() + QLatin1String(" FROM ") + consumptionTableSql(t)
                                  + QLatin1String(" CROSS JOIN ") + consumptionTableSql(i) + QLatin1String(" ON ")
                                  + i.id.qualifiedSql() + QLatin1String(" = ") + t.saleItemId.qualifiedSql()
                                  + QLatin1String(" WHERE +") + t.beneficiaryId.qualifiedSql()
                                  + QLatin1String(" = ? ORDER BY ") + consumptionTableSql(t)
                                  + QLatin1String(".rowid DESC LIMIT 1"),
                              {scope.stamp()}, [&](const db::SqliteConnection::RowView& row) {
                                  mark = RsSaleLineMark{row.integer(0), QString::fromUtf8(row.text(1))};
                              });
    return mark;
}

bool versionBooked(db::Session& s, AppDatabase& db, const QString& versionId)
{
    auto& t = db.localRsTheoretical();
    bool booked = false;
    s.connection().forEachRow(QLatin1String("SELECT 1 FROM ") + consumptionTableSql(t) + QLatin1String(" WHERE ")
                                  + t.recipeId.qualifiedSql() + QLatin1String(" = ? LIMIT 1"),
                              {versionId}, [&](const db::SqliteConnection::RowView&) { booked = true; });
    return booked;
}

RsPendingLines findPendingSaleLines(db::Session& s, AppDatabase& db, const RsRecipeBook& book,
                                    const RsSaleLineRange& range, bool descending, qint64 maxLines,
                                    const QDeadlineTimer& deadline)
{
    RsPendingLines found;
    found.reached = descending ? range.upTo : range.after;
    if (range.products && range.products->empty()) {
        found.reached = descending ? range.after : range.upTo;
        return found;
    }
    auto& i = db.localSaleItems();
    const QString rowId = consumptionTableSql(i) + QLatin1String(".rowid");
    // The product's test first: the lines of products without a recipe cost
    // the read of their row, not the look for their consumption.
    const QString sql = pendingSaleLinesSql(db,
                                            i.productId.qualifiedSql()
                                                + QLatin1String(" IN (SELECT value FROM json_each(?)) AND ") + rowId
                                                + QLatin1String(" > ? AND ") + rowId + QLatin1String(" <= ?"),
                                            saleLinesAccess(range.products.has_value()));
    const QString products = productsJson(book, range.products);
    qint64 slice = kFirstReadSlice;
    const qint64 timeAtStart = deadline.remainingTimeNSecs();
    const auto left = [&] { return descending ? found.reached - range.after : range.upTo - found.reached; };
    while (left() > 0 && found.passed < maxLines) {
        const qint64 lines = std::min({slice, left(), maxLines - found.passed});
        const qint64 from = descending ? found.reached - lines : found.reached;
        sortPending(book, readPendingSaleLines(s, sql, {products, from, from + lines}), found);
        found.reached = descending ? from : from + lines;
        found.passed += lines;
        if (deadline.hasExpired())
            break;
        slice = nextSlice(deadline, timeAtStart, found.passed, 64, kMaxReadSlice);
    }
    std::sort(found.bookable.begin(), found.bookable.end());
    return found;
}

qint64 saleLinesOf(db::Session& s, AppDatabase& db, const std::vector<QString>& products, qint64 after, qint64 upTo)
{
    if (products.empty() || upTo <= after)
        return 0;
    auto& i = db.localSaleItems();
    qint64 lines = 0;
    s.connection().forEachRow(QLatin1String("SELECT count(*) FROM ") + consumptionTableSql(i) + saleLinesAccess(true)
                                  + QLatin1String(" WHERE ") + i.productId.qualifiedSql()
                                  + QLatin1String(" IN (SELECT value FROM json_each(?)) AND rowid > ? AND rowid <= ?"),
                              {productsJson(products), after, upTo},
                              [&](const db::SqliteConnection::RowView& row) { lines = row.integer(0); });
    return lines;
}

RsPendingLines findPendingLinesOfSales(db::Session& s, AppDatabase& db, const RsRecipeBook& book,
                                       const std::vector<QString>& saleIds)
{
    RsPendingLines found;
    const QString sale = db.localSaleItems().saleEventId.qualifiedSql() + QLatin1String(" IN (");
    inSlices(saleIds, [&](const QString& marks, std::vector<db::SqlValue> params) {
        sortPending(book, readPendingSaleLines(s, pendingSaleLinesSql(db, sale + marks + QLatin1Char(')')), params), found);
    });
    std::sort(found.bookable.begin(), found.bookable.end());
    return found;
}

RsBooked bookSaleLinesAt(db::Session& s, const StockJob& job, const RsRecipeBook& book, const QString& warehouseId,
                         const std::vector<qint64>& rowIds, const RsStepBudget& budget, RsUnitCosts& costCache,
                         const QString& costingMethod)
{
    RsBooked booked;
    const size_t reached = writeWithinBudget(budget, rowIds.size(), [&](size_t from, size_t to) {
        const std::vector<qint64> part(rowIds.begin() + qint64(from), rowIds.begin() + qint64(to));
        booked.consumed += bookPendingSaleLines(s, job, book, warehouseId, readPendingSaleLinesAt(s, job.db, part),
                                                costCache, costingMethod);
    });
    booked.left.assign(rowIds.begin() + qint64(reached), rowIds.end());
    return booked;
}

qint64 lastSaleChange(db::Session& s, AppDatabase& db)
{
    qint64 last = 0;
    s.connection().forEachRow(QLatin1String("SELECT max(rowid) FROM ") + kSaleChangesTable, {},
                              [&](const db::SqliteConnection::RowView& row) {
                                  if (!row.isNull(0))
                                      last = row.integer(0);
                              });
    (void)db;
    return last;
}

RsSaleChanges saleChangesAfter(db::Session& s, AppDatabase& db, qint64 after, qint64 limit)
{
    RsSaleChanges changes;
    changes.reached = after;
    QSet<QString> seen;
    s.connection().forEachRow(QLatin1String("SELECT rowid, sale_event_id FROM ") + kSaleChangesTable
                                  + QLatin1String(" WHERE rowid > ? ORDER BY rowid LIMIT ?"),
                              {after, limit}, [&](const db::SqliteConnection::RowView& row) {
                                  changes.reached = row.integer(0);
                                  ++changes.rows;
                                  QString sale = QString::fromUtf8(row.text(1));
                                  if (!seen.contains(sale)) {
                                      seen.insert(sale);
                                      changes.sales.push_back(std::move(sale));
                                  }
                              });
    (void)db;
    return changes;
}

std::vector<QString> salesNotCompleted(db::Session& s, AppDatabase& db, const QString& after, qint64 limit)
{
    auto& e = db.localSaleEvents();
    // The sales not completed, from their partial index (its condition's
    // text repeated) alone.
    std::vector<QString> sales;
    s.connection().forEachRow(QLatin1String("SELECT ") + e.eventId.qualifiedSql() + QLatin1String(" FROM ")
                                  + consumptionTableSql(e) + QLatin1String(" WHERE ") + e.status.qualifiedSql()
                                  + QLatin1String(" <> 'completed' AND ") + e.eventId.qualifiedSql()
                                  + QLatin1String(" > ? ORDER BY ") + e.eventId.qualifiedSql() + QLatin1String(" LIMIT ?"),
                              {after, limit}, [&](const db::SqliteConnection::RowView& row) {
                                  sales.push_back(QString::fromUtf8(row.text(0)));
                              });
    return sales;
}

std::vector<RsGiveBack> consumptionToGiveBack(db::Session& s, const StockJob& job, const std::vector<QString>& saleIds)
{
    auto& e = job.db.localSaleEvents();
    auto& i = job.db.localSaleItems();
    auto& t = job.db.localRsTheoretical();
    // From those sales through their lines to each line's consumption: the
    // cross joins keep that order, so the consumption of every other sale
    // is never visited. The unary plus keeps the tenant's time index out:
    // the line's own index finds its few rows.
    const QString sql = QLatin1String("SELECT ") + t.id.qualifiedSql() + QLatin1String(", ") + t.saleEventId.qualifiedSql()
                        + QLatin1String(", ") + t.materialId.qualifiedSql() + QLatin1String(", ")
                        + t.warehouseId.qualifiedSql() + QLatin1String(", ") + t.quantity.qualifiedSql()
                        + QLatin1String(", ") + t.unitCost.qualifiedSql() + QLatin1String(" FROM ")
                        + consumptionTableSql(e) + QLatin1String(" CROSS JOIN ") + consumptionTableSql(i)
                        + QLatin1String(" ON ") + i.saleEventId.qualifiedSql() + QLatin1String(" = ")
                        + e.eventId.qualifiedSql() + QLatin1String(" CROSS JOIN ") + consumptionTableSql(t)
                        + QLatin1String(" ON ") + t.saleItemId.qualifiedSql() + QLatin1String(" = ")
                        + i.id.qualifiedSql() + QLatin1String(" AND ") + t.saleEventId.qualifiedSql()
                        + QLatin1String(" = ") + e.eventId.qualifiedSql() + QLatin1String(" WHERE ")
                        + e.status.qualifiedSql() + QLatin1String(" <> 'completed' AND ") + t.reversed.qualifiedSql()
                        + QLatin1String(" = 0 AND ")
                        + (job.scope.tenant ? QLatin1String("+") + t.beneficiaryId.qualifiedSql() + QLatin1String(" = ? AND ")
                                            : QString())
                        + e.eventId.qualifiedSql() + QLatin1String(" IN (");
    std::vector<RsGiveBack> rows;
    inSlices(saleIds, [&](const QString& marks, std::vector<db::SqlValue> sales) {
        std::vector<db::SqlValue> params;
        if (job.scope.tenant)
            params.emplace_back(*job.scope.tenant);
        params.insert(params.end(), std::make_move_iterator(sales.begin()), std::make_move_iterator(sales.end()));
        s.connection().forEachRow(sql + marks + QLatin1Char(')'), params, [&](const db::SqliteConnection::RowView& row) {
            rows.push_back({QString::fromUtf8(row.text(0)), QString::fromUtf8(row.text(1)),
                            QString::fromUtf8(row.text(2)), QString::fromUtf8(row.text(3)), row.real(4),
                            row.isNull(5) ? std::nullopt : std::optional(row.real(5))});
        });
    });
    return rows;
}

RsGivenBack giveBack(db::Session& s, const StockJob& job, const std::vector<RsGiveBack>& rows,
                     const RsStepBudget& budget)
{
    auto& e = job.db.localSaleEvents();
    auto& t = job.db.localRsTheoretical();
    // Found by a read before this transaction: given back only while it is
    // still owed, once.
    const QString mark = QLatin1String("UPDATE ") + consumptionTableSql(t) + QLatin1String(" SET ")
                         + db::quoteIdentifier(t.reversed.name()) + QLatin1String(" = 1 WHERE ") + t.id.qualifiedSql()
                         + QLatin1String(" = ? AND ") + t.reversed.qualifiedSql()
                         + QLatin1String(" = 0 AND EXISTS (SELECT 1 FROM ") + consumptionTableSql(e)
                         + QLatin1String(" WHERE ") + e.eventId.qualifiedSql() + QLatin1String(" = ? AND ")
                         + e.status.qualifiedSql() + QLatin1String(" <> 'completed')");
    RsGivenBack done;
    const size_t reached = writeWithinBudget(budget, rows.size(), [&](size_t from, size_t to) {
        for (size_t at = from; at < to; ++at) {
            const RsGiveBack& row = rows[at];
            if (s.connection().execute(mark, {row.id, row.eventId}) != 1)
                continue;
            writeMovement(s, job,
                          {row.materialId, RsReferenceType::saleReturn, RsMovementType::saleReturn, row.unitCost,
                           row.warehouseId, row.quantity, std::nullopt, std::nullopt, row.eventId, std::nullopt});
            ++done.given;
        }
    });
    done.left.assign(rows.begin() + qint64(reached), rows.end());
    return done;
}

} // namespace stock

} // namespace norvelle
