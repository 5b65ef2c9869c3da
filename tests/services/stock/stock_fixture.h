#pragma once

// A fresh database with a fixed clock and counting ids, and a way to lay
// down ledger rows directly, so that a test reads exactly what it wrote.

#include "services/stock/restaurant_service.h"
#include "services/stock/stock_movement_types.h"
#include "support/async.h"
#include "support/qstring_printer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace norvelle::testing {

inline const QString kStockTenant = QStringLiteral("t1");
inline const QString kStockOtherTenant = QStringLiteral("t2");

// 2025-03-01 10:00:00 local time.
inline QDateTime stockMoment()
{
    return QDateTime(QDate(2025, 3, 1), QTime(10, 0));
}

class StockFixture : public ::testing::Test {
protected:
    std::shared_ptr<RestaurantService> service(std::optional<QString> tenant = kStockTenant)
    {
        return std::make_shared<RestaurantService>(database, prefs, std::move(tenant),
                                                   [n = idCount] { return QStringLiteral("id-%1").arg(++*n); },
                                                   clock);
    }

    // A material row of a tenant, with the cost fields a test needs.
    void material(const QString& id, std::optional<double> averageCost = std::nullopt,
                  std::optional<double> packagePrice = std::nullopt, double packageQuantity = 1000.0,
                  const QString& tenant = kStockTenant, const QString& name = {}, bool active = true)
    {
        auto row = LocalRsMaterialsCompanion::insert(id, name.isEmpty() ? id : name, stockMoment(), stockMoment());
        row.beneficiaryId = tenant;
        row.averageCost = averageCost;
        row.packagePrice = packagePrice;
        row.packageQuantity = packageQuantity;
        row.active = active;
        await(db.insert(row));
    }

    struct Move {
        QString type;
        double quantity;
        std::optional<double> unitCost = std::nullopt;
        QString warehouse = QStringLiteral("w1");
        QDateTime date = stockMoment();
        std::optional<QString> referenceType = std::nullopt;
        std::optional<QString> referenceId = std::nullopt;
        QString tenant = kStockTenant;
        QString material = QStringLiteral("m1");
        QString id = {}; // counted up when empty
    };
    // One movement written as it stands, in the order of the calls.
    void move(const Move& m)
    {
        const QString id = m.id.isEmpty() ? QStringLiteral("mv-%1").arg(++moveCount, 4, 10, QLatin1Char('0')) : m.id;
        auto row = LocalRsMovementsCompanion::insert(id, m.material, m.warehouse, m.type, m.quantity, m.date);
        row.beneficiaryId = m.tenant;
        row.unitCost = m.unitCost;
        row.referenceType = m.referenceType;
        row.referenceId = m.referenceId;
        await(db.insert(row));
    }
    // A purchase line's movement: a lot of that purchase.
    void purchase(const QString& purchaseId, double quantity, double unitCost, const QString& mat = QStringLiteral("m1"))
    {
        move({RsMovementType::purchase, quantity, unitCost, QStringLiteral("w1"), stockMoment(),
              RsReferenceType::purchase, purchaseId, kStockTenant, mat});
    }

    struct SoldLine {
        QString id;
        QString product;
        double quantity = 1.0;
    };
    // One sale of tenant t1 with its lines, written as the till writes it.
    void sale(const QString& eventId, const QDateTime& at, const std::vector<SoldLine>& lines,
              const QString& status = QStringLiteral("completed"), const QString& tenant = kStockTenant)
    {
        auto event = LocalSaleEventsCompanion::insert(eventId, u"pos-1"_qs, ++saleCount, eventId, u"shift-1"_qs,
                                                      u"e1"_qs, 10.0, u"cash"_qs, at);
        event.beneficiaryId = tenant;
        event.status = status;
        await(db.insert(event));
        for (const SoldLine& line : lines)
            await(db.insert(LocalSaleItemsCompanion::insert(line.id, eventId, line.product, line.quantity, 1.0, 1.0)));
    }
    // A day-old sale of `lines` lines "old-0", "old-1"… of one product,
    // written in one transaction as a till writes a sale.
    void oldSale(const QString& product, int lines)
    {
        await(db.transaction([&](db::Session& s) {
            auto event = LocalSaleEventsCompanion::insert(u"old"_qs, u"pos-1"_qs, 1, u"old"_qs, u"shift-1"_qs, u"e1"_qs,
                                                          1.0, u"cash"_qs, stockMoment().addDays(-1));
            event.beneficiaryId = kStockTenant;
            s.insert(event);
            for (int n = 0; n < lines; ++n)
                s.insert(LocalSaleItemsCompanion::insert(QStringLiteral("old-%1").arg(n), u"old"_qs, product, 1, 1, 1));
        }));
    }
    // The consumption rows booked of one product's lines.
    qint64 consumedRowsOf(const QString& product)
    {
        const auto consumed = rows(db.localRsTheoretical());
        return std::count_if(consumed.begin(), consumed.end(), [&](const auto& row) { return row.productId == product; });
    }
    void setSaleStatus(const QString& eventId, const QString& status)
    {
        LocalSaleEventsCompanion change;
        change.status = status;
        await(db.update(db.localSaleEvents().eventId.equals(eventId), change));
    }

    // Waits until the sales written so far are booked: a first call may join
    // a run that started before the latest change (a recipe's background
    // booking), the second starts after it.
    void settle(const std::shared_ptr<RestaurantService>& restaurant)
    {
        await(restaurant->syncSales());
        await(restaurant->syncSales());
    }

    template <typename Table>
    std::vector<typename Table::Row> rows(const Table& table)
    {
        return await(db.get(db::select(table)));
    }

    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("stock.db")));
    AppDatabase& db = *database;
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(stockMoment());
    std::shared_ptr<int> idCount = std::make_shared<int>(0);
    int moveCount = 0;
    qint64 saleCount = 0;
};

} // namespace norvelle::testing
