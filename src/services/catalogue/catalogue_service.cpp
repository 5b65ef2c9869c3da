/*
 * Handles the catalogue screen's writes: form texts are checked first, then each method builds the
 * row and a sync payload from a single clock reading and hands writeChange a job that runs against
 * a database session. A job gives back nothing on success or the message to refuse with, which
 * becomes the WriteResult. Edits and deletions reach their product row through productFilter, so a
 * service with a tenant only changes that tenant's products.
 */
#include "services/catalogue/catalogue_service.h"

#include "services/cloud/queued_change.h"
#include "util/decimal_parse.h"
#include "util/iso_time.h"
#include "util/json_values.h"

#include <cmath>

namespace norvelle {

namespace {

// The first three are field errors given by the check methods, the fourth is returned when an edit
// or deletion matches no row, and the rest go with successful writes.
const QString kRequiredField = QStringLiteral("مطلوب");
const QString kProductNameRequired = QStringLiteral("الرجاء إدخال اسم المنتج");
const QString kBadNumber = QStringLiteral("رقم غير صحيح");
const QString kProductGone = QStringLiteral("المنتج غير موجود");
const QString kCategoryAdded = QStringLiteral("تم إضافة التصنيف الجديد بنجاح");
const QString kProductAdded = QStringLiteral("تم إضافة المنتج بنجاح");
const QString kProductEdited = QStringLiteral("تم تعديل المنتج بنجاح");
const QString kProductDeleted = QStringLiteral("تم حذف المنتج بنجاح");

// The kind under which each sync-queue entry is stored, telling category changes from product
// changes.
const QString kProduct = QStringLiteral("product");
const QString kCategory = QStringLiteral("category");

// The one product row the change may touch: with a tenant, only that
// tenant's.
db::Expr productFilter(AppDatabase& db, const QString& id, const std::optional<QString>& tenantId)
{
    auto& p = db.localProducts();
    db::Expr filter = p.id.equals(id);
    // Without a tenant the filter is the id alone, so any tenant's row with that id matches.
    if (tenantId)
        filter = filter && p.beneficiaryId.equals(*tenantId);
    return filter;
}

} // namespace

CatalogueService::CatalogueService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId,
                                   UuidGenerator newId, std::shared_ptr<const Clock> clock)
    : m_db(std::move(db)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_newId(std::move(newId)),
      m_clock(std::move(clock))
{
}

std::optional<QString> CatalogueService::categoryNameError(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional(kRequiredField) : std::nullopt;
}

std::optional<QString> CatalogueService::productNameError(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional(kProductNameRequired) : std::nullopt;
}

std::optional<QString> CatalogueService::priceError(const QString& text)
{
    // Blank or spaces-only text is reported as missing before parsing, so "  " gives the
    // required-field message rather than the bad-number one.
    if (text.trimmed().isEmpty())
        return kRequiredField;
    return parseDecimal(text) ? std::nullopt : std::optional(kBadNumber);
}

QCoro::Task<WriteResult> CatalogueService::addCategory(QString name)
{
    // Holding the service keeps m_db alive while the job runs, since the job refers to the
    // database through that pointer.
    const auto self = shared_from_this();
    if (const auto error = categoryNameError(name))
        co_return WriteResult::refused(*error);

    // Two separate ids: one for the new row and one for its sync-queue entry.
    const QString id = m_newId();
    const QString entryId = m_newId();
    // One clock reading serves both the row's time and the payload's updatedAt, so the two always
    // agree.
    const LocalTimestamp moment = m_clock->nowPrecise();
    const QDateTime now = moment.toDateTime();
    auto row = LocalCategoriesCompanion::insert(id, name.trimmed(), now);
    // With no tenant the row carries the key "".
    row.beneficiaryId = m_tenantId.value_or(QString());
    const nlohmann::ordered_json payload = {
        {"id", id.toStdString()},
        {"name", name.trimmed().toStdString()},
        {"updatedAt", isoLocal(moment).toStdString()},
    };

    ChangeJob job = [row, payload, entryId, now](db::Session& s) -> std::optional<QString> {
        s.insert(row);
        queueChange(s, entryId, kCategory, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    // A message from the job becomes the refusal; otherwise the result carries the new category's
    // id.
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(id, kCategoryAdded);
}

QCoro::Task<WriteResult> CatalogueService::saveProduct(ProductForm form)
{
    const auto self = shared_from_this();
    if (const auto error = productNameError(form.name))
        co_return WriteResult::refused(*error);
    // The field's reader never gives these, but a NaN would be stored as NULL
    // and break every later read of the row.
    if (!std::isfinite(form.price))
        co_return WriteResult::refused(kBadNumber);

    // An edit keeps its existing id; only a new product gets a fresh one.
    const bool adding = !form.editingId;
    const QString id = adding ? m_newId() : *form.editingId;
    const QString entryId = m_newId();
    const QString name = form.name.trimmed();
    const QString barcodeText = form.barcode.trimmed();
    // A barcode of spaces is trimmed to "" and stored as none.
    const std::optional<QString> barcode = barcodeText.isEmpty() ? std::nullopt : std::optional(barcodeText);
    const LocalTimestamp moment = m_clock->nowPrecise();
    const QDateTime now = moment.toDateTime();
    const nlohmann::ordered_json payload = {
        {"id", id.toStdString()},
        {"categoryId", textOrNull(form.categoryId)},
        {"name", name.toStdString()},
        {"barcode", textOrNull(barcode)},
        {"price", form.price},
        {"updatedAt", isoLocal(moment).toStdString()},
        {"isDeleted", false},
    };

    // For an edit the companion starts empty, so only the fields set below are written and the
    // product's cost and unit stay as they are.
    LocalProductsCompanion row = adding ? LocalProductsCompanion::insert(id, name, form.price, now)
                                        : LocalProductsCompanion{};
    // Set in both cases, so editing with no category clears the stored one.
    row.categoryId = form.categoryId;
    row.barcode = barcode;
    if (adding) {
        row.beneficiaryId = m_tenantId.value_or(QString());
    } else {
        row.name = name;
        row.price = form.price;
        row.updatedAt = now;
    }

    ChangeJob job = [db = m_db.get(), tenantId = m_tenantId, adding, id, row, payload, entryId,
                     now](db::Session& s) -> std::optional<QString> {
        if (adding) {
            s.insert(row);
        } else if (s.update(productFilter(*db, id, tenantId), row) == 0) {
            return kProductGone;
        }
        queueChange(s, entryId, kProduct, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(id, adding ? kProductAdded : kProductEdited);
}

QCoro::Task<WriteResult> CatalogueService::deleteProduct(QString productId)
{
    const auto self = shared_from_this();
    const QString entryId = m_newId();
    const LocalTimestamp moment = m_clock->nowPrecise();
    const QDateTime now = moment.toDateTime();
    const nlohmann::ordered_json payload = {
        {"id", productId.toStdString()},
        {"isDeleted", true},
        {"updatedAt", isoLocal(moment).toStdString()},
    };
    // Only the flag is set, so the update leaves updatedAt unchanged even though the payload
    // carries the current time.
    LocalProductsCompanion change;
    change.isDeleted = true;

    ChangeJob job = [db = m_db.get(), tenantId = m_tenantId, productId, change, payload, entryId,
                     now](db::Session& s) -> std::optional<QString> {
        // As in an edit, a product that matches nothing is refused and nothing is queued.
        if (s.update(productFilter(*db, productId, tenantId), change) == 0)
            return kProductGone;
        queueChange(s, entryId, kProduct, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(productId, kProductDeleted);
}

} // namespace norvelle
