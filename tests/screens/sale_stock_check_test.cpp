#include "sale_fixture.h"

#include "services/stock/stock_movement_types.h"
#include "ui/confirm_dialog.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// The sale screen over the real restaurant service: tea takes 600 g of
// sugar a cup and the default warehouse holds 500 g, so two cups are short.
class SaleStockCheckTest : public SaleScreenFixture {
protected:
    SaleStockCheckTest()
    {
        ProviderGraph& providers = test.app->providers();
        real = std::make_shared<RestaurantService>(providers.database.read(), test.preferences, kTenant);
        providers.restaurantService.override([this] { return real; });
        RsMaterialInput sugar;
        sugar.name = u"سكر"_qs;
        const QString sugarId = await(real->saveMaterial(sugar, std::nullopt));
        auto bought = LocalRsMovementsCompanion::insert(u"mv-1"_qs, sugarId, await(real->defaultWarehouseId()),
                                                        RsMovementType::purchase, 500.0, QDateTime::currentDateTime());
        bought.beneficiaryId = kTenant;
        bought.unitCost = 0.01;
        await(db().insert(bought));
        await(real->saveRecipe({{sugarId, 600, u"g"_qs, 0}}, u"شاي"_qs, u"tea"_qs, std::nullopt, 1));
        await(real->syncSales());
        sugarMaterial = sugarId;
    }

    double sugarOnHand()
    {
        await(real->syncSales());
        return await(real->stockMap()).value(sugarMaterial);
    }

    std::shared_ptr<RestaurantService> real;
    QString sugarMaterial;
};

} // namespace

// BLOCK refuses the short cart, WARN lets the cashier go on, ALLOW sells
// into negative stock without asking; each sale made takes its sugar.
TEST_F(SaleStockCheckTest, ThePolicyDecidesWhatTheRealShortageDoes)
{
    const QString shortage = u"سكر: المتاح 500 g والمطلوب 1.2 kg"_qs;

    test.preferences->setString(u"rs_stock_policy"_qs, u"BLOCK"_qs);
    open();
    tap(u"tea"_qs);
    tap(u"tea"_qs);
    panel()->payButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
    EXPECT_EQ(snack().currentText(), u"لا يمكن إتمام البيع - مخزون غير كافٍ:\n"_qs + shortage);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(sugarOnHand(), 500.0);

    test.preferences->setString(u"rs_stock_policy"_qs, u"WARN"_qs);
    panel()->payButton()->click();
    auto* warning = openDialog<ConfirmDialog>();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->textLabel()->text(), shortage);
    warning->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(sugarOnHand(), -700.0);

    test.preferences->setString(u"rs_stock_policy"_qs, u"ALLOW"_qs);
    tap(u"tea"_qs);
    pay();
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(sugarOnHand(), -1300.0);

    // With enough on hand nothing is asked, whatever the policy.
    test.preferences->setString(u"rs_stock_policy"_qs, u"BLOCK"_qs);
    auto restock = LocalRsMovementsCompanion::insert(u"mv-2"_qs, sugarMaterial, await(real->defaultWarehouseId()),
                                                     RsMovementType::purchase, 5000.0, QDateTime::currentDateTime());
    restock.beneficiaryId = kTenant;
    await(db().insert(restock));
    tap(u"tea"_qs);
    pay();
    EXPECT_EQ(events().size(), 3u);
    EXPECT_EQ(sugarOnHand(), 3100.0);
}
