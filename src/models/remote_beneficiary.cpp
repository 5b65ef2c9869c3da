/*
 * Builds a RemoteBeneficiary from one cloud reply object through JsonFields, whose failed reads
 * throw ApiFormatError naming beneficiary or beneficiary.admin together with the key.
 */
#include "models/remote_beneficiary.h"

#include "models/remote_json_fields.h"
#include "util/iso_time.h"

namespace norvelle {

RemoteBeneficiary RemoteBeneficiary::fromJson(const nlohmann::ordered_json& json)
{
    const JsonFields record(json, QStringLiteral("beneficiary"));
    const JsonFields admin(record.requiredObject("admin"), QStringLiteral("beneficiary.admin"));

    RemoteBeneficiary out;
    out.id = record.requiredText("id");
    out.companyName = record.requiredText("companyName");
    out.contactName = record.optionalText("contactName");
    out.phone = record.optionalText("phone");
    out.email = record.optionalText("email");
    out.notes = record.optionalText("notes");
    // An absent or null createdAt never reaches parseIsoLocal, so the field stays unset.
    if (const auto createdAt = record.optionalText("createdAt"))
        out.createdAt = parseIsoLocal(*createdAt);
    out.updatedAt = record.requiredText("updatedAt");
    // Any value but the JSON boolean true, including the text "true" or a missing key, reads as
    // not deleted.
    out.deleted = record.holds("deleted", true);
    out.adminId = admin.requiredText("id");
    out.adminName = admin.requiredText("name");
    out.adminPhone = admin.requiredText("phone");
    out.adminPasswordHash = admin.optionalText("passwordHash");
    return out;
}

} // namespace norvelle
