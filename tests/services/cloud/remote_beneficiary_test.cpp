/*
 * Tests RemoteBeneficiary::fromJson on one full record and on variants made by single edits. Each
 * case edits a fresh copy of fullRecord, so no edit leaks into the next case. Required keys that
 * are missing, null or wrongly typed must throw ApiFormatError. Optional ones may be absent or
 * null.
 */
#include "models/remote_beneficiary.h"
#include "models/remote_json_fields.h"

#include <gtest/gtest.h>

using namespace norvelle;
using Json = nlohmann::ordered_json;

namespace {

// Every key the parser reads is present and well typed, plus an unknown extra key that must be
// ignored. updatedAt carries six fractional digits and a Z; createdAt has neither.
Json fullRecord()
{
    return {{"id", "t1"},
            {"companyName", "شركة"},
            {"contactName", "سالم"},
            {"phone", "0911"},
            {"email", "a@b.c"},
            {"notes", "ملاحظة"},
            {"createdAt", "2026-01-02T03:04:05"},
            {"updatedAt", "2026-04-01T10:00:00.123456Z"},
            {"deleted", false},
            {"extra", {1, 2}},
            {"admin", {{"id", "e1"}, {"name", "مدير"}, {"phone", "0911"}, {"passwordHash", "ab"}}}};
}

} // namespace

TEST(RemoteBeneficiary, ReadsEveryFieldAndKeepsUpdatedAtVerbatim)
{
    const RemoteBeneficiary r = RemoteBeneficiary::fromJson(fullRecord());
    EXPECT_EQ(r.id, u"t1");
    EXPECT_EQ(r.companyName, u"شركة");
    EXPECT_EQ(r.contactName, u"سالم"_qs);
    EXPECT_EQ(r.email, u"a@b.c"_qs);
    EXPECT_EQ(r.createdAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // updatedAt is kept as the received string, not parsed, so the fractional digits and Z survive
    // unchanged.
    EXPECT_EQ(r.updatedAt, u"2026-04-01T10:00:00.123456Z");
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(r.adminId, u"e1");
    EXPECT_EQ(r.adminPasswordHash, u"ab"_qs);
}

// deleted is true only for a JSON boolean true; the string "true" and the number 1 both read as
// false. An unreadable createdAt string becomes absent rather than an error.
TEST(RemoteBeneficiary, OptionalAndLenientFields)
{
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        std::function<bool(const RemoteBeneficiary&)> holds;
    } cases[] = {
        {"absent optionals", [](Json& j) { j.erase("email"); j.erase("notes"); j["admin"].erase("passwordHash"); },
         [](const RemoteBeneficiary& r) { return !r.email && !r.notes && !r.adminPasswordHash; }},
        {"null optionals", [](Json& j) { j["contactName"] = nullptr; j["createdAt"] = nullptr; },
         [](const RemoteBeneficiary& r) { return !r.contactName && !r.createdAt; }},
        {"unreadable createdAt is absent", [](Json& j) { j["createdAt"] = "yesterday"; },
         [](const RemoteBeneficiary& r) { return !r.createdAt; }},
        {"deleted true", [](Json& j) { j["deleted"] = true; }, [](const RemoteBeneficiary& r) { return r.deleted; }},
        {"deleted as text is false", [](Json& j) { j["deleted"] = "true"; },
         [](const RemoteBeneficiary& r) { return !r.deleted; }},
        {"deleted as 1 is false", [](Json& j) { j["deleted"] = 1; }, [](const RemoteBeneficiary& r) { return !r.deleted; }},
    };
    for (const auto& c : cases) {
        Json json = fullRecord();
        c.change(json);
        EXPECT_TRUE(c.holds(RemoteBeneficiary::fromJson(json))) << c.name;
    }
}

// Each case breaks one required key or gives a key the wrong type. A numeric createdAt throws,
// although an unreadable createdAt string does not.
TEST(RemoteBeneficiary, MissingOrMistypedKeysAreFormatErrors)
{
    const struct {
        const char* name;
        std::function<void(Json&)> change;
    } cases[] = {
        {"no id", [](Json& j) { j.erase("id"); }},
        {"null companyName", [](Json& j) { j["companyName"] = nullptr; }},
        {"no updatedAt", [](Json& j) { j.erase("updatedAt"); }},
        {"numeric phone", [](Json& j) { j["phone"] = 911; }},
        {"admin as array", [](Json& j) { j["admin"] = Json::array(); }},
        {"no admin", [](Json& j) { j.erase("admin"); }},
        {"no admin phone", [](Json& j) { j["admin"].erase("phone"); }},
        {"numeric password hash", [](Json& j) { j["admin"]["passwordHash"] = 5; }},
        {"createdAt as number", [](Json& j) { j["createdAt"] = 5; }},
    };
    for (const auto& c : cases) {
        Json json = fullRecord();
        c.change(json);
        EXPECT_THROW(RemoteBeneficiary::fromJson(json), ApiFormatError) << c.name;
    }
    // A top-level array instead of an object is also a format error.
    EXPECT_THROW(RemoteBeneficiary::fromJson(Json::array()), ApiFormatError);
}
