#pragma once

#include "database/app_database.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

inline const QString kWrongCredentialsMessage = QStringLiteral("رقم الهاتف أو كلمة السر غير صحيح");

// The lowercase hexadecimal SHA-256 of the password's UTF-8 bytes, exactly as
// typed (no trimming).
QString passwordHash(const QString& password);

// Whether a text is a password hash at all: 64 lowercase hexadecimal digits.
bool isPasswordHash(const QString& text);

// Exactly one of error and user is set.
struct PhoneAuthentication {
    std::optional<QString> error;
    std::optional<LocalEmployee> user;
};

// The local match of a sign-in: an account that is not deleted, whose phone
// is the trimmed phone and whose stored hash equals the given one. Only a
// well-formed hash can match, so an account whose hash is empty (a client's
// copy, an administrator the cloud refused) is never signed into, whatever a
// LAN peer sends. When several accounts match, the most recently updated one
// wins, then the smallest id, so the same attempt always gives the same user.
// The match holds the database for as long as it runs.
QCoro::Task<PhoneAuthentication> authenticateByPhone(std::shared_ptr<AppDatabase> database, QString phone,
                                                     QString hash);

} // namespace norvelle
