/*
 * Integration tests for StaffService against a database fixture. saveUser adds or edits an
 * employee row and queues a pending sync entry, and deleteUser soft-deletes a row. Both refuse
 * some writes with a message and then leave rows and queue untouched. The Staff fixture builds a
 * service for a tenant with the fixture's id generator and clock, addAccount seeds rows directly,
 * and accounts() snapshots the whole table so each refusal can be compared with the state before
 * it. Ids come from ids() in sequence: on an add, the first names the row and the next the queue
 * entry; edits and deletes use one for the entry alone.
 */
#include "services/catalogue/catalogue_fixture.h"
#include "services/auth/phone_authentication.h"
#include "services/catalogue/staff_service.h"

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::kMomentStored;
using norvelle::testing::kMomentText;

namespace {

// The hash of "1234".
const QString k1234 = u"03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4"_qs;

// Builds the acting employee passed to saveUser and deleteUser. Its role and permission list
// decide what it may grant, and its id decides which account counts as its own. The value is not
// written to the database unless a test seeds a row with the same id.
LocalEmployee actor(const QString& role, const QString& permissionsJson = u"[]"_qs, const QString& id = u"me"_qs)
{
    return LocalEmployee{.beneficiaryId = u"t1"_qs, .id = id, .fullName = u"أنا"_qs, .username = u"me"_qs,
                         .pinHash = k1234, .phone = std::nullopt, .role = role, .permissionsJson = permissionsJson,
                         .isDeleted = false, .updatedAt = kMomentStored};
}

// Id me with an empty list. The delete test seeds a row named me so that the own-account refusal
// can be seen.
const LocalEmployee kAdmin = actor(u"admin"_qs);

// Turns flag indices into a PermissionFlags value, using the same indices as AppPermissions.
PermissionFlags flags(std::initializer_list<int> set)
{
    PermissionFlags f{};
    for (int i : set)
        f[size_t(i)] = true;
    return f;
}

class Staff : public norvelle::testing::CatalogueFixture {
protected:
    // Passing std::nullopt as tenant builds a service without a tenant. The phone test uses this
    // for rows whose tenant key is empty.
    StaffService& service(std::optional<QString> tenant = u"t1"_qs)
    {
        return make<StaffService>(database, tenant, ids(), clock);
    }

    // An account row as a test sets it up.
    void addAccount(const QString& id, const QString& tenant, std::optional<QString> phone, bool deleted = false,
                    const QString& role = u"cashier"_qs, const QString& permissionsJson = u"[]"_qs)
    {
        // Rows are inserted directly, not through saveUser, so no queue entry is written and the
        // ids() sequence is not used. Every seeded row has the hash of 1234, a username equal to
        // its id, and a fixed creation time unlike the fixture clock.
        auto e = LocalEmployeesCompanion::insert(id, u"موظف"_qs, id, k1234, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        e.beneficiaryId = tenant;
        e.phone = std::move(phone);
        e.isDeleted = deleted;
        e.role = role;
        e.permissionsJson = permissionsJson;
        await(db.insert(e));
    }

    // Returns every row, including deleted ones and other tenants' rows, so a whole-table
    // comparison catches any stray write.
    std::vector<LocalEmployee> accounts() { return await(db.get(db::select(db.localEmployees()))); }
};

} // namespace

TEST_F(Staff, AddingAnAccountWritesTheRowAndItsEntry)
{
    // Every text field carries blanks to show that name, username, PIN and phone are trimmed
    // before storing. Flags 0 and 7 become the two codes in the stored list.
    StaffForm form{.fullName = u" أحمد علي "_qs, .username = u" ahmad "_qs, .pin = u" 1234 "_qs,
                   .phone = u" 0912345678 "_qs, .role = u"waiter"_qs, .permissions = flags({0, 7})};
    EXPECT_EQ(await(service().saveUser(form, kAdmin)), WriteResult::done(u"id-1"_qs, u"تم إضافة المستخدم بنجاح"_qs));

    EXPECT_EQ(row(db.localEmployees(), u"id-1"_qs),
              (LocalEmployee{u"t1"_qs, u"id-1"_qs, u"أحمد علي"_qs, u"ahmad"_qs, k1234, u"0912345678"_qs, u"waiter"_qs,
                             u"[\"pos.sale.create\",\"pos.table.order.create\"]"_qs, false, kMomentStored}));
    // A new account's payload includes pinHash. It sends the permission list as a JSON array
    // rather than a string, and its updatedAt text is the same moment the row stores.
    EXPECT_EQ(entry(u"id-2"_qs),
              pending(u"id-2"_qs, u"employee"_qs,
                      u"{\"id\":\"id-1\",\"fullName\":\"أحمد علي\",\"username\":\"ahmad\",\"pinHash\":\"%1\","
                      "\"phone\":\"0912345678\",\"role\":\"waiter\","
                      "\"permissionsJson\":[\"pos.sale.create\",\"pos.table.order.create\"],"
                      "\"isDeleted\":false,\"updatedAt\":\"%2\"}"_qs.arg(k1234, kMomentText)));

    // The PIN typed with blanks signs in without them.
    const PhoneAuthentication signIn = await(authenticateByPhone(database, u"0912345678"_qs, passwordHash(u"1234"_qs)));
    // The lookup by phone also confirms that the trimmed number is what the row holds.
    ASSERT_TRUE(signIn.user);
    EXPECT_EQ(signIn.user->id, u"id-1");
}

TEST_F(Staff, EditingWithoutAPinKeepsTheStoredHash)
{
    addAccount(u"acc"_qs, u"t1"_qs, u"0911"_qs, false, u"cashier"_qs, u"[\"pos.report.view\",\"pos.old.code\"]"_qs);
    // The text later() returns is what the payload's updatedAt must carry, while the row itself
    // stores kLaterStored.
    const QString at = later();
    // The permissions come from flagsOf on the stored list, as a form would load them, so
    // pos.old.code is already dropped before the save. A phone of blanks is stored as null.
    StaffForm form{.editingId = u"acc"_qs, .fullName = u"سارة"_qs, .username = u"sara"_qs, .pin = u""_qs,
                   .phone = u"  "_qs, .role = u"manager"_qs,
                   .permissions = AppPermissions::flagsOf(u"[\"pos.report.view\",\"pos.old.code\"]"_qs)};
    EXPECT_EQ(await(service().saveUser(form, kAdmin)), WriteResult::done(u"acc"_qs, u"تم تحديث بيانات المستخدم بنجاح"_qs));

    // The unknown code is gone; tenant, flag and hash are as they were.
    EXPECT_EQ(row(db.localEmployees(), u"acc"_qs),
              (LocalEmployee{u"t1"_qs, u"acc"_qs, u"سارة"_qs, u"sara"_qs, k1234, std::nullopt, u"manager"_qs,
                             u"[\"pos.report.view\"]"_qs, false, kLaterStored}));
    // With no new PIN the payload has no pinHash key at all, and the blank phone is sent as JSON
    // null.
    EXPECT_EQ(entry(u"id-1"_qs),
              pending(u"id-1"_qs, u"employee"_qs,
                      u"{\"id\":\"acc\",\"fullName\":\"سارة\",\"username\":\"sara\",\"phone\":null,\"role\":\"manager\","
                      "\"permissionsJson\":[\"pos.report.view\"],\"isDeleted\":false,\"updatedAt\":\"%1\"}"_qs.arg(at),
                      kLaterStored));

    // A new PIN replaces the hash and travels in the entry.
    form.pin = u"5678"_qs;
    ASSERT_TRUE(await(service().saveUser(form, kAdmin)).success);
    EXPECT_EQ(row(db.localEmployees(), u"acc"_qs)->pinHash, passwordHash(u"5678"_qs));
    // The second save uses queue entry id-2 because the first took id-1. The substring check also
    // pins pinHash between username and phone.
    EXPECT_TRUE(entry(u"id-2"_qs).payloadJson.contains(u"\"username\":\"sara\",\"pinHash\":\"%1\",\"phone\""_qs.arg(passwordHash(u"5678"_qs))));
}

TEST_F(Staff, DeletingAnAccountButNotOnesOwn)
{
    addAccount(u"acc"_qs, u"t1"_qs, u"0911"_qs);
    addAccount(u"me"_qs, u"t1"_qs, u"0900"_qs, false, u"admin"_qs);
    const auto before = accounts();
    StaffService& staff = service();

    // The own-account check comes before the last-admin rule, since me is also the tenant's only
    // active admin here.
    EXPECT_EQ(await(staff.deleteUser(u"me"_qs, kAdmin)), WriteResult::refused(u"لا يمكن حذف حساب المستخدم النشط حالياً!"_qs));
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(count(db.syncQueue()), 0u);

    const QString at = later();
    EXPECT_EQ(await(staff.deleteUser(u"acc"_qs, kAdmin)), WriteResult::done(u"acc"_qs, u"تم حذف حساب الموظف بنجاح"_qs));
    LocalEmployee expected = *row(db.localEmployees(), u"acc"_qs);
    EXPECT_TRUE(expected.isDeleted);
    expected.isDeleted = false;
    // A soft delete flips only isDeleted. The row's updatedAt stays at the seeded time, while the
    // queue entry carries the new moment from later().
    EXPECT_EQ(expected, before[0]); // only the flag changed, the edit time included
    EXPECT_EQ(entry(u"id-1"_qs),
              pending(u"id-1"_qs, u"employee"_qs, u"{\"id\":\"acc\",\"isDeleted\":true,\"updatedAt\":\"%1\"}"_qs.arg(at), kLaterStored));

    // An id with no row gives a refusal, not a thrown error.
    EXPECT_EQ(await(staff.deleteUser(u"other-tenant"_qs, kAdmin)), WriteResult::refused(u"الحساب غير موجود"_qs));
}

TEST_F(Staff, NobodyButAnAdminGivesMoreThanTheyHold)
{
    // A manager who may manage staff and sell, and an admin account it might
    // take over through its PIN.
    const QString managerList = u"[\"pos.sale.create\",\"pos.user.manage\"]"_qs;
    addAccount(u"mgr"_qs, u"t1"_qs, u"0900"_qs, false, u"manager"_qs, managerList);
    addAccount(u"boss"_qs, u"t1"_qs, u"0901"_qs, false, u"admin"_qs);
    const LocalEmployee manager = actor(u"manager"_qs, managerList, u"mgr"_qs);
    const LocalEmployee unreadable = actor(u"manager"_qs, u"[\"pos.user.manage\",7]"_qs, u"mgr"_qs);
    const QString refused = u"لا يمكنك منح صلاحية لا تملكها"_qs;
    const QString adminsOnly = u"فقط مدير النظام يمكنه تعديل حساب مدير نظام"_qs;

    // Flags 0 and 2 are the manager's own two codes, and 3 is a report code it lacks. A save is
    // refused when the saved role is admin, or when the flags hold any code the actor lacks. An
    // actor whose stored list is unreadable holds nothing, so it may save only empty flags. For an
    // admin target the admins-only message wins over the grant refusal. The admin cases pass with
    // every flag.
    const struct {
        const char* what;
        LocalEmployee who;
        std::optional<QString> editing;
        QString role;
        PermissionFlags permissions;
        std::optional<QString> refusal; // none: allowed
    } cases[] = {
        {"manager makes itself admin", manager, u"mgr"_qs, u"admin"_qs, flags({0, 2}), refused},
        {"manager grants itself reports", manager, u"mgr"_qs, u"manager"_qs, flags({0, 2, 3}), refused},
        {"manager adds a cashier with reports", manager, std::nullopt, u"cashier"_qs, flags({3}), refused},
        {"manager keeps an admin an admin", manager, u"boss"_qs, u"admin"_qs, flags({}), adminsOnly},
        {"unreadable list grants nothing", unreadable, std::nullopt, u"cashier"_qs, flags({2}), refused},
        {"unreadable list, nothing to grant", unreadable, std::nullopt, u"cashier"_qs, flags({}), std::nullopt},
        {"manager adds a cashier who sells", manager, std::nullopt, u"cashier"_qs, flags({0}), std::nullopt},
        {"manager gives what it holds", manager, std::nullopt, u"waiter"_qs, flags({0, 2}), std::nullopt},
        {"admin makes an admin", kAdmin, std::nullopt, u"admin"_qs, flags({}), std::nullopt},
        {"admin grants everything", kAdmin, u"mgr"_qs, u"manager"_qs, flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), std::nullopt},
    };
    StaffService& staff = service();
    for (const auto& c : cases) {
        const auto before = accounts();
        const size_t queued = count(db.syncQueue());
        // Edits send an empty PIN so the stored hash is kept, and new accounts need one to pass
        // pinError.
        StaffForm form{.editingId = c.editing, .fullName = u"س"_qs, .username = u"s"_qs,
                       .pin = c.editing ? QString() : u"1"_qs, .role = c.role, .permissions = c.permissions};
        const WriteResult result = await(staff.saveUser(form, c.who));
        EXPECT_EQ(result.success, !c.refusal) << c.what;
        // Only refusals are checked for unchanged rows and queue. Allowed cases change the table
        // that later cases then see.
        if (c.refusal) {
            EXPECT_EQ(result.message, *c.refusal) << c.what;
            EXPECT_EQ(accounts(), before) << c.what;
            EXPECT_EQ(count(db.syncQueue()), queued) << c.what;
        }
    }
}

// The guard weighs what an edit adds, not what the account already holds: a
// manager corrects the phone of a cashier who holds a code the manager lacks,
// and may take that code away, but not hand out another one.
TEST_F(Staff, TheGrantGuardWeighsOnlyWhatAnEditAdds)
{
    const QString managerList = u"[\"pos.sale.create\",\"pos.user.manage\"]"_qs;
    addAccount(u"c1"_qs, u"t1"_qs, u"0911"_qs, false, u"cashier"_qs, u"[\"pos.sale.create\",\"pos.report.view\"]"_qs);
    const LocalEmployee manager = actor(u"manager"_qs, managerList, u"mgr"_qs);
    const QString refused = u"لا يمكنك منح صلاحية لا تملكها"_qs;

    // Each case meets c1 as the previous allowed case left it. Flags 0 and 3 are what c1 already
    // holds, so keeping them passes even though the manager lacks 3. Once the fifth case removes
    // 3, putting it back counts as adding, and so does index 1 or the admin role.
    const struct {
        const char* what;
        const char* phone;
        QString role;
        PermissionFlags permissions;
        bool allowed;
    } cases[] = {
        {"a new phone, the codes kept", "0922", u"cashier"_qs, flags({0, 3}), true},
        {"another role that grants nothing", "0922", u"waiter"_qs, flags({0, 3}), true},
        {"a code the manager lacks added", "0922", u"waiter"_qs, flags({0, 1, 3}), false},
        {"the admin role added", "0922", u"admin"_qs, flags({0, 3}), false},
        {"the code the manager lacks taken away", "0933", u"cashier"_qs, flags({0}), true},
        {"and given back", "0933", u"cashier"_qs, flags({0, 3}), false},
    };
    StaffService& staff = service();
    for (const auto& c : cases) {
        const auto before = accounts();
        StaffForm form{.editingId = u"c1"_qs, .fullName = u"س"_qs, .username = u"c1"_qs,
                       .phone = QString::fromLatin1(c.phone), .role = c.role, .permissions = c.permissions};
        const WriteResult result = await(staff.saveUser(form, manager));
        EXPECT_EQ(result.success, c.allowed) << c.what << ": " << result.message.toStdString();
        if (!c.allowed) {
            EXPECT_EQ(result.message, refused) << c.what;
            EXPECT_EQ(accounts(), before) << c.what;
        }
    }
    // The row shows the last allowed case: phone 0933 and only the sale code.
    const std::optional<LocalEmployee> saved = row(db.localEmployees(), u"c1"_qs);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->phone, u"0933"_qs);
    EXPECT_EQ(saved->permissionsJson, u"[\"pos.sale.create\"]"_qs);
}

// Only an admin edits or deletes an admin account, and the tenant always keeps
// one active admin: nobody demotes or deletes the last. Deleted admins and
// another tenant's do not count. A refusal writes nothing.
TEST_F(Staff, AnAdminAccountIsForAdminsAndTheLastOneStays)
{
    const QString managerList = u"[\"pos.sale.create\",\"pos.user.manage\"]"_qs;
    addAccount(u"boss"_qs, u"t1"_qs, u"0901"_qs, false, u"admin"_qs);
    // A deleted admin and another tenant's admin are seeded so that boss is the only active admin
    // of t1.
    addAccount(u"retired"_qs, u"t1"_qs, u"0902"_qs, true, u"admin"_qs);
    addAccount(u"far"_qs, u"t2"_qs, u"0903"_qs, false, u"admin"_qs);
    const LocalEmployee manager = actor(u"manager"_qs, managerList, u"mgr"_qs);
    const QString editAdmins = u"فقط مدير النظام يمكنه تعديل حساب مدير نظام"_qs;
    const QString deleteAdmins = u"فقط مدير النظام يمكنه حذف حساب مدير نظام"_qs;
    const QString lastRole = u"لا يمكن تغيير دور آخر مدير نظام نشط"_qs;
    const QString lastDeleted = u"لا يمكن حذف آخر مدير نظام نشط"_qs;
    // An empty default PIN keeps the stored hash, so only the role differs between edits.
    const auto edit = [](const QString& id, const QString& role, const QString& pin = {}) {
        return StaffForm{.editingId = id, .fullName = u"مدير"_qs, .username = id, .pin = pin, .role = role};
    };

    // The second admin's id comes from ids(), so it is found by username.
    const auto idOf = [this](const QString& username) {
        for (const LocalEmployee& account : accounts())
            if (account.username == username)
                return account.id;
        return QString();
    };
    StaffService& staff = service();
    // Steps run in order against one database. A manager is refused on any edit of an admin
    // account, even one that keeps the role and only sets a PIN. Renaming while keeping the admin
    // role is allowed for an admin. After the second admin exists, boss may step down, which
    // leaves b as the last one. Once boss is a manager, the manager may edit it.
    const struct {
        const char* what;
        std::function<QCoro::Task<WriteResult>()> write;
        std::optional<QString> refusal; // none: done
    } steps[] = {
        {"manager demotes the admin", [&] { return staff.saveUser(edit(u"boss"_qs, u"cashier"_qs), manager); }, editAdmins},
        {"manager resets its PIN", [&] { return staff.saveUser(edit(u"boss"_qs, u"admin"_qs, u"9999"_qs), manager); }, editAdmins},
        {"manager deletes it", [&] { return staff.deleteUser(u"boss"_qs, manager); }, deleteAdmins},
        {"admin demotes the last admin", [&] { return staff.saveUser(edit(u"boss"_qs, u"manager"_qs), kAdmin); }, lastRole},
        {"admin deletes the last admin", [&] { return staff.deleteUser(u"boss"_qs, kAdmin); }, lastDeleted},
        {"admin renames it", [&] { return staff.saveUser(edit(u"boss"_qs, u"admin"_qs), kAdmin); }, std::nullopt},
        {"admin adds a second admin", [&] { return staff.saveUser({.fullName = u"ب"_qs, .username = u"b"_qs, .pin = u"1"_qs, .role = u"admin"_qs}, kAdmin); }, std::nullopt},
        {"now the first may step down", [&] { return staff.saveUser(edit(u"boss"_qs, u"manager"_qs), kAdmin); }, std::nullopt},
        {"but the second may not go", [&] { return staff.deleteUser(idOf(u"b"_qs), kAdmin); }, lastDeleted},
        {"manager edits the demoted account", [&] { return staff.saveUser(edit(u"boss"_qs, u"cashier"_qs), manager); }, std::nullopt},
    };
    for (const auto& step : steps) {
        const auto before = accounts();
        const size_t queued = count(db.syncQueue());
        const WriteResult result = await(step.write());
        EXPECT_EQ(result.success, !step.refusal) << step.what << ": " << result.message.toStdString();
        if (step.refusal) {
            EXPECT_EQ(result.message, *step.refusal) << step.what;
            EXPECT_EQ(accounts(), before) << step.what;
            EXPECT_EQ(count(db.syncQueue()), queued) << step.what;
        }
    }
}

TEST_F(Staff, APhoneOfAnotherActiveAccountOfTheTenantIsRefused)
{
    addAccount(u"a"_qs, u"t1"_qs, u"0911"_qs);
    addAccount(u"gone"_qs, u"t1"_qs, u"0922"_qs, true);
    addAccount(u"elsewhere"_qs, u"t2"_qs, u"0933"_qs);
    addAccount(u"b"_qs, u"t1"_qs, std::nullopt);

    // The phone is trimmed before comparing. Only active accounts of the same tenant clash, and an
    // account may keep its own number. An empty phone never clashes with b, which has none.
    const struct {
        std::optional<QString> editing;
        const char* phone;
        bool allowed;
    } cases[] = {
        {std::nullopt, "0911", false},
        {std::nullopt, " 0911 ", false},
        {u"b"_qs, "0911", false},
        {u"a"_qs, "0911", true},       // its own number
        {std::nullopt, "0922", true},  // the other account is deleted
        {std::nullopt, "0933", true},  // of another tenant
        {std::nullopt, "", true},      // no number, like "b"
    };
    StaffService& staff = service();
    for (const auto& c : cases) {
        const auto before = accounts();
        StaffForm form{.editingId = c.editing, .fullName = u"س"_qs, .username = u"s"_qs,
                       .pin = c.editing ? QString() : u"1"_qs, .phone = QString::fromUtf8(c.phone)};
        const WriteResult result = await(staff.saveUser(form, kAdmin));
        EXPECT_EQ(result.success, c.allowed) << c.phone;
        if (!c.allowed) {
            EXPECT_EQ(result.message, u"رقم الهاتف مستخدم لحساب آخر") << c.phone;
            EXPECT_EQ(accounts(), before) << c.phone;
        }
    }
    // Without a tenant the accounts without a tenant key count.
    addAccount(u"keyless"_qs, u""_qs, u"0944"_qs);
    EXPECT_FALSE(await(service(std::nullopt).saveUser({.fullName = u"س"_qs, .username = u"s"_qs, .pin = u"1"_qs, .phone = u"0944"_qs}, kAdmin)).success);
}

TEST_F(Staff, RefusedFormsAndFailingWritesLeaveNothing)
{
    addAccount(u"acc"_qs, u"t1"_qs, u"0911"_qs);
    const auto before = accounts();
    // The generator always returns taken, and occupyQueueId fills that id in the sync queue first.
    // Any save that gets past validation therefore fails on the queue insert, and its message
    // carries the UNIQUE error.
    StaffService& staff = make<StaffService>(database, u"t1"_qs, [] { return u"taken"_qs; }, clock);
    occupyQueueId(u"taken"_qs);

    const struct {
        const char* what;
        StaffForm form;
        std::optional<QString> message; // none: the queue entry collides
    } cases[] = {
        {"no PIN", {.fullName = u"س"_qs, .username = u"s"_qs, .pin = u"  "_qs}, u"مطلوب"_qs},
        {"no name", {.fullName = u" "_qs, .username = u"s"_qs, .pin = u"1"_qs}, u"مطلوب"_qs},
        {"letters in the PIN", {.editingId = u"acc"_qs, .fullName = u"س"_qs, .username = u"s"_qs, .pin = u"12a"_qs}, u"أرقام فقط"_qs},
        {"missing account", {.editingId = u"nobody"_qs, .fullName = u"س"_qs, .username = u"s"_qs}, u"الحساب غير موجود"_qs},
        {"new account", {.fullName = u"س"_qs, .username = u"s"_qs, .pin = u"1"_qs}, std::nullopt},
        {"edit", {.editingId = u"acc"_qs, .fullName = u"س"_qs, .username = u"s"_qs, .pin = u"1"_qs}, std::nullopt},
    };
    for (const auto& c : cases) {
        const WriteResult result = await(staff.saveUser(c.form, kAdmin));
        EXPECT_FALSE(result.success) << c.what;
        if (c.message)
            EXPECT_EQ(result.message, *c.message) << c.what;
        else
            EXPECT_TRUE(result.message.contains(u"UNIQUE")) << c.what << ": " << result.message.toStdString();
        // The row change and the queue entry fail together, so no case leaves a changed row
        // behind.
        EXPECT_EQ(accounts(), before) << c.what;
        // The single entry is the one occupying taken.
        EXPECT_EQ(count(db.syncQueue()), 1u) << c.what;
    }
    // deleteUser also takes its entry id from the generator, so it hits the same collision and the
    // row stays undeleted.
    EXPECT_FALSE(await(staff.deleteUser(u"acc"_qs, kAdmin)).success);
    EXPECT_EQ(accounts(), before);
}
