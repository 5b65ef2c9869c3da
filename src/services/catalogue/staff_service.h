#pragma once

#include "database/app_database.h"
#include "models/app_permissions.h"
#include "models/staff_roles.h"
#include "models/write_result.h"
#include "platform/clock.h"
#include "util/uuid.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace norvelle {

// What the staff form saves, as typed. The PIN leaves this record only as
// its hash: it is never stored, sent or logged in clear.
struct StaffForm {
    std::optional<QString> editingId{}; // the account being edited; none adds a new one
    QString fullName{};
    QString username{};
    QString pin{};   // while editing, empty keeps the stored hash
    QString phone{}; // blank stores no phone number
    QString role = StaffRoles::kCashier;
    PermissionFlags permissions{};
};

// The writes of the staff screen: accounts are added, edited and
// soft-deleted, each with its "employee" sync-queue entry in one transaction.
// The acting user is the signed-in one. Only an "admin" edits or deletes an
// admin's account or hands out more than it holds itself, and a tenant's last
// active admin is never demoted or deleted; a refusal writes nothing. Shared:
// a write keeps the service alive until it is done.
class StaffService : public QObject, public std::enable_shared_from_this<StaffService> {
    Q_OBJECT
public:
    // An empty tenant id counts as none: new accounts then carry the key "",
    // and edits and deletions reach any tenant's account.
    StaffService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId, UuidGenerator newId = newUuid,
                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    QCoro::Task<WriteResult> saveUser(StaffForm form, LocalEmployee actor);
    // Sets only the deletion flag; the row keeps its last edit time.
    QCoro::Task<WriteResult> deleteUser(QString accountId, LocalEmployee actor);
    // Why the actor may not delete the account, as far as the row itself
    // tells (one's own account, an admin's for anyone else), or none: the
    // screen refuses these before it asks for a confirmation. deleteUser
    // checks them again on the stored row, and the last active admin too.
    static std::optional<QString> deletionRefusal(const LocalEmployee& account, const LocalEmployee& actor);

    // The form's field rules: the Arabic text to show under the field, or none.
    static std::optional<QString> requiredError(const QString& text);
    static std::optional<QString> pinError(const QString& pin, bool adding);
    // The first rule the whole form breaks, or none.
    static std::optional<QString> formError(const StaffForm& form);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_tenantId;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
