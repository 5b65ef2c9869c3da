#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace norvelle {

// A tenant's record as the cloud server sends it, with its admin account.
struct RemoteBeneficiary {
    QString id;
    QString companyName;
    std::optional<QString> contactName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> notes;
    // Absent also when the server's text does not read as a date-time.
    std::optional<QDateTime> createdAt;
    // Kept exactly as the server wrote it: it is sent back as the next since-token.
    QString updatedAt;
    bool deleted = false;
    QString adminId;
    QString adminName;
    QString adminPhone;
    // Lowercase hexadecimal SHA-256 of the admin's password.
    std::optional<QString> adminPasswordHash;

    // Reads the record's keys and ignores any other. A missing required key or
    // a value of another JSON type throws ApiFormatError; optional keys may be
    // absent or null. `deleted` is true only for the JSON value true.
    static RemoteBeneficiary fromJson(const nlohmann::ordered_json& json);

    bool operator==(const RemoteBeneficiary&) const = default;
};

} // namespace norvelle
