#pragma once

#include "database/app_database.h"
#include "models/write_result.h"
#include "platform/clock.h"
#include "util/uuid.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace norvelle {

// What the product form saves. Texts are as typed; the price is already read
// from its field.
struct ProductForm {
    std::optional<QString> editingId{}; // the product being edited; none adds a new one
    QString name{};
    double price = 0.0;
    QString barcode{};                  // blank stores no barcode
    std::optional<QString> categoryId{}; // none: no category (an edit clears it)
};

// The writes of the catalogue screen: categories are added, products added,
// edited and soft-deleted. Each row and its "category" or "product" sync-queue
// entry are written in one transaction. Shared: a write keeps the service
// alive until it is done.
class CatalogueService : public QObject, public std::enable_shared_from_this<CatalogueService> {
    Q_OBJECT
public:
    // An empty tenant id counts as none: new rows then carry the key "", and
    // edits and deletions reach any tenant's row.
    CatalogueService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId,
                     UuidGenerator newId = newUuid,
                     std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    QCoro::Task<WriteResult> addCategory(QString name);
    // Adds the product, or rewrites the edited one's category, name, barcode
    // and price; its cost and unit stay as they are.
    QCoro::Task<WriteResult> saveProduct(ProductForm form);
    // Sets only the deletion flag; the row keeps its last edit time.
    QCoro::Task<WriteResult> deleteProduct(QString productId);

    // The form's field rules: the Arabic text to show under the field, or none.
    static std::optional<QString> categoryNameError(const QString& text);
    static std::optional<QString> productNameError(const QString& text);
    static std::optional<QString> priceError(const QString& text);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_tenantId;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
