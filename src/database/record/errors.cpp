/*
 * Holds the one user-facing text that every DatabaseBusyError carries, while the engine's own text
 * stays in detail.
 */
#include "database/record/errors.h"

namespace norvelle::db {

const QString DatabaseBusyError::kMessage =
    QStringLiteral("قاعدة البيانات مشغولة الآن ببرنامج آخر يكتب فيها، ولم يُحفظ شيء - أعد المحاولة بعد لحظة");

DatabaseBusyError::DatabaseBusyError(QString detail, int code) : SqlError(kMessage, code), m_detail(std::move(detail)) {}

} // namespace norvelle::db
