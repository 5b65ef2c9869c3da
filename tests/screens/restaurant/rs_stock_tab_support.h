#pragma once

// What the stock tabs' tests share: opening a tab by its place, seeding
// materials, warehouses and movements, and reading a table's cells.

#include "screens/restaurant/common/rs_answer_table.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_movement_types.h"
#include "support/qstring_printer.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QTableWidget>

namespace norvelle::testing {

class RsStockTabFixture : public RestaurantFixture {
protected:
    void SetUp() override { signIn(test, u"admin"_qs); }

    // The tab at the index, opened as a user would: the screen, then its caption.
    template <typename Tab>
    Tab* openTab(int index)
    {
        RestaurantScreen* screen = openScreen();
        if (!screen || !screen->panel())
            return nullptr;
        screen->panel()->tabBar()->setCurrentIndex(index);
        return qobject_cast<Tab*>(screen->panel()->currentPage());
    }

    QString addMaterial(const QString& name, const QString& baseUnit, std::optional<double> packagePrice = {},
                        double minimum = 0.0, double reorder = 0.0, double packageQuantity = 1000.0)
    {
        RsMaterialInput material;
        material.name = name;
        material.baseUnit = baseUnit;
        material.packagePrice = packagePrice;
        material.packageQuantity = packageQuantity;
        material.minimumStock = minimum;
        material.reorderLevel = reorder;
        return await(restaurant().saveMaterial(material, std::nullopt));
    }

    QString addWarehouse(const QString& name)
    {
        await(restaurant().addWarehouse(name));
        for (const LocalRsWarehouse& warehouse : await(db().get(db::select(db().localRsWarehouses()))))
            if (warehouse.name == name)
                return warehouse.id;
        return {};
    }

    // One movement of the ledger, written as the service would.
    void move(const QString& materialId, const QString& warehouseId, double quantity,
              const QString& type = RsMovementType::adjustmentIn, std::optional<double> unitCost = std::nullopt,
              std::optional<QDateTime> date = std::nullopt)
    {
        const StockJob job{db(), StockScope::of(restaurant().tenantId()), newUuid, QDateTime::currentDateTimeUtc()};
        await(db().transaction([=](db::Session& s) {
            stock::writeMovement(s, job, {materialId, RsReferenceType::adjustment, type, unitCost, warehouseId,
                                          quantity, date});
        }));
    }

    std::vector<LocalRsMovement> storedMovements()
    {
        return await(db().get(db::select(db().localRsMovements())));
    }

    // The table of the answer, once it is shown (null when it has no rows).
    static QTableWidget* shownTable(RsAnswerTable* answer)
    {
        if (!waitUntil([&] { return answer->stateView()->state() == StateView::State::Content; }))
            return nullptr;
        return qobject_cast<QTableWidget*>(answer->table());
    }

    // Each row's texts, in column order.
    static std::vector<QStringList> texts(QTableWidget* table)
    {
        std::vector<QStringList> rows;
        for (int r = 0; table && r < table->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columnCount(); ++c)
                row << (table->item(r, c) ? table->item(r, c)->text() : QString());
            rows.push_back(row);
        }
        return rows;
    }

    // Picks the row of the id in the dropdown as a user would, once it is listed.
    static bool pick(RsListDropdown* dropdown, const QString& id)
    {
        QComboBox* combo = dropdown->comboBox();
        if (!waitUntil([&] { return combo->findData(id) >= 0; }))
            return false;
        combo->setCurrentIndex(combo->findData(id));
        Q_EMIT combo->activated(combo->currentIndex());
        return true;
    }

    // A text kept left to right inside the page, as quantities and dates are.
    static QString ltr(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }
};

} // namespace norvelle::testing
