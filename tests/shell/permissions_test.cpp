/*
 * Checks hasPermission against a table of optional employees, each carrying a role and a stored
 * permission list, and checks the permission catalogue. No employee means no grant, and the exact,
 * case-sensitive role "admin" is granted everything whatever its list holds. Any other role is
 * granted only codes found in a well-formed JSON array whose entries are all strings. An object,
 * malformed text or an array with a number in it grants nothing.
 */
#include "models/app_permissions.h"

#include <gtest/gtest.h>

using namespace norvelle;

TEST(Permissions, RoleAndListDecideTogether)
{
    // Builds an employee with only role and list set, wrapped in an optional to match
    // hasPermission's first argument.
    const auto user = [](const char* role, const char* list) {
        LocalEmployee e;
        e.role = QString::fromUtf8(role);
        e.permissionsJson = QString::fromUtf8(list);
        return std::optional<LocalEmployee>(e);
    };
    const struct {
        std::optional<LocalEmployee> who;
        const char* code;
        bool granted;
    } cases[] = {
        {std::nullopt, "pos.sale.create", false},
        {user("admin", "[]"), "pos.user.manage", true},
        {user("admin", "not json"), "pos.restaurant.manage", true},
        {user("cashier", R"(["pos.sale.create","pos.report.view"])"), "pos.report.view", true},
        {user("cashier", R"(["pos.sale.create"])"), "pos.report.view", false},
        {user("manager", "[]"), "pos.sale.create", false},
        {user("manager", "not json"), "pos.sale.create", false},
        {user("manager", R"({"pos.sale.create":true})"), "pos.sale.create", false},
        {user("manager", R"(["pos.sale.create",7])"), "pos.sale.create", false},
        {user("Admin", R"([])"), "pos.sale.create", false},
    };
    // The failure message names role, list and code, or "nobody" for the empty case.
    for (const auto& c : cases)
        EXPECT_EQ(hasPermission(c.who, QString::fromUtf8(c.code)), c.granted)
            << (c.who ? c.who->role.toStdString() + " " + c.who->permissionsJson.toStdString() : "nobody") << " " << c.code;
}

TEST(Permissions, LabelsInListOrder)
{
    // The catalogue holds twelve codes with sale creation first; an unknown code's label falls
    // back to the code itself.
    ASSERT_EQ(AppPermissions::all().size(), 12);
    EXPECT_EQ(AppPermissions::all().first(), u"pos.sale.create");
    EXPECT_EQ(AppPermissions::getLabel(u"pos.restaurant.manage"_qs), u"إدارة مخزن المواد الأولية (الشاملة)");
    EXPECT_EQ(AppPermissions::getLabel(u"pos.unknown"_qs), u"pos.unknown");
}
