/*
 * Tests the sign-in and pull paths of BeneficiarySyncService against the fake cloud server. Each
 * test seeds local employee and tenant rows and queues canned replies. It then calls syncForLogin
 * or pull and checks the database, the secret store and the preferences. The fixture registers
 * tenant t1, whose admin e1 has phone 0911; tests that queue no reply get one built from that
 * description. Tokens are expected in the secret store under sync_token_ plus the tenant id, and
 * the server's updatedAt text in preferences under remote_updated_at_ plus the id.
 */
#include "cloud_fixture.h"

#include "models/remote_json_fields.h"
#include "services/cloud/beneficiary_sync_service.h"

#include <QUuid>

using namespace norvelle;
using namespace norvelle::testing;
using Json = nlohmann::ordered_json;

namespace {

// One phone shared by t1's admin and by the extra accounts tests add, so a single sign-in reaches
// all of them.
const QString kAdminPhone = QStringLiteral("0911");
// kSecretHash is what the server sends for the admin by default and what signIn sends; kOtherHash
// is a second hash used to make a sign-in or a local account disagree with it.
const QString kSecretHash = passwordHashOf(QStringLiteral("secret"));
const QString kOtherHash = passwordHashOf(QStringLiteral("other"));

// Builds a tenant record the way the fake's description holds it, with syncToken beside the record
// fields. The company name is a fixed prefix plus the id, which tests compare against.
Json tenantJson(const QString& id, const QString& adminId, const QString& adminPhone,
                std::optional<QString> passwordHash = kSecretHash)
{
    Json admin = {{"id", adminId.toStdString()}, {"name", "مدير"}, {"phone", adminPhone.toStdString()}};
    // An empty optional leaves the passwordHash key out entirely rather than writing null.
    if (passwordHash)
        admin["passwordHash"] = passwordHash->toStdString();
    return {{"id", id.toStdString()},
            {"companyName", "شركة " + id.toStdString()},
            {"updatedAt", "2026-04-01T10:00:00.000"},
            {"admin", admin},
            {"syncToken", "tok-" + id.toStdString()}};
}

// Wraps a tenant record under "beneficiary" as a login or fetch reply body.
Json loginReply(const Json& tenant)
{
    Json record = tenant;
    // The token is dropped from the record; a test that wants one in a reply sets it at the
    // reply's top level.
    record.erase("syncToken");
    return {{"beneficiary", record}};
}

// Adds to CloudServiceTest one tenant on the fake server and a BeneficiarySyncService built on the
// fixture's shared database, preferences, secrets, clock and host.
class BeneficiarySyncTest : public CloudServiceTest {
protected:
    BeneficiarySyncTest()
    {
        server.description()["tenants"].push_back(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone));
    }

    // Blocks until the sign-in finishes; an exception thrown by the service comes out of this
    // call, which AMalformedRecordReachesTheCaller relies on.
    SyncOutcome signIn(const QString& hash = kSecretHash) { return await(service.syncForLogin(kAdminPhone, hash)); }

    // Returns the employee row with this id, or nothing; tests dereference it directly where the
    // row must exist.
    std::optional<LocalEmployee> employee(const QString& id)
    {
        auto& e = database.localEmployees();
        return await(database.getSingleOrNull(db::select(e).where(e.id.equals(id))));
    }

    // Returns the tenant row with this id, or nothing, so tests can check both presence and
    // absence.
    std::optional<LocalBeneficiary> tenantRow(const QString& id)
    {
        auto& t = database.localBeneficiaries();
        return await(database.getSingleOrNull(db::select(t).where(t.id.equals(id))));
    }

    // Inserts an active employee dated a day before kNow, so a later write stamped by the fake
    // clock shows up as updatedAt equal to kNow.
    void addEmployee(const QString& id, const QString& tenant, const QString& phone, const QString& hash,
                     const QString& role = u"cashier"_qs)
    {
        auto c = LocalEmployeesCompanion::insert(id, u"موظف"_qs, phone, hash, kNow.addDays(-1));
        c.beneficiaryId = tenant;
        c.phone = std::optional<QString>(phone);
        c.role = role;
        await(database.insert(c));
    }

    // Inserts a tenant row with a name and both timestamps (nine days before kNow) unlike anything
    // the server sends, so tests can tell which fields an apply rewrites and which it keeps.
    void addTenantRow(const QString& id)
    {
        await(database.insert(LocalBeneficiariesCompanion::insert(id, u"قديم"_qs, kNow.addDays(-9), kNow.addDays(-9))));
    }

    // The local half of a sign-in: an active account with this phone and hash.
    bool localSignInWorks(const QString& phone, const QString& hash)
    {
        auto& e = database.localEmployees();
        // isDeleted must also be false, so a switched-off account counts as unable to sign in even
        // with a matching phone and hash.
        const auto q = db::select(e).where(e.phone.equals(phone) && e.pinHash.equals(hash) && e.isDeleted.equals(false));
        return !await(database.get(q)).empty();
    }

    // Base-class members are built before this one, so the pointers it takes already exist. The
    // online lambda reads the flag on each call, so tests can flip it between calls.
    std::shared_ptr<BeneficiarySyncService> sharedService = std::make_shared<BeneficiarySyncService>(
        sharedDatabase, preferences, sharedSecrets, network, [this] { return online; }, clock, host, kTestTimeouts);
    BeneficiarySyncService& service = *sharedService;
};

} // namespace

// A first sign-in with no local data creates the tenant row and an admin employee from the reply.
// The admin's username and phone are both the sign-in phone, with role admin, an empty permission
// list, and a hash that opens a local sign-in.
TEST_F(BeneficiarySyncTest, FirstSignInBringsTheTenantAndItsAdmin)
{
    EXPECT_EQ(signIn(), SyncOutcome::synced);

    const auto tenant = tenantRow(u"t1"_qs);
    ASSERT_TRUE(tenant);
    EXPECT_EQ(tenant->companyName, u"شركة t1");
    EXPECT_EQ(tenant->adminEmployeeId, u"e1"_qs);
    EXPECT_EQ(tenant->createdAt, kNow); // the server sent none
    const auto admin = employee(u"e1"_qs);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->beneficiaryId, u"t1");
    EXPECT_EQ(admin->username, kAdminPhone);
    EXPECT_EQ(admin->phone, kAdminPhone);
    EXPECT_EQ(admin->role, u"admin");
    EXPECT_EQ(admin->permissionsJson, u"[]");
    EXPECT_FALSE(admin->isDeleted);
    EXPECT_TRUE(localSignInWorks(kAdminPhone, kSecretHash));

    // The token belongs only in the secret store; the preferences check makes sure it is not also
    // written there under the same key.
    EXPECT_EQ(await(secrets.read(u"sync_token_t1"_qs)), u"tok-t1"_qs);
    EXPECT_EQ(preferences->getString(u"remote_updated_at_t1"_qs), u"2026-04-01T10:00:00.000"_qs);
    EXPECT_FALSE(preferences->containsKey(u"sync_token_t1"_qs));

    // The installation's id and the host name travel with the sign-in.
    const Json body = server.requests().front().json();
    // The sign-in creates install_id if absent, and it must parse as a UUID. Its value goes out as
    // deviceId, and the fixture's host name cashier-1 as deviceName.
    const QString installId = *preferences->getString(u"install_id"_qs);
    EXPECT_FALSE(QUuid::fromString(installId).isNull());
    EXPECT_EQ(QString::fromStdString(body["deviceId"]), installId);
    EXPECT_EQ(body["deviceName"], "cashier-1");
}

// Drives the admin's pinHash through four replies in a row, each starting from the state the one
// before left.
TEST_F(BeneficiarySyncTest, AdminHashFollowsTheServer)
{
    // Without a hash from the server the admin gets none and cannot sign in locally.
    server.enqueue(CloudEndpoint::Login, CannedReply::json(200, loginReply(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone, {}))));
    EXPECT_EQ(signIn(), SyncOutcome::synced);
    EXPECT_EQ(employee(u"e1"_qs)->pinHash, u"");
    EXPECT_FALSE(localSignInWorks(kAdminPhone, kSecretHash));

    // Order matters here. Step two keeps the hash stored by step one because the phone is
    // unchanged, while step three empties it because the phone differs. A hash survives a hashless
    // reply only while the phone stays the same.
    const struct {
        const char* name;
        Json reply;
        QString expectedHash;
    } steps[] = {
        {"a sent hash is stored", loginReply(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone)), kSecretHash},
        {"no hash, same phone: kept", loginReply(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone, {})), kSecretHash},
        {"no hash, new phone: emptied", loginReply(tenantJson(u"t1"_qs, u"e1"_qs, u"0999"_qs, {})), u""_qs},
    };
    for (const auto& step : steps) {
        server.enqueue(CloudEndpoint::Login, CannedReply::json(200, step.reply));
        EXPECT_EQ(signIn(), SyncOutcome::synced) << step.name;
        EXPECT_EQ(employee(u"e1"_qs)->pinHash, step.expectedHash) << step.name;
    }
}

// Before one sign-in for t1, places three accounts around the admin. x2 is in another tenant on
// the admin's phone, x1 is in t1 on that phone, and e1, the admin's own id, is parked under t3 as
// a deleted manager with a permission list.
TEST_F(BeneficiarySyncTest, AnApplyRewritesTheAdminAndSwitchesOffOtherTenantsAccountsOfItsPhone)
{
    addEmployee(u"x2"_qs, u"t2"_qs, kAdminPhone, kOtherHash);          // another tenant: switched off
    addEmployee(u"x1"_qs, u"t1"_qs, kAdminPhone, kOtherHash);          // same tenant: untouched
    addEmployee(u"e1"_qs, u"t3"_qs, u"0500"_qs, kOtherHash, u"manager"_qs); // the admin's id under another tenant
    // Only these two fields are set, so the update changes just the permissions and isDeleted of
    // e1.
    LocalEmployeesCompanion earlier;
    earlier.permissionsJson = u"[\"pos.sale.create\"]"_qs;
    earlier.isDeleted = true;
    await(database.update(database.localEmployees().id.equals(u"e1"_qs), earlier));
    addTenantRow(u"t1"_qs);

    EXPECT_EQ(signIn(), SyncOutcome::synced);

    EXPECT_TRUE(employee(u"x2"_qs)->isDeleted);
    // The switch-off is stamped with the fake clock's time.
    EXPECT_EQ(employee(u"x2"_qs)->updatedAt, kNow);
    EXPECT_FALSE(employee(u"x1"_qs)->isDeleted);
    const auto admin = employee(u"e1"_qs);
    EXPECT_EQ(admin->beneficiaryId, u"t1"); // moved over
    EXPECT_FALSE(admin->isDeleted);         // and back to life
    EXPECT_EQ(admin->role, u"admin");
    EXPECT_EQ(admin->permissionsJson, u"[\"pos.sale.create\"]"); // kept
    EXPECT_EQ(tenantRow(u"t1"_qs)->createdAt, kNow.addDays(-9));  // kept when the server sends none
    EXPECT_EQ(tenantRow(u"t1"_qs)->companyName, u"شركة t1");
}

// A sign-in whose hash matches no server account still ends synced. The service fetches each
// distinct tenant that has a local account on the phone, t1 then t2, with no since token, and
// applies what comes back.
TEST_F(BeneficiarySyncTest, RefusedCredentialsRefetchTheTenantsOfThePhone)
{
    server.description()["tenants"].push_back(tenantJson(u"t2"_qs, u"a2"_qs, u"0922"_qs));
    addTenantRow(u"t1"_qs);
    addTenantRow(u"t2"_qs);
    addEmployee(u"e1"_qs, u"t1"_qs, kAdminPhone, kSecretHash, u"admin"_qs);
    addEmployee(u"c2"_qs, u"t2"_qs, kAdminPhone, kSecretHash); // a cashier of t2, whose admin has another phone
    addEmployee(u"c3"_qs, u"t2"_qs, kAdminPhone, kSecretHash); // the same tenant again: fetched once

    EXPECT_EQ(signIn(kOtherHash), SyncOutcome::synced);

    const auto fetches = server.requestsTo(CloudEndpoint::Fetch);
    // Three local accounts but two fetches: c2 and c3 share t2.
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[0].path, "/api/beneficiaries/t1");
    EXPECT_EQ(fetches[1].path, "/api/beneficiaries/t2");
    EXPECT_TRUE(fetches[0].query.isEmpty()); // never a since-token here
    // After the refetch, the admin row e1 has an empty hash while the cashier c2 keeps its own,
    // and the refused hash opens no local account.
    EXPECT_EQ(employee(u"e1"_qs)->pinHash, u"");
    EXPECT_EQ(employee(u"c2"_qs)->pinHash, kSecretHash);
    EXPECT_FALSE(localSignInWorks(kAdminPhone, kOtherHash));
    EXPECT_EQ(preferences->getString(u"remote_updated_at_t2"_qs), u"2026-04-01T10:00:00.000"_qs);
}

// Queued fetch replies are consumed in order. t1's reply succeeds and is applied, then t2's 503
// stops the loop, so the sign-in reports unreachable without undoing t1.
TEST_F(BeneficiarySyncTest, AFailedRefetchLeavesLaterTenantsAndKeepsEarlierOnes)
{
    server.description()["tenants"].push_back(tenantJson(u"t2"_qs, u"a2"_qs, u"0922"_qs));
    addEmployee(u"e1"_qs, u"t1"_qs, kAdminPhone, kSecretHash, u"admin"_qs);
    addEmployee(u"c2"_qs, u"t2"_qs, kAdminPhone, kSecretHash);
    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, loginReply(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone))));
    server.enqueue(CloudEndpoint::Fetch, CannedReply{503, "", {}, {}, false});

    EXPECT_EQ(signIn(kOtherHash), SyncOutcome::unreachable);
    EXPECT_TRUE(tenantRow(u"t1"_qs).has_value()); // applied before the failure
    EXPECT_EQ(employee(u"e1"_qs)->pinHash, u"");
    EXPECT_FALSE(tenantRow(u"t2"_qs).has_value());
}

// A 410 naming a tenant removes it locally while the sign-in still reports synced. Every employee
// of the tenant is marked deleted but its row is kept, the tenant row goes, and the token and the
// remote_updated_at entry are both removed.
TEST_F(BeneficiarySyncTest, ADeletedTenantLosesItsAccountsRowAndToken)
{
    addTenantRow(u"t9"_qs);
    addEmployee(u"a9"_qs, u"t9"_qs, kAdminPhone, kSecretHash, u"admin"_qs);
    addEmployee(u"b9"_qs, u"t9"_qs, u"0933"_qs, kSecretHash);
    await(secrets.write(u"sync_token_t9"_qs, u"tok"_qs));
    preferences->setString(u"remote_updated_at_t9"_qs, u"x"_qs);
    server.enqueue(CloudEndpoint::Login, CannedReply::json(410, {{"beneficiaryId", "t9"}}));

    EXPECT_EQ(signIn(), SyncOutcome::synced);
    EXPECT_TRUE(employee(u"a9"_qs)->isDeleted);
    EXPECT_TRUE(employee(u"b9"_qs)->isDeleted);
    EXPECT_FALSE(tenantRow(u"t9"_qs).has_value());
    EXPECT_FALSE(await(secrets.read(u"sync_token_t9"_qs)).has_value());
    EXPECT_FALSE(preferences->containsKey(u"remote_updated_at_t9"_qs));
    EXPECT_FALSE(localSignInWorks(kAdminPhone, kSecretHash));

    // Without an id nothing changes.
    addEmployee(u"a8"_qs, u"t8"_qs, u"0944"_qs, kSecretHash);
    // The same 410 with an empty object has no tenant id, so the account a8 stays active.
    server.enqueue(CloudEndpoint::Login, CannedReply::json(410, Json::object()));
    EXPECT_EQ(signIn(), SyncOutcome::synced);
    EXPECT_FALSE(employee(u"a8"_qs)->isDeleted);
}

// A record flagged deleted is applied as a deletion even inside a 200 login reply, and the
// top-level token in that reply is not stored.
TEST_F(BeneficiarySyncTest, ARecordThatArrivesDeletedStoresNoToken)
{
    Json reply = loginReply(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone));
    reply["beneficiary"]["deleted"] = true;
    reply["syncToken"] = "tok-late";
    addTenantRow(u"t1"_qs);
    server.enqueue(CloudEndpoint::Login, CannedReply::json(200, reply));

    EXPECT_EQ(signIn(), SyncOutcome::synced);
    EXPECT_FALSE(tenantRow(u"t1"_qs).has_value());
    EXPECT_FALSE(await(secrets.read(u"sync_token_t1"_qs)).has_value());
}

// A 429 maps to locked. lastError takes the body's error text when there is one, otherwise a fixed
// default text; retryAfterSeconds does not change the message.
TEST_F(BeneficiarySyncTest, LockedKeepsTheServersMessageOrTheDefault)
{
    server.enqueue(CloudEndpoint::Login, CannedReply::json(429, Json::object()));
    EXPECT_EQ(signIn(), SyncOutcome::locked);
    EXPECT_EQ(service.lastError(), u"تم حظر الدخول مؤقتاً لكثرة المحاولات الفاشلة"_qs);

    server.enqueue(CloudEndpoint::Login, CannedReply::json(429, {{"error", "انتظر"}, {"retryAfterSeconds", 60}}));
    EXPECT_EQ(signIn(), SyncOutcome::locked);
    EXPECT_EQ(service.lastError(), u"انتظر"_qs);
}

// Either the online callback returning false or server_enabled set to false gives offline, for
// sign-in and pull alike, without sending any request.
TEST_F(BeneficiarySyncTest, OfflineAndUnreachable)
{
    online = false;
    EXPECT_EQ(signIn(), SyncOutcome::offline);
    EXPECT_EQ(await(service.pull(u"t1"_qs)), SyncOutcome::offline);
    online = true;
    preferences->setBool(u"server_enabled"_qs, false);
    EXPECT_EQ(signIn(), SyncOutcome::offline);
    EXPECT_EQ(await(service.pull(u"t1"_qs)), SyncOutcome::offline);
    EXPECT_TRUE(server.requests().empty());

    preferences->setBool(u"server_enabled"_qs, true);
    server.enqueue(CloudEndpoint::Login, CannedReply{500, "", {}, {}, false});
    EXPECT_EQ(signIn(), SyncOutcome::unreachable);
    // A 200 whose body is a JSON array rather than an object is treated like the 500 before it:
    // unreachable, not a format error, and nothing applied.
    server.enqueue(CloudEndpoint::Login, CannedReply{200, "[]", {}, {}, false});
    EXPECT_EQ(signIn(), SyncOutcome::unreachable);
    EXPECT_FALSE(tenantRow(u"t1"_qs).has_value());
}

// By contrast, a well-formed reply whose record lacks companyName throws ApiFormatError out of the
// sign-in, and no tenant row is written.
TEST_F(BeneficiarySyncTest, AMalformedRecordReachesTheCaller)
{
    Json reply = loginReply(tenantJson(u"t1"_qs, u"e1"_qs, kAdminPhone));
    reply["beneficiary"].erase("companyName");
    server.enqueue(CloudEndpoint::Login, CannedReply::json(200, reply));
    EXPECT_THROW(signIn(), ApiFormatError);
    EXPECT_FALSE(tenantRow(u"t1"_qs).has_value());
}

// pull adds the since query only when there is both a stored updatedAt and a local tenant row.
TEST_F(BeneficiarySyncTest, PullSendsTheSinceTokenOnlyWhileTheTenantIsHere)
{
    preferences->setString(u"remote_updated_at_t1"_qs, u"2026-04-01T10:00:00.000"_qs);
    // No local row: the whole record is fetched, whatever token is stored.
    EXPECT_EQ(await(service.pull(u"t1"_qs)), SyncOutcome::synced);
    EXPECT_TRUE(server.requests().back().query.isEmpty());
    ASSERT_TRUE(tenantRow(u"t1"_qs).has_value());

    // Now it is here: the token goes along and the server says unchanged.
    clock->advance(std::chrono::hours(1));
    EXPECT_EQ(await(service.pull(u"t1"_qs)), SyncOutcome::synced);
    // The stored text goes out percent-encoded, each colon as %3A.
    EXPECT_EQ(server.requests().back().query, "since=2026-04-01T10%3A00%3A00.000");
    EXPECT_EQ(tenantRow(u"t1"_qs)->updatedAt, kNow); // not rewritten
}

// A 404 leaves local data alone. A 410 deletes the tenant row and marks its employees deleted. A
// reply slower than the time-out yields unreachable.
TEST_F(BeneficiarySyncTest, PullAppliesDeletedAndIgnoresNotFound)
{
    addTenantRow(u"t5"_qs);
    addEmployee(u"a5"_qs, u"t5"_qs, u"0955"_qs, kSecretHash);
    EXPECT_EQ(await(service.pull(u"t5"_qs)), SyncOutcome::synced); // the fake does not know t5: 404
    EXPECT_TRUE(tenantRow(u"t5"_qs).has_value());
    EXPECT_FALSE(employee(u"a5"_qs)->isDeleted);

    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(410, Json::object()));
    EXPECT_EQ(await(service.pull(u"t5"_qs)), SyncOutcome::synced);
    EXPECT_FALSE(tenantRow(u"t5"_qs).has_value());
    EXPECT_TRUE(employee(u"a5"_qs)->isDeleted);

    // The 1500 ms delay exceeds the 200 ms of kShortTimeouts, so the second service, on the same
    // database and server, times out.
    server.enqueue(CloudEndpoint::Fetch, CannedReply{200, "{}", {}, std::chrono::milliseconds(1500), false});
    auto impatient = std::make_shared<BeneficiarySyncService>(sharedDatabase, preferences, sharedSecrets, network,
                                                              [] { return true; }, clock, host, kShortTimeouts);
    EXPECT_EQ(await(impatient->pull(u"t1"_qs)), SyncOutcome::unreachable);
}

// installIdOf stores a random (version 4) UUID under install_id on its first call and returns that
// same value on later calls.
TEST(InstallId, IsCreatedOnceAndKept)
{
    auto preferences = PreferencesStore::inMemory();
    const QString first = installIdOf(*preferences);
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
    EXPECT_EQ(installIdOf(*preferences), first);
    EXPECT_EQ(preferences->getString(u"install_id"_qs), first);
}

// deviceName returns the host name, or "windows" when the name is empty or only whitespace; these
// services take the constructor's default time-outs.
TEST(DeviceName, FallsBackWhenTheHostHasNoName)
{
    QTemporaryDir dir;
    auto database = std::make_shared<AppDatabase>(dir.filePath(u"d.db"_qs));
    auto secrets = std::make_shared<InMemorySecretStore>();
    auto network = std::make_shared<QNetworkAccessManager>();
    auto clock = std::make_shared<FakeClock>(kNow);
    const struct {
        QString host;
        QString expected;
    } cases[] = {{u"till-2"_qs, u"till-2"_qs}, {u""_qs, u"windows"_qs}, {u"  "_qs, u"windows"_qs}};
    for (const auto& c : cases) {
        auto host = std::make_shared<FixedHostInfo>(c.host);
        BeneficiarySyncService service(database, PreferencesStore::inMemory(), secrets, network, [] { return true; },
                                       clock, host);
        EXPECT_EQ(service.deviceName(), c.expected) << c.host.toStdString();
    }
}
