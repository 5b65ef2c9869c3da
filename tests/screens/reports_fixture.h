#pragma once

// What the tests of the reports screen share: a signed-in application whose
// database takes shifts and sales of tenant "t1" made this morning, and the
// screen opened on it.

#include "screens/reports/reports_panel.h"
#include "screens/reports/reports_screen.h"
#include "screens/staff_pages.h"
#include "ui/busy_indicator.h"

#include <gtest/gtest.h>

namespace norvelle::testing {

inline const QDateTime kMorning(QDate::currentDate(), QTime(0, 0, 1));

class ReportsFixture : public ::testing::Test {
protected:
    // adjust changes the platform pieces, as TestApp's does.
    explicit ReportsFixture(std::function<void(PlatformServices&)> adjust = {}) : test({}, std::move(adjust)) {}

    AppDatabase& db() { return *test.app->providers().database.read(); }

    void addShift(const QString& id, const QString& status, double opening)
    {
        auto row = LocalShiftsCompanion::insert(id, u"me"_qs, u"pos-1"_qs, kMorning);
        row.beneficiaryId = kTenant;
        row.status = status;
        row.openingBalance = opening;
        await(db().insert(row));
    }
    void addSale(const QString& id, const QString& shift, const QString& employee, double base,
                 const QString& currency = u"SDG"_qs, double total = 0)
    {
        ++m_sequence;
        auto row = LocalSaleEventsCompanion::insert(id, u"pos-1"_qs, m_sequence, u"POS-POS1-"_qs + id, shift, employee,
                                                    total ? total : base, u"cash"_qs, kMorning.addSecs(m_sequence));
        row.beneficiaryId = kTenant;
        row.baseAmount = base;
        row.currencyCode = currency;
        row.exchangeRate = total ? base / total : 1.0;
        await(db().insert(row));
    }

    ReportsPanel* open()
    {
        test.app->router().go(u"/reports"_qs);
        auto* screen = qobject_cast<ReportsScreen*>(test.app->router().currentPage());
        EXPECT_NE(screen, nullptr);
        return screen ? screen->panel() : nullptr;
    }

    static bool spinnerShown(QWidget* page)
    {
        for (auto* ring : page->findChildren<BusyIndicator*>())
            if (ring->isVisibleTo(page))
                return true;
        return false;
    }

    TestApp test;
    qint64 m_sequence = 0;
};

} // namespace norvelle::testing
