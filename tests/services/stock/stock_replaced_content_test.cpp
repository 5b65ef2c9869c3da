#include "services/stock/stock_fixture.h"

#include "services/backup/tenant_backup_service.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using ReplacedContentTest = StockFixture;

} // namespace

// A restore puts back a backup taken while two sales were not booked yet: the
// booking remembered from before the restore must not hide them, and stock
// on hand is what the restored ledger holds once they are booked.
TEST_F(ReplacedContentTest, SalesPutBackByARestoreAreBookedAgain)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    await(restaurant->saveRecipe({{u"m1"_qs, 2, u"g"_qs, 0}}, u"شاي"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    sale(u"s1"_qs, stockMoment(), {{u"i1"_qs, u"tea"_qs}, {u"i2"_qs, u"tea"_qs}});
    sale(u"s2"_qs, stockMoment(), {{u"i3"_qs, u"tea"_qs}, {u"i4"_qs, u"tea"_qs}});
    const auto backups = std::make_shared<TenantBackupService>(database, clock);
    const TenantBackup backup = await(backups->exportTenant(kStockTenant, std::nullopt));
    settle(restaurant);
    ASSERT_EQ(rows(db.localRsTheoretical()).size(), 4u);

    await(backups->restore(backup, kStockTenant));
    ASSERT_TRUE(rows(db.localRsTheoretical()).empty());
    settle(restaurant);

    EXPECT_EQ(rows(db.localRsTheoretical()).size(), 4u);
    const RsStockMap expected{{u"m1"_qs, -8.0}};
    EXPECT_EQ(await(restaurant->stockMap()), expected);
}
