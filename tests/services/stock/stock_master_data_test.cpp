/*
 * Checks the master data kept by RestaurantService: the default warehouse made once per tenant,
 * lists scoped to the tenant and sorted by name, supplier and material saves, edits and
 * switch-offs, the audit entries a material's creation and package price change write, the
 * base-unit lock, the range checks on a material's numbers, the two settings kept in preferences,
 * and the text auditNumber writes. Rows go in through the service or straight through the
 * database, and are read back from the tables or from live lists once they have delivered.
 */
#include "services/stock/stock_fixture.h"

#include "services/stock/stock_audit.h"

#include <cmath>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using MasterDataTest = StockFixture;

// Keeps the list's order, so a comparison also checks the order the rows came back in.
template <typename Row>
std::vector<QString> idsOf(const std::vector<Row>& list)
{
    std::vector<QString> ids;
    for (const Row& row : list)
        ids.push_back(row.id);
    return ids;
}

// The rows a live list holds once it has delivered.
template <typename Row>
std::vector<Row> delivered(const RsLiveRows<Row>& list)
{
    // Waits for the live list's first delivery; if it never comes, the expectation fails and an
    // empty vector is returned so the test goes on.
    EXPECT_TRUE(waitUntil([&] { return list->value().has_value(); }));
    return list->value().value_or(std::vector<Row>{});
}

// A material input with every field set; the name carries spaces on both sides so that trimming
// can be checked.
RsMaterialInput flour()
{
    RsMaterialInput m;
    m.name = u"  دقيق "_qs;
    m.sku = u"F-1"_qs;
    m.category = u"جاف"_qs;
    m.packageQuantity = 25000.0;
    m.packagePrice = 50.0;
    m.minimumStock = 1000.0;
    m.reorderLevel = 2000.0;
    m.supplierId = u"sup-1"_qs;
    return m;
}

} // namespace

// The first calls for a tenant without warehouses, made at the same time on
// two connections to the file, make exactly one default warehouse; later
// calls find it.
TEST_F(MasterDataTest, DefaultWarehouseIsMadeOnceUnderConcurrentCalls)
{
    // A second connection to the same file, with its own service for the same tenant.
    auto second = std::make_shared<AppDatabase>(dir.filePath(u"stock.db"_qs));
    auto otherConnection = std::make_shared<RestaurantService>(second, prefs, kStockTenant);
    const auto restaurant = service();
    // All six calls, alternating between the two connections, are collected before any is awaited,
    // so both connections may look for a warehouse before either has made one; only one row may
    // result, and every answer must be its id.
    std::vector<QCoro::Task<QString>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(restaurant->defaultWarehouseId());
        calls.push_back(otherConnection->defaultWarehouseId());
    }
    std::vector<QString> answers;
    for (auto& call : calls)
        answers.push_back(await(std::move(call)));
    const auto warehouses = rows(db.localRsWarehouses());
    ASSERT_EQ(warehouses.size(), 1u);
    EXPECT_EQ(warehouses[0].name, u"المخزن الرئيسي"_qs);
    EXPECT_TRUE(warehouses[0].isDefault);
    EXPECT_EQ(warehouses[0].beneficiaryId, kStockTenant);
    for (const QString& answer : answers)
        EXPECT_EQ(answer, warehouses[0].id);
    EXPECT_EQ(await(service()->defaultWarehouseId()), warehouses[0].id);
    second->close();
}

// A tenant whose warehouses were all added by hand gets the first of them;
// another tenant's default is never taken.
TEST_F(MasterDataTest, DefaultWarehouseIsTheFirstOfTheTenantsOwn)
{
    // The other tenant gets its default warehouse first, so a default already exists that this
    // tenant must not take.
    await(service(kStockOtherTenant)->defaultWarehouseId());
    const auto restaurant = service();
    await(restaurant->addWarehouse(u" المطبخ "_qs));
    // Five seconds apart, the kitchen is the earlier of this tenant's two warehouses and so
    // becomes the default, though by name it sorts last.
    clock->advance(std::chrono::seconds(5));
    await(restaurant->addWarehouse(u"الفرع 1"_qs));
    const QString kitchen = delivered(restaurant->watchWarehouses()).back().id; // by name: الفرع before المطبخ
    EXPECT_EQ(await(restaurant->defaultWarehouseId()), kitchen);
    // Three rows: the other tenant's default and this tenant's two.
    EXPECT_EQ(rows(db.localRsWarehouses()).size(), 3u) << "nothing new was made";
    EXPECT_EQ(delivered(restaurant->watchWarehouses()).back().name, u"المطبخ"_qs) << "names are trimmed";
}

// Every list of master data holds the tenant's own rows, active ones only,
// by name; without a tenant, every tenant's rows. Rows are stamped with the
// tenant, or "" without one.
TEST_F(MasterDataTest, ListsAreScopedToTheTenant)
{
    // The tenant, the display name and, for off, a last false that leaves the row switched off; by
    // name أ sorts before ب, so a comes before b.
    material(u"b"_qs, {}, {}, 1000, kStockTenant, u"ب"_qs);
    material(u"a"_qs, {}, {}, 1000, kStockTenant, u"أ"_qs);
    material(u"off"_qs, {}, {}, 1000, kStockTenant, u"ت"_qs, false);
    material(u"x"_qs, {}, {}, 1000, kStockOtherTenant, u"ث"_qs);
    await(service()->saveSupplier({{}, u"مورد 1"_qs}));
    await(service(kStockOtherTenant)->saveSupplier({{}, u"مورد 2"_qs}));
    await(service()->addWarehouse(u"مخزن 1"_qs));
    await(service(kStockOtherTenant)->addWarehouse(u"مخزن 2"_qs));
    await(service(std::nullopt)->addWarehouse(u"مخزن 3"_qs));

    const auto mine = service();
    EXPECT_EQ(idsOf(await(mine->materials())), (std::vector<QString>{u"a"_qs, u"b"_qs}));
    // Passing false takes in switched-off rows too.
    EXPECT_EQ(idsOf(await(mine->materials(false))), (std::vector<QString>{u"a"_qs, u"b"_qs, u"off"_qs}));
    EXPECT_EQ(idsOf(delivered(mine->watchMaterials())), (std::vector<QString>{u"a"_qs, u"b"_qs}));
    const auto suppliers = delivered(mine->watchSuppliers());
    ASSERT_EQ(suppliers.size(), 1u);
    EXPECT_EQ(suppliers[0].name, u"مورد 1"_qs);
    const auto warehouses = delivered(mine->watchWarehouses());
    ASSERT_EQ(warehouses.size(), 1u);
    EXPECT_EQ(warehouses[0].name, u"مخزن 1"_qs);

    const auto anyone = service(std::nullopt);
    // Without a tenant the list holds a, b and x; the switched-off row is still left out.
    EXPECT_EQ(await(anyone->materials()).size(), 3u);
    EXPECT_EQ(delivered(anyone->watchSuppliers()).size(), 2u);
    const auto all = delivered(anyone->watchWarehouses());
    // The three warehouses sort by name, which puts the one made without a tenant last.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].beneficiaryId, QString()) << "made without a tenant";
    EXPECT_EQ(all[2].name, u"مخزن 3"_qs);
}

// A live list follows saves and switch-offs; a switched-off row stays
// readable by id.
TEST_F(MasterDataTest, SuppliersSaveEditAndSwitchOff)
{
    const auto restaurant = service();
    const auto list = restaurant->watchSuppliers();
    await(restaurant->saveSupplier({{}, u" سوق الخضار "_qs, u""_qs, u"a@b.c"_qs, u""_qs, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return list->value() && list->value()->size() == 1; }));
    const LocalRsSupplier made = list->value()->front();
    EXPECT_EQ(made.name, u"سوق الخضار"_qs);
    EXPECT_EQ(made.phone, u""_qs) << "an empty text stays empty";
    EXPECT_EQ(made.notes, std::nullopt);
    EXPECT_TRUE(made.active);

    clock->advance(std::chrono::minutes(1));
    await(restaurant->saveSupplier({made.id, u"سوق"_qs, u"0912"_qs, std::nullopt, u"الخرطوم"_qs, u"ملاحظة"_qs}));
    ASSERT_TRUE(waitUntil([&] { return list->value()->front().name == u"سوق"; }));
    const LocalRsSupplier edited = list->value()->front();
    EXPECT_EQ(edited.phone, u"0912"_qs);
    EXPECT_EQ(edited.email, std::nullopt);
    EXPECT_EQ(edited.createdAt, made.createdAt);
    EXPECT_EQ(edited.updatedAt, clock->now());

    // Switching off clears only active: the live list of active rows empties while the row stays
    // in the table.
    await(restaurant->deactivateSupplier(made.id));
    ASSERT_TRUE(waitUntil([&] { return list->value()->empty(); }));
    const auto stored = rows(db.localRsSuppliers());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].active);
    EXPECT_EQ(stored[0].name, u"سوق"_qs) << "nothing else changes";
}

// A new material and its audit entry; an edit keeps what only purchases and
// the switch-off change.
TEST_F(MasterDataTest, MaterialSaveAndEdit)
{
    const auto restaurant = service();
    // A new material gets the tenant, a trimmed name and no average cost, plus one audit entry
    // holding the name as it was passed.
    const QString id = await(restaurant->saveMaterial(flour(), u"emp"_qs));
    auto stored = rows(db.localRsMaterials());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, id);
    EXPECT_EQ(stored[0].name, u"دقيق"_qs);
    EXPECT_EQ(stored[0].beneficiaryId, kStockTenant);
    EXPECT_EQ(stored[0].packageQuantity, 25000.0);
    EXPECT_EQ(stored[0].supplierId, u"sup-1"_qs);
    EXPECT_EQ(stored[0].averageCost, std::nullopt);
    EXPECT_TRUE(stored[0].active);
    const auto audit = rows(db.localRsAudit());
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].action, u"Material created"_qs);
    EXPECT_EQ(audit[0].entityType, u"material"_qs);
    EXPECT_EQ(audit[0].entityId, id);
    EXPECT_EQ(audit[0].newValue, u"  دقيق "_qs) << "the name as passed";
    EXPECT_EQ(audit[0].userId, u"emp"_qs);
    EXPECT_EQ(audit[0].beneficiaryId, kStockTenant);

    // Set straight on the row, as a purchase would; the edit below must leave it standing.
    LocalRsMaterialsCompanion bought;
    bought.averageCost = std::optional(0.0021);
    await(db.update(db.localRsMaterials().id.equals(id), bought));
    clock->advance(std::chrono::minutes(1));
    RsMaterialInput edit = flour();
    edit.id = id;
    edit.name = u"دقيق فاخر"_qs;
    edit.baseUnit = u"ml"_qs; // allowed: nothing is kept in grams yet
    edit.sku = std::nullopt;
    // Edited through a service with no tenant and no user: the row keeps its tenant, and because
    // the package price is unchanged no entry is added.
    EXPECT_EQ(await(service(std::nullopt)->saveMaterial(edit, std::nullopt)), id);
    stored = rows(db.localRsMaterials());
    EXPECT_EQ(stored[0].name, u"دقيق فاخر"_qs);
    EXPECT_EQ(stored[0].baseUnit, u"ml"_qs);
    EXPECT_EQ(stored[0].sku, std::nullopt);
    EXPECT_EQ(stored[0].averageCost, 0.0021);
    EXPECT_EQ(stored[0].beneficiaryId, kStockTenant) << "an edit keeps the tenant";
    EXPECT_EQ(stored[0].updatedAt, clock->now());
    EXPECT_EQ(rows(db.localRsAudit()).size(), 1u) << "the package price did not change";

    // An id not in the table is handed back as it is, but nothing is inserted or audited.
    edit.id = u"missing"_qs;
    EXPECT_EQ(await(restaurant->saveMaterial(edit, std::nullopt)), u"missing"_qs);
    EXPECT_EQ(rows(db.localRsMaterials()).size(), 1u);
    EXPECT_EQ(rows(db.localRsAudit()).size(), 1u) << "an unknown id changes nothing and audits nothing";

    // Once switched off, the material leaves the active list but still shows when all rows are
    // asked for.
    await(restaurant->deactivateMaterial(id));
    EXPECT_TRUE(await(restaurant->materials()).empty());
    EXPECT_EQ(await(restaurant->materials(false)).size(), 1u);
}

// A changed package price is audited with both prices as numbers; an absent
// price reads "null".
TEST_F(MasterDataTest, PackagePriceChangesAreAudited)
{
    // Each case saves a new material at the first price, then saves it again at the second. An
    // entry is expected only when the prices differ, holding each as auditNumber writes it or
    // null. 0.30000000000000004 keeps every digit, so its text reads back to the same double.
    const struct {
        std::optional<double> before;
        std::optional<double> after;
        std::optional<QString> oldText; // none: no entry
        std::optional<QString> newText;
    } cases[] = {
        {5.0, 5.0, {}, {}},
        {{}, {}, {}, {}},
        {5.0, 7.0, u"5.0"_qs, u"7.0"_qs},
        {5.0, {}, u"5.0"_qs, u"null"_qs},
        {{}, 2.5, u"null"_qs, u"2.5"_qs},
        {0.1, 0.30000000000000004, u"0.1"_qs, u"0.30000000000000004"_qs},
    };
    const auto restaurant = service();
    for (const auto& c : cases) {
        RsMaterialInput m = flour();
        m.packagePrice = c.before;
        m.id = await(restaurant->saveMaterial(m, std::nullopt));
        // Entries before the second save, so that only that save's entry is counted.
        const size_t entries = rows(db.localRsAudit()).size();
        m.packagePrice = c.after;
        await(restaurant->saveMaterial(m, u"emp"_qs));
        const auto audit = rows(db.localRsAudit());
        if (!c.oldText) {
            EXPECT_EQ(audit.size(), entries) << c.before.value_or(-1) << " to " << c.after.value_or(-1);
            continue;
        }
        ASSERT_EQ(audit.size(), entries + 1);
        // Found by action and material id, since the creation entries and the earlier cases'
        // entries share the table.
        const auto changed = std::find_if(audit.begin(), audit.end(), [&](const LocalRsAuditData& a) {
            return a.action == u"Material cost changed" && a.entityId == m.id;
        });
        ASSERT_NE(changed, audit.end());
        EXPECT_EQ(changed->oldValue, c.oldText);
        EXPECT_EQ(changed->newValue, c.newText);
        EXPECT_EQ(changed->userId, u"emp"_qs);
    }
}

// The material and its audit entry are one write: when the entry cannot be
// written, the material is not kept either.
TEST_F(MasterDataTest, MaterialIsNotKeptWithoutItsAuditEntry)
{
    // The service's next ids are id-1 (the material) and id-2 (its entry).
    auto taken = LocalRsAuditCompanion::insert(u"id-2"_qs, u"x"_qs, u"x"_qs, stockMoment());
    await(db.insert(taken));
    // id-2 is already taken, so writing the entry fails, and the material written before it in the
    // same write is not kept either.
    EXPECT_ANY_THROW(await(service()->saveMaterial(flour(), std::nullopt)));
    EXPECT_TRUE(rows(db.localRsMaterials()).empty());
}

// A material's base unit is fixed once quantities are kept in it: a
// movement or a recipe line. Other fields still save.
TEST_F(MasterDataTest, BaseUnitIsLockedByMovementsAndRecipeLines)
{
    const auto restaurant = service();
    const struct {
        const char* name;
        std::function<void(const QString&)> history;
    } cases[] = {
        {"a movement", [&](const QString& id) { move({RsMovementType::purchase, 1, 1.0, u"w1"_qs, stockMoment(), {}, {}, kStockTenant, id}); }},
        {"a recipe line", [&](const QString& id) { await(db.insert(LocalRsRecipeItemsCompanion::insert(id + u"-line"_qs, u"r1"_qs, id, 5.0, u"g"_qs))); }},
    };
    // For each kind of history, a fresh material is saved, given the history, then saved with
    // another base unit, which must be refused with the fixed message; a save that keeps the unit
    // and changes only the name must still go through.
    for (const auto& c : cases) {
        RsMaterialInput m = flour();
        m.id = await(restaurant->saveMaterial(m, std::nullopt));
        c.history(*m.id);
        m.baseUnit = u"piece"_qs;
        try {
            await(restaurant->saveMaterial(m, std::nullopt));
            ADD_FAILURE() << c.name << ": the change was taken";
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), u"لا يمكن تغيير الوحدة الأساسية لمادة لها حركات مخزون أو وصفات"_qs);
        }
        m.baseUnit = u"g"_qs;
        m.name = u"دقيق أبيض"_qs;
        await(restaurant->saveMaterial(m, std::nullopt));
        const auto stored = await(restaurant->materials());
        const auto row = std::find_if(stored.begin(), stored.end(), [&](const LocalRsMaterial& r) { return r.id == *m.id; });
        ASSERT_NE(row, stored.end());
        EXPECT_EQ(row->baseUnit, u"g"_qs) << c.name;
        EXPECT_EQ(row->name, u"دقيق أبيض"_qs) << c.name;
    }
}

// A number that is not finite is refused before anything is written.
TEST_F(MasterDataTest, MaterialNumbersMustBeInRange)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Besides the non-finite values, negative stock levels and very large finite numbers such as
    // 1e308 and 1e300 are refused, all with the same message.
    const std::function<void(RsMaterialInput&)> spoil[] = {
        [&](RsMaterialInput& m) { m.packageQuantity = nan; },
        [&](RsMaterialInput& m) { m.packagePrice = inf; },
        [&](RsMaterialInput& m) { m.minimumStock = -inf; },
        [&](RsMaterialInput& m) { m.reorderLevel = nan; },
        [&](RsMaterialInput& m) { m.minimumStock = -1.0; },
        [&](RsMaterialInput& m) { m.reorderLevel = -0.5; },
        [&](RsMaterialInput& m) { m.packagePrice = 1e308; },
        [&](RsMaterialInput& m) { m.reorderLevel = 1e300; },
    };
    for (const auto& change : spoil) {
        RsMaterialInput m = flour();
        change(m);
        try {
            await(service()->saveMaterial(m, std::nullopt));
            ADD_FAILURE() << "saved with " << m.minimumStock << " " << m.reorderLevel;
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), u"رقم غير صالح"_qs);
        }
    }
    // No refused save leaves a material or an audit entry.
    EXPECT_TRUE(rows(db.localRsMaterials()).empty());
    EXPECT_TRUE(rows(db.localRsAudit()).empty());
}

// The two settings live in the preferences; without a store they read their
// defaults and writes do nothing.
TEST_F(MasterDataTest, CostingMethodAndStockPolicySettings)
{
    const auto restaurant = service();
    // With nothing stored, the costing method reads WEIGHTED_AVERAGE.
    EXPECT_EQ(restaurant->costingMethod(), u"WEIGHTED_AVERAGE"_qs);
    await(restaurant->setCostingMethod(u"FIFO"_qs));
    EXPECT_EQ(prefs->getString(u"rs_costing_method"_qs), u"FIFO"_qs);
    EXPECT_EQ(restaurant->costingMethod(), u"FIFO"_qs);
    await(restaurant->setStockPolicy(u"BLOCK"_qs));
    EXPECT_EQ(prefs->getString(u"rs_stock_policy"_qs), u"BLOCK"_qs);
    EXPECT_EQ(restaurant->stockPolicy(), u"BLOCK"_qs);
    // An int stored under the key counts as no value, so the default is read.
    prefs->setInt(u"rs_costing_method"_qs, 1);
    EXPECT_EQ(restaurant->costingMethod(), u"WEIGHTED_AVERAGE"_qs) << "another type counts as none";

    // Built with no preferences store: the setters still complete, and reads give WEIGHTED_AVERAGE
    // and WARN.
    const auto storeless = std::make_shared<RestaurantService>(database, nullptr, kStockTenant);
    await(storeless->setCostingMethod(u"FIFO"_qs));
    await(storeless->setStockPolicy(u"ALLOW"_qs));
    EXPECT_EQ(storeless->costingMethod(), u"WEIGHTED_AVERAGE"_qs);
    EXPECT_EQ(storeless->stockPolicy(), u"WARN"_qs);
}

// auditNumber writes whole numbers with a trailing .0, large ones in exponent form such as 1e+21,
// and none as null; these are the texts the package price audit entries carry.
TEST(StockAudit, NumbersReadBackWithAFractionalPart)
{
    EXPECT_EQ(stock::auditNumber(2.0), u"2.0"_qs);
    EXPECT_EQ(stock::auditNumber(2.5), u"2.5"_qs);
    EXPECT_EQ(stock::auditNumber(-0.125), u"-0.125"_qs);
    EXPECT_EQ(stock::auditNumber(1e21), u"1e+21"_qs);
    EXPECT_EQ(stock::auditNumber(std::nullopt), u"null"_qs);
}
