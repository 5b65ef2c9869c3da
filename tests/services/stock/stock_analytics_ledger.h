#pragma once

// A small restaurant's March, written row by row so that every figure of
// the analytics can be worked out by hand. Tenant t1, warehouses w1 (the
// default, where sales consume) and w2.
//
// Materials: m1 flour "دقيق" (g, average 0.0025), m2 oil "زيت" (ml,
// average 0.012, reorder level 2000), m3 salt "ملح" (g, average 0.05,
// switched off), m4 sugar "سكر" (g, no cost at all), m5 yeast "خميرة" (g,
// a package of 1000 at 6); m9 is consumed but has no material row.
// Products: A "برجر" 10 (recipe 100 g m1 + 10 ml m2), B "ستيك" 300 (50 g
// m1, 5 g m4, 2 g m3, 1 m9), C "سلطة" 5 (200 g m1 with 10 % waste for 2
// portions, never sold), D "ماء" 7 (no recipe).
//
// The ledger, in date order:
//   Feb 20  purchase p1: 1000 g m1 @ 0.002 and 2000 ml m2 @ 0.01, w1
//   Mar 2   purchase p3: 1000 g m1 @ 0.003, w1
//   Mar 3   purchase p4: 500 g m1 @ 0.004 in w2, voided on Mar 4
//   Mar 5   sale S1 in pounds: 2 A (20) and 1 D (7): m1 200 @ 0.002, m2 20 @ 0.01
//   Mar 6   sale S2 in dollars at 100: 1 B for 3 (300): m1 50 @ 0.002, m4 5
//           without cost, m3 2 @ 0.05, m9 1 @ 1
//   Mar 7   sale S3: 1 A (10), refunded; its consumption given back on Mar 8
//   Mar 10  transfer of 300 g m1 from w1 to w2
//   Mar 12  waste wa1 50 ml m2 in w1 (0.5); Mar 13 wa2 30 ml m2 in w2 (0.3,
//           which leaves w2 at -30); Mar 14 wa3 10 g m5 in w1 (0.06)
//   Mar 15  count c1 of w1: m1 1400 of 1450 (-50 @ 0.0025), m2 1930 of 1930
//   Mar 16  count c3 of w2: m1 290 of 300 (-10 @ 0.0025)
//   Mar 20  count c2 of w1: m1 1380 of 1400 (-20 @ 0.0025)
//   Mar 31 23:59:59  sale S4: 1 A (10): m1 100 @ 0.0025, m2 10 @ 0.01
//   Apr 1 00:00:00   sale S5: the same, one second after the month
// Expenses e1 (Mar 5) and e2 (Mar 20) posted, e3 (Mar 10) voided, e4 on
// Apr 1. Tenant t2 has a sale of 1000, a waste row, an expense and a
// purchase in March, which t1's figures never show.

#include "services/stock/stock_fixture.h"

namespace norvelle::testing {

inline QDateTime on(int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute, second));
}
inline QDateTime march(int day, int hour = 12)
{
    return on(3, day, hour);
}
// As the tabs pass a period's last day: to its last millisecond.
inline QDateTime marchEnd()
{
    return on(3, 31, 23, 59, 59).addMSecs(999);
}

class AnalyticsLedgerFixture : public StockFixture {
protected:
    void SetUp() override
    {
        await(db.transaction([this](db::Session& s) { writeLedger(s); }));
    }

private:
    struct Consumed {
        QString material;
        double quantity;
        std::optional<double> unitCost;
    };

    void writeLedger(db::Session& s)
    {
        namespace T = RsMovementType;
        namespace R = RsReferenceType;
        const QString t1 = kStockTenant;
        warehouse(s, u"w1"_qs, u"مطبخ"_qs, true);
        warehouse(s, u"w2"_qs, u"مخزن"_qs, false);

        materialRow(s, u"m1"_qs, u"دقيق"_qs, u"g"_qs, 0.0025, {}, 0, true);
        materialRow(s, u"m2"_qs, u"زيت"_qs, u"ml"_qs, 0.012, {}, 2000, true);
        materialRow(s, u"m3"_qs, u"ملح"_qs, u"g"_qs, 0.05, {}, 0, false);
        materialRow(s, u"m4"_qs, u"سكر"_qs, u"g"_qs, {}, {}, 0, true);
        materialRow(s, u"m5"_qs, u"خميرة"_qs, u"g"_qs, {}, 6.0, 0, true);

        product(s, u"A"_qs, u"برجر"_qs, 10, t1);
        product(s, u"B"_qs, u"ستيك"_qs, 300, t1);
        product(s, u"C"_qs, u"سلطة"_qs, 5, t1);
        product(s, u"D"_qs, u"ماء"_qs, 7, t1);
        product(s, u"X"_qs, u"منتج آخر"_qs, 1000, kStockOtherTenant);
        recipe(s, u"rA"_qs, u"A"_qs, 1, {{u"m1"_qs, 100, 0}, {u"m2"_qs, 10, 0}});
        recipe(s, u"rB"_qs, u"B"_qs, 1, {{u"m1"_qs, 50, 0}, {u"m4"_qs, 5, 0}, {u"m3"_qs, 2, 0}, {u"m9"_qs, 1, 0}});
        recipe(s, u"rC"_qs, u"C"_qs, 2, {{u"m1"_qs, 200, 10}});

        const QDateTime feb20 = on(2, 20);
        purchase(s, u"p1"_qs, feb20, u"w1"_qs, u"posted"_qs, t1);
        movement(s, T::purchase, u"m1"_qs, u"w1"_qs, 1000, 0.002, feb20, R::purchase, u"p1"_qs);
        movement(s, T::purchase, u"m2"_qs, u"w1"_qs, 2000, 0.01, feb20, R::purchase, u"p1"_qs);
        purchase(s, u"p3"_qs, march(2), u"w1"_qs, u"posted"_qs, t1);
        movement(s, T::purchase, u"m1"_qs, u"w1"_qs, 1000, 0.003, march(2), R::purchase, u"p3"_qs);
        purchase(s, u"p4"_qs, march(3), u"w2"_qs, u"voided"_qs, t1);
        movement(s, T::purchase, u"m1"_qs, u"w2"_qs, 500, 0.004, march(3), R::purchase, u"p4"_qs);
        movement(s, T::adjustmentOut, u"m1"_qs, u"w2"_qs, -500, 0.004, march(4), R::purchaseVoid, u"p4"_qs);
        purchase(s, u"p-t2"_qs, march(5), u"w9"_qs, u"posted"_qs, kStockOtherTenant);

        sale(s, u"S1"_qs, march(5), 27, 1, u"completed"_qs, t1);
        saleLine(s, u"S1"_qs, u"S1-1"_qs, u"A"_qs, 2, 20, u"rA"_qs, march(5),
                 {{u"m1"_qs, 200, 0.002}, {u"m2"_qs, 20, 0.01}});
        saleLine(s, u"S1"_qs, u"S1-2"_qs, u"D"_qs, 1, 7, {}, march(5), {});
        sale(s, u"S2"_qs, march(6), 3, 100, u"completed"_qs, t1);
        saleLine(s, u"S2"_qs, u"S2-1"_qs, u"B"_qs, 1, 3, u"rB"_qs, march(6),
                 {{u"m1"_qs, 50, 0.002}, {u"m4"_qs, 5, std::nullopt}, {u"m3"_qs, 2, 0.05}, {u"m9"_qs, 1, 1.0}});
        sale(s, u"S3"_qs, march(7), 10, 1, u"refunded"_qs, t1);
        saleLine(s, u"S3"_qs, u"S3-1"_qs, u"A"_qs, 1, 10, u"rA"_qs, march(7),
                 {{u"m1"_qs, 100, 0.002}, {u"m2"_qs, 10, 0.01}}, march(8));
        sale(s, u"S4"_qs, on(3, 31, 23, 59, 59), 10, 1, u"completed"_qs, t1);
        saleLine(s, u"S4"_qs, u"S4-1"_qs, u"A"_qs, 1, 10, u"rA"_qs, on(3, 31, 23, 59, 59),
                 {{u"m1"_qs, 100, 0.0025}, {u"m2"_qs, 10, 0.01}});
        sale(s, u"S5"_qs, on(4, 1, 0), 10, 1, u"completed"_qs, t1);
        saleLine(s, u"S5"_qs, u"S5-1"_qs, u"A"_qs, 1, 10, u"rA"_qs, on(4, 1, 0),
                 {{u"m1"_qs, 100, 0.0025}, {u"m2"_qs, 10, 0.01}});
        sale(s, u"S-t2"_qs, march(10), 1000, 1, u"completed"_qs, kStockOtherTenant);
        saleLine(s, u"S-t2"_qs, u"S-t2-1"_qs, u"X"_qs, 1, 1000, {}, march(10), {});

        movement(s, T::transferOut, u"m1"_qs, u"w1"_qs, -300, 0.0025, march(10), R::transfer, u"tr1"_qs);
        movement(s, T::transferIn, u"m1"_qs, u"w2"_qs, 300, 0.0025, march(10), R::transfer, u"tr1"_qs);

        waste(s, u"wa1"_qs, u"m2"_qs, u"w1"_qs, 50, 0.01, march(12), t1);
        waste(s, u"wa2"_qs, u"m2"_qs, u"w2"_qs, 30, 0.01, march(13), t1);
        waste(s, u"wa3"_qs, u"m5"_qs, u"w1"_qs, 10, 0.006, march(14), t1);
        waste(s, u"wa-t2"_qs, u"m2"_qs, u"w1"_qs, 5, 20.0, march(12), kStockOtherTenant);

        count(s, u"c1"_qs, u"w1"_qs, march(15), {{u"m1"_qs, 1450, 1400}, {u"m2"_qs, 1930, 1930}});
        count(s, u"c3"_qs, u"w2"_qs, march(16), {{u"m1"_qs, 300, 290}});
        count(s, u"c2"_qs, u"w1"_qs, march(20), {{u"m1"_qs, 1400, 1380}});

        expense(s, u"e1"_qs, march(5), u"posted"_qs, t1);
        expense(s, u"e2"_qs, march(20), u"posted"_qs, t1);
        expense(s, u"e3"_qs, march(10), u"voided"_qs, t1);
        expense(s, u"e4"_qs, on(4, 1, 0), u"posted"_qs, t1);
        expense(s, u"e5"_qs, march(6), u"posted"_qs, kStockOtherTenant);
    }

    StockJob job(const QString& tenant, const QString& id, const QDateTime& when)
    {
        return {db, StockScope::of(tenant), [id] { return id; }, when};
    }

    void movement(db::Session& s, const QString& type, const QString& material, const QString& warehouse,
                  double quantity, std::optional<double> unitCost, const QDateTime& when, const QString& referenceType,
                  const QString& referenceId)
    {
        const QString id = QStringLiteral("mv-%1").arg(++moveCount, 3, 10, QLatin1Char('0'));
        stock::writeMovement(s, job(kStockTenant, id, when),
                             {material, referenceType, type, unitCost, warehouse, quantity, when, std::nullopt,
                              referenceId, std::nullopt});
    }

    void warehouse(db::Session& s, const QString& id, const QString& name, bool isDefault)
    {
        auto row = LocalRsWarehousesCompanion::insert(id, name, on(1, 1));
        row.beneficiaryId = kStockTenant;
        row.isDefault = isDefault;
        s.insert(row);
    }

    void materialRow(db::Session& s, const QString& id, const QString& name, const QString& unit,
                     std::optional<double> average, std::optional<double> packagePrice, double reorderLevel, bool active)
    {
        auto row = LocalRsMaterialsCompanion::insert(id, name, on(1, 1), on(1, 1));
        row.beneficiaryId = kStockTenant;
        row.baseUnit = unit;
        row.averageCost = average;
        row.packagePrice = packagePrice;
        row.packageQuantity = 1000.0;
        row.reorderLevel = reorderLevel;
        row.active = active;
        s.insert(row);
    }

    void product(db::Session& s, const QString& id, const QString& name, double price, const QString& tenant)
    {
        auto row = LocalProductsCompanion::insert(id, name, price, on(1, 1));
        row.beneficiaryId = tenant;
        s.insert(row);
    }

    struct Line {
        QString material;
        double quantity;
        double wastePercent;
    };
    void recipe(db::Session& s, const QString& id, const QString& product, double yield, const std::vector<Line>& lines)
    {
        auto row = LocalRsRecipesCompanion::insert(id, product, id, QDateTime(QDate(2000, 1, 1), QTime(0, 0)), on(1, 1));
        row.beneficiaryId = kStockTenant;
        row.yieldQuantity = yield;
        s.insert(row);
        int n = 0;
        for (const Line& line : lines) {
            auto item = LocalRsRecipeItemsCompanion::insert(id + QStringLiteral("-%1").arg(++n), id, line.material,
                                                            line.quantity, u"g"_qs);
            item.wastePercent = line.wastePercent;
            s.insert(item);
        }
    }

    void purchase(db::Session& s, const QString& id, const QDateTime& when, const QString& warehouse,
                  const QString& status, const QString& tenant)
    {
        auto row = LocalRsPurchasesCompanion::insert(id, when, warehouse, when);
        row.beneficiaryId = tenant;
        row.status = status;
        s.insert(row);
    }

    void sale(db::Session& s, const QString& id, const QDateTime& when, double total, double rate,
              const QString& status, const QString& tenant)
    {
        auto row = LocalSaleEventsCompanion::insert(id, u"dev"_qs, ++saleCount, id, u"shift"_qs, u"emp"_qs, total,
                                                    u"cash"_qs, when);
        row.beneficiaryId = tenant;
        row.status = status;
        row.exchangeRate = rate;
        row.currencyCode = rate == 1 ? u"SDG"_qs : u"USD"_qs;
        row.baseAmount = total * rate;
        s.insert(row);
    }

    // A sold line and, when its product has a recipe, its consumption from
    // w1 as the sync books it; given back on `returned` when set.
    void saleLine(db::Session& s, const QString& sale, const QString& id, const QString& product, double quantity,
                  double lineTotal, const QString& recipeId, const QDateTime& when, const std::vector<Consumed>& consumed,
                  std::optional<QDateTime> returned = std::nullopt)
    {
        s.insert(LocalSaleItemsCompanion::insert(id, sale, product, quantity, lineTotal / quantity, lineTotal));
        for (const Consumed& c : consumed) {
            auto row = LocalRsTheoreticalCompanion::insert(id + u"-"_qs + c.material, sale, id, product, recipeId,
                                                           c.material, u"w1"_qs, c.quantity, when);
            row.beneficiaryId = kStockTenant;
            row.unitCost = c.unitCost;
            row.totalCost = c.unitCost ? std::optional(*c.unitCost * c.quantity) : std::nullopt;
            row.reversed = returned.has_value();
            s.insert(row);
            movement(s, RsMovementType::saleTheoretical, c.material, u"w1"_qs, -c.quantity, c.unitCost, when,
                     RsReferenceType::sale, sale);
            if (returned)
                movement(s, RsMovementType::saleReturn, c.material, u"w1"_qs, c.quantity, c.unitCost, *returned,
                         RsReferenceType::saleReturn, sale);
        }
    }

    void waste(db::Session& s, const QString& id, const QString& material, const QString& warehouse, double quantity,
               double unitCost, const QDateTime& when, const QString& tenant)
    {
        auto row = LocalRsWasteCompanion::insert(id, material, warehouse, quantity, u"spoilage"_qs, when);
        row.beneficiaryId = tenant;
        row.cost = quantity * unitCost;
        s.insert(row);
        if (tenant == kStockTenant)
            movement(s, RsMovementType::waste, material, warehouse, -quantity, unitCost, when, RsReferenceType::waste, id);
    }

    struct Counted {
        QString material;
        double theoretical;
        double actual;
    };
    // An approved count; a difference is adjusted at m1's average cost.
    void count(db::Session& s, const QString& id, const QString& warehouse, const QDateTime& when,
               const std::vector<Counted>& items)
    {
        auto row = LocalRsCountsCompanion::insert(id, warehouse, when);
        row.beneficiaryId = kStockTenant;
        s.insert(row);
        for (const Counted& item : items) {
            s.insert(LocalRsCountItemsCompanion::insert(id + u"-"_qs + item.material, id, item.material,
                                                        item.theoretical, item.actual));
            if (item.actual != item.theoretical)
                movement(s, RsMovementType::countAdjustment, item.material, warehouse, item.actual - item.theoretical,
                         0.0025, when, RsReferenceType::count, id);
        }
    }

    void expense(db::Session& s, const QString& id, const QDateTime& when, const QString& status, const QString& tenant)
    {
        auto row = LocalRsExpensesCompanion::insert(id, u"rent"_qs, 100, when);
        row.beneficiaryId = tenant;
        row.status = status;
        s.insert(row);
    }

    int saleCount = 0;
};

} // namespace norvelle::testing
