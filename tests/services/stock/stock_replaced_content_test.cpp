#include "services/stock/stock_fixture.h"

#include "services/backup/tenant_backup_service.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using ReplacedContentTest = StockFixture;

} // namespace

// A restore puts back a backup taken while two sales were not booked yet,
// under the same row ids and ids: the booking remembered from before the
// restore must not hide them, whichever program made the restore (another
// one on the same file tells this one only through the file), and stock on
// hand is what the restored ledger holds once they are booked.
TEST_F(ReplacedContentTest, SalesPutBackByARestoreAreBookedAgain)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    await(restaurant->saveRecipe({{u"m1"_qs, 2, u"g"_qs, 0}}, u"شاي"_qs, u"tea"_qs, {}, 1));
    settle(restaurant);
    const auto backups = std::make_shared<TenantBackupService>(database, clock);
    const auto elsewhere = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("stock.db")));
    const struct {
        const char* name;
        std::shared_ptr<TenantBackupService> restoring;
    } cases[] = {
        {"restored by this program", backups},
        {"restored by another program", std::make_shared<TenantBackupService>(elsewhere, clock)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two more sales, booked after the backup was taken.
        const QString first = QString::number(++n);
        const QString second = QString::number(++n);
        sale(u"s"_qs + first, stockMoment(), {{u"i1-"_qs + first, u"tea"_qs}, {u"i2-"_qs + first, u"tea"_qs}});
        sale(u"s"_qs + second, stockMoment(), {{u"i1-"_qs + second, u"tea"_qs}, {u"i2-"_qs + second, u"tea"_qs}});
        const TenantBackup backup = await(backups->exportTenant(kStockTenant, std::nullopt));
        settle(restaurant);
        const size_t booked = rows(db.localRsTheoretical()).size();
        ASSERT_EQ(booked, size_t(2 * n));

        await(c.restoring->restore(backup, kStockTenant));
        ASSERT_EQ(rows(db.localRsTheoretical()).size(), booked - 4);
        settle(restaurant);

        EXPECT_EQ(rows(db.localRsTheoretical()).size(), booked);
        const RsStockMap expected{{u"m1"_qs, -4.0 * n}};
        EXPECT_EQ(await(restaurant->stockMap()), expected);
    }
}
