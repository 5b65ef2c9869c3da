/*
 * Table-driven checks of three helpers behind the staff form. StaffService::pinError validates a
 * PIN differently for adding and editing. AppPermissions::flagsOf and codesOf convert a stored
 * JSON list of permission codes to and from a fixed array of flags. StaffRoles gives the role list
 * and two separate label sets.
 */
#include "models/app_permissions.h"
#include "models/staff_roles.h"
#include "services/catalogue/staff_service.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace norvelle;

TEST(StaffForm, PinRule)
{
    const auto required = std::optional(u"مطلوب"_qs);
    const auto digits = std::optional(u"أرقام فقط"_qs);
    // A blank or all-whitespace PIN is required only when adding. When editing, an empty string
    // keeps the stored PIN, but whitespace alone fails the digits check. Surrounding blanks and a
    // decimal point pass, while letters, exponent forms and an inner blank fail.
    const struct {
        const char* pin;
        bool adding;
        std::optional<QString> error;
    } cases[] = {
        {"", true, required},
        {"   ", true, required},
        {"", false, std::nullopt}, // keeps the stored PIN
        {"   ", false, digits},    // blanks are not nothing
        {"1234", true, std::nullopt},
        {" 0042 ", false, std::nullopt},
        {"12.5", true, std::nullopt},
        {"12a", true, digits},
        {"1e5", true, digits},
        {"1E5", false, digits},
        {"12 34", true, digits},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StaffService::pinError(QString::fromUtf8(c.pin), c.adding), c.error) << '"' << c.pin << "\" " << c.adding;
}

TEST(StaffForm, StoredPermissionsBecomeFlags)
{
    const PermissionFlags none{};
    PermissionFlags saleAndReports{};
    // Index 0 is pos.sale.create and index 3 is pos.report.view, as the codesOf check below shows.
    // The unknown code in the first case is dropped, and the stored order does not matter.
    saleAndReports[0] = saleAndReports[3] = true;
    const struct {
        const char* stored;
        PermissionFlags flags;
    } cases[] = {
        {R"(["pos.report.view","pos.unknown","pos.sale.create"])", saleAndReports},
        {"[]", none},
        {"not json", none},
        {R"({"pos.sale.create":true})", none},
        {R"(["pos.sale.create",7])", none}, // as unreadable as it is for the permission check
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPermissions::flagsOf(QString::fromUtf8(c.stored)), c.flags) << c.stored;

    // codesOf lists codes in flag index order, not in the order they were stored.
    EXPECT_EQ(AppPermissions::codesOf(saleAndReports), QStringList({u"pos.sale.create"_qs, u"pos.report.view"_qs}));
}

TEST(StaffForm, RoleLabels)
{
    // Form and table labels differ for the same role, and an unknown role such as chef still gets
    // a fixed table label rather than an empty one.
    EXPECT_EQ(StaffRoles::all(), QStringList({u"cashier"_qs, u"waiter"_qs, u"manager"_qs, u"admin"_qs}));
    EXPECT_EQ(StaffRoles::formLabel(u"waiter"_qs), u"ويتر (طلبات الطاولات)");
    EXPECT_EQ(StaffRoles::formLabel(u"admin"_qs), u"مدير النظام (كامل الصلاحيات)");
    EXPECT_EQ(StaffRoles::tableLabel(u"manager"_qs), u"مشرف");
    EXPECT_EQ(StaffRoles::tableLabel(u"admin"_qs), u"مدير نظام");
    EXPECT_EQ(StaffRoles::tableLabel(u"chef"_qs), u"كاشير");
}
