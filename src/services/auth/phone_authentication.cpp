/*
 * Turns a typed password into the hash form the employees table stores, and finds the local
 * account whose trimmed phone and stored hash both match. authenticateByPhone checks the hash's
 * shape first, so the query only ever sees a well-formed hash.
 */
#include "services/auth/phone_authentication.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace norvelle {

QString passwordHash(const QString& password)
{
    // toHex gives lowercase digits, the one form that isPasswordHash accepts.
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool isPasswordHash(const QString& text)
{
    // Built once and then shared. The anchors make the whole text match, so 65 characters or an
    // uppercase digit are refused.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

QCoro::Task<PhoneAuthentication> authenticateByPhone(std::shared_ptr<AppDatabase> database, QString phone,
                                                     QString hash)
{
    LocalEmployeesTable& e = database->localEmployees();
    const QString p = phone.trimmed();
    if (isPasswordHash(hash)) {
        auto query = db::select(e)
                         .where(e.phone.equals(p) && e.pinHash.equals(hash) && e.isDeleted.equals(false))
                         .orderBy({e.updatedAt.desc(), e.id.asc()})
                         .limit(1);
        const std::vector<LocalEmployee> rows = co_await database->get(query);
        if (!rows.empty())
            co_return PhoneAuthentication{std::nullopt, rows.front()};
    }
    // A malformed hash and a missing account give the same message.
    co_return PhoneAuthentication{kWrongCredentialsMessage, std::nullopt};
}

} // namespace norvelle
