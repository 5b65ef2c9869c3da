/*
 * Tests that saving a recipe edits its current version in place until a sale is consumed with it
 * and then starts a new dated version, that the version in force is found by a half-open time
 * window, that impossible yields, quantities and waste are refused before anything is written, and
 * that portions are costed from today's unit costs. Each test builds its materials and sales
 * through the shared stock fixture and moves the fixture's clock to place saves, sales and lookups
 * in time.
 */
#include "services/stock/stock_fixture.h"

#include "services/stock/stock_recipes.h"

#include <cmath>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using RecipeTest = StockFixture;

// The start date a chain's first version is expected to carry, so sales dated before the first
// save still find it.
const QDateTime kRecipeChainStart(QDate(2000, 1, 1), QTime(0, 0));

// Builds recipe lines in grams with no waste from name and quantity pairs.
std::vector<RsRecipeLineInput> recipeTestLines(std::initializer_list<std::pair<const char*, double>> lines)
{
    std::vector<RsRecipeLineInput> out;
    for (const auto& [material, quantity] : lines)
        out.push_back({QString::fromLatin1(material), quantity, u"g"_qs, 0.0});
    return out;
}

} // namespace

// A version is edited in place until a sale is consumed with it; then the
// next save starts a new version from now, and the old one keeps its lines.
TEST_F(RecipeTest, VersionsChangeInPlaceUntilASaleUsesThem)
{
    const auto restaurant = service();
    const QString first = await(restaurant->saveRecipe(recipeTestLines({{"m1", 100}}), u"شاي"_qs, u"tea"_qs, u"u1"_qs, 2));
    settle(restaurant);
    // No sale has been settled since the first save, so this save rewrites that version: its name,
    // its yield of 1 and its two lines.
    const QString edited = await(restaurant->saveRecipe(recipeTestLines({{"m1", 120}, {"m2", 5}}), u"شاي بالحليب"_qs,
                                                        u"tea"_qs, u"u1"_qs, 1));
    EXPECT_EQ(edited, first) << "no sale used it: the same version";
    auto versions = rows(db.localRsRecipes());
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].versionNumber, 1);
    EXPECT_EQ(versions[0].name, u"شاي بالحليب"_qs);
    EXPECT_EQ(versions[0].yieldQuantity, 1.0);
    EXPECT_EQ(versions[0].effectiveFrom, kRecipeChainStart) << "sales before the first recipe use it too";
    EXPECT_EQ(await(restaurant->recipeItems(first)).size(), 2u) << "the old lines are gone";

    // A sale a minute before now is consumed with version 1. The clock then moves an hour on, so
    // the next save closes version 1 at that hour and opens version 2 there.
    sale(u"s1"_qs, stockMoment().addSecs(-60), {{u"i1"_qs, u"tea"_qs}});
    settle(restaurant);
    clock->set(stockMoment().addSecs(3600));
    const QString second = await(restaurant->saveRecipe(recipeTestLines({{"m1", 90}}), u"شاي"_qs, u"tea"_qs, u"u1"_qs, 1));
    EXPECT_NE(second, first);
    versions = rows(db.localRsRecipes());
    ASSERT_EQ(versions.size(), 2u);
    // The row order is not relied on; the versions are told apart by id.
    const LocalRsRecipe& v1 = versions[0].id == first ? versions[0] : versions[1];
    const LocalRsRecipe& v2 = versions[0].id == first ? versions[1] : versions[0];
    EXPECT_FALSE(v1.isActive);
    EXPECT_EQ(v1.effectiveTo, clock->now());
    EXPECT_TRUE(v2.isActive);
    EXPECT_EQ(v2.versionNumber, 2);
    EXPECT_EQ(v2.effectiveFrom, clock->now());
    EXPECT_EQ(v2.effectiveTo, std::nullopt);
    EXPECT_EQ(await(restaurant->recipeItems(first)).size(), 2u) << "a consumed version keeps its lines";
    EXPECT_EQ(await(restaurant->recipeFor(u"tea"_qs))->id, second);
    EXPECT_EQ(await(restaurant->recipeFor(u"coffee"_qs)), std::nullopt);

    // Each audit entry reads as its action and new value, or a dash: the in-place change records
    // no value.
    QStringList trail;
    for (const LocalRsAuditData& entry : rows(db.localRsAudit()))
        trail << entry.action + u' ' + entry.newValue.value_or(u"-"_qs);
    EXPECT_EQ(trail, (QStringList{u"Recipe created v1"_qs, u"Recipe changed -"_qs, u"Recipe version created v2"_qs}));
}

// A version is valid from its start up to, not including, its end.
TEST_F(RecipeTest, RecipeForReadsTheHalfOpenWindow)
{
    const auto restaurant = service();
    const QString v1 = await(restaurant->saveRecipe(recipeTestLines({{"m1", 1}}), u"a"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs}});
    settle(restaurant);
    const QDateTime switched = stockMoment().addSecs(60);
    clock->set(switched);
    const QString v2 = await(restaurant->saveRecipe(recipeTestLines({{"m1", 2}}), u"a"_qs, u"tea"_qs, {}, 1));
    // One second before the switch falls in version 1; the switch itself already belongs to
    // version 2.
    for (const auto& [at, expected] : {std::pair{switched.addSecs(-1), v1}, {switched, v2}, {switched.addDays(1), v2}}) {
        clock->set(at);
        EXPECT_EQ(await(restaurant->recipeFor(u"tea"_qs))->id, expected) << at.toString().toStdString();
    }
}

// Refusals come before anything is written.
TEST_F(RecipeTest, RefusesImpossibleRecipes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each case spoils one value; the rest stay valid, as yield 1, quantity 1 and waste 0.
    const struct {
        const char* name;
        double yield;
        double quantity;
        double waste;
        QString text;
    } cases[] = {
        {"zero yield", 0, 1, 0, kRsYieldNotPositiveText},
        {"negative yield", -2, 1, 0, kRsYieldNotPositiveText},
        {"yield not a number", nan, 1, 0, kRsInvalidNumberText},
        {"yield beyond any", 1e300, 1, 0, kRsInvalidNumberText},
        {"a speck of a yield", 1e-300, 1, 0, kRsInvalidNumberText},
        {"zero quantity", 1, 0, 0, kRsRecipeQuantityNotPositiveText},
        {"negative quantity", 1, -5, 0, kRsRecipeQuantityNotPositiveText},
        {"infinite quantity", 1, inf, 0, kRsInvalidNumberText},
        {"negative waste", 1, 1, -1, kRsWasteNegativeText},
        {"waste not a number", 1, 1, nan, kRsInvalidNumberText},
        {"waste beyond any", 1, 1, 1e300, kRsInvalidNumberText},
        {"quantity beyond any", 1, 1e300, 0, kRsInvalidNumberText},
    };
    const auto restaurant = service();
    for (const auto& c : cases) {
        const std::vector<RsRecipeLineInput> lines{{u"m1"_qs, c.quantity, u"g"_qs, c.waste}};
        try {
            await(restaurant->saveRecipe(lines, u"a"_qs, u"tea"_qs, {}, c.yield));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), c.text) << c.name;
        }
        // The cost worked out while typing refuses the same; only a yield
        // of 0 or less is costed there, as 1.
        if (c.yield <= 0)
            continue;
        try {
            await(restaurant->computeRecipeCost(lines, c.yield));
            ADD_FAILURE() << c.name << ": costed";
        } catch (const RsArgumentError& e) {
            EXPECT_EQ(e.message(), c.text) << c.name;
        }
    }
    // Even after every refusal, no recipe row or audit entry exists.
    EXPECT_TRUE(rows(db.localRsRecipes()).empty());
    EXPECT_TRUE(rows(db.localRsAudit()).empty());
}

// The cost of a portion at today's unit costs, with what cannot be priced.
TEST_F(RecipeTest, CostsAPortionAndNamesWhatHasNoCost)
{
    // Flour has an average cost; sugar has only a package price; salt has neither, so it cannot be
    // priced.
    material(u"flour"_qs, 0.002, std::nullopt, 1000, kStockTenant, u"دقيق"_qs);
    material(u"sugar"_qs, std::nullopt, 3.0, 1000, kStockTenant, u"سكر"_qs); // 0.003 a gram from the package
    material(u"salt"_qs, std::nullopt, std::nullopt, 1000, kStockTenant, u"ملح"_qs);
    const auto restaurant = service();
    const std::vector<RsRecipeLineInput> lines{{u"flour"_qs, 500, u"g"_qs, 10},
                                               {u"salt"_qs, 5, u"g"_qs, 0},
                                               {u"sugar"_qs, 200, u"kg"_qs, 0},
                                               {u"ghost"_qs, 1, u"g"_qs, 0}};
    const RsRecipeCost cost = await(restaurant->computeRecipeCost(lines, 2));
    ASSERT_EQ(cost.lines.size(), 4u);
    // Waste is a percentage over the quantity. For flour, 500 × 1.1 = 550 g over a yield of 2
    // gives 275 g, which at 0.002 costs 0.55.
    EXPECT_NEAR(*cost.lines[0].cost, 500 * 1.1 / 2 * 0.002, 1e-12);
    EXPECT_EQ(cost.lines[1], (RsCostLine{u"salt"_qs, std::nullopt}));
    EXPECT_NEAR(*cost.lines[2].cost, 200.0 / 2 * 0.003, 1e-12);
    EXPECT_EQ(cost.lines[3].cost, std::nullopt);
    // Only priced lines add to the total: 0.55 for flour plus 0.3 for sugar.
    EXPECT_NEAR(cost.total, 0.55 + 0.3, 1e-12);
    // The missing list holds display names in line order: the salt's name, then a placeholder for
    // the unknown material.
    EXPECT_EQ(cost.missing, (QStringList{u"ملح"_qs, u"؟"_qs}));

    // Costing the flour line alone with a yield of 0 uses a yield of 1: 550 × 0.002 = 1.1.
    EXPECT_NEAR(await(restaurant->computeRecipeCost({lines[0]}, 0)).total, 500 * 1.1 * 0.002, 1e-12)
        << "a yield of 0 counts as 1";
    // When no line can be priced, the total is 0 and both lines are named as missing.
    const RsRecipeCost nothing = await(restaurant->computeRecipeCost({lines[1], lines[3]}, 1));
    EXPECT_EQ(nothing.total, 0.0);
    EXPECT_EQ(nothing.missing.size(), 2);

    // A material asked for twice gets one entry. A material without a cost is still listed, with
    // no value.
    const RsUnitCosts costs = await(restaurant->unitCostsFor({u"flour"_qs, u"salt"_qs, u"flour"_qs}));
    EXPECT_EQ(costs, (RsUnitCosts{{u"flour"_qs, 0.002}, {u"salt"_qs, std::nullopt}}));
}
