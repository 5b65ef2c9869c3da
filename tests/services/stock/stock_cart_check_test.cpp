#include "services/stock/stock_fixture.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using CartCheckTest = StockFixture;

} // namespace

// What a cart needs against what the default warehouse holds, per material
// in the order first needed, after the sales made so far are booked.
TEST_F(CartCheckTest, ListsEachShortMaterialOnceWithWhatIsOnHand)
{
    material(u"sugar"_qs, 0.01, std::nullopt, 1000, kStockTenant, u"سكر"_qs);
    material(u"milk"_qs, 0.01, std::nullopt, 1000, kStockTenant, u"حليب"_qs);
    material(u"tea-leaves"_qs, 0.01, std::nullopt, 1000, kStockTenant, u"شاي"_qs);
    auto cups = LocalRsMaterialsCompanion::insert(u"cup"_qs, u"كوب"_qs, stockMoment(), stockMoment());
    cups.beneficiaryId = kStockTenant;
    cups.baseUnit = u"piece"_qs;
    await(db.insert(cups));
    const auto restaurant = service();
    const QString warehouse = await(restaurant->defaultWarehouseId());
    move({RsMovementType::purchase, 700, 0.01, warehouse, stockMoment(), {}, {}, kStockTenant, u"sugar"_qs});
    move({RsMovementType::purchase, 5000, 0.01, warehouse, stockMoment(), {}, {}, kStockTenant, u"milk"_qs});
    move({RsMovementType::purchase, 9000, 0.01, u"elsewhere"_qs, stockMoment(), {}, {}, kStockTenant, u"tea-leaves"_qs});
    move({RsMovementType::purchase, 3, 0.5, warehouse, stockMoment(), {}, {}, kStockTenant, u"cup"_qs});
    // Tea: 300 g of sugar with no waste and 10 g of leaves for a yield of 2;
    // milk tea: 200 g of sugar with 50 % waste, 100 ml of milk and a cup.
    await(restaurant->saveRecipe({{u"sugar"_qs, 300, u"g"_qs, 0}, {u"tea-leaves"_qs, 10, u"g"_qs, 0}}, u"شاي"_qs,
                                 u"tea"_qs, {}, 2));
    await(restaurant->saveRecipe({{u"sugar"_qs, 200, u"g"_qs, 50}, {u"milk"_qs, 100, u"ml"_qs, 0},
                                  {u"cup"_qs, 1, u"piece"_qs, 0}, {u"ghost"_qs, 1, u"g"_qs, 0}},
                                 u"شاي بالحليب"_qs, u"milk-tea"_qs, {}, 1));
    settle(restaurant);

    const struct {
        const char* name;
        std::vector<CartStockLine> cart;
        QStringList expected;
    } cases[] = {
        {"enough of everything in the default warehouse", {{u"milk-tea"_qs, 1}}, {u"ghost: المتاح 0 g والمطلوب 1 g"_qs}},
        {"two products share the sugar, listed once with both needs",
         {{u"tea"_qs, 2}, {u"milk-tea"_qs, 2}, {u"cake"_qs, 9}},
         {u"سكر: المتاح 700 g والمطلوب 900 g"_qs, u"شاي: المتاح 0 g والمطلوب 10 g"_qs,
          u"ghost: المتاح 0 g والمطلوب 2 g"_qs}},
        {"pieces in their own unit", {{u"milk-tea"_qs, 4}},
         {u"سكر: المتاح 700 g والمطلوب 1.2 kg"_qs, u"كوب: المتاح 3 piece والمطلوب 4 piece"_qs,
          u"ghost: المتاح 0 g والمطلوب 4 g"_qs}},
        {"products without a recipe need nothing", {{u"cake"_qs, 3}, {u"water"_qs, 1}}, {}},
        {"an empty cart", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(await(restaurant->shortagesForCart(c.cart)), c.expected) << c.name;

    // A sale made since the last check is booked before the check counts.
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs, 4}}); // 600 g of sugar, 20 g of leaves
    EXPECT_EQ(await(restaurant->shortagesForCart({{u"tea"_qs, 1}})),
              (QStringList{u"سكر: المتاح 100 g والمطلوب 150 g"_qs, u"شاي: المتاح -20 g والمطلوب 5 g"_qs}));
}
