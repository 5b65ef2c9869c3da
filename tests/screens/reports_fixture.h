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

    // A restaurant's real history: a shift a day for a year, the last of
    // them open, and `perDay` completed sales a day over the last week
    // (today's in the open shift), one line each of one of nine products.
    void addLongHistory(int perDay)
    {
        const QDate today = QDate::currentDate();
        QStringList sql;
        sql << u"INSERT INTO local_products (beneficiary_id, id, name, price, updated_at) "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9) "
               "SELECT '%1', 'p' || i, 'صنف رقم ' || i, 10 * i, 1740000000 FROM n"_qs.arg(kTenant);
        sql << u"INSERT INTO local_shifts (beneficiary_id, id, employee_id, device_id, opened_at, status) "
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 364) "
               "SELECT '%1', 'day-' || i, 'me', 'pos-1', %2 - 86400 * i, CASE i WHEN 0 THEN 'open' ELSE 'closed' END "
               "FROM n"_qs.arg(kTenant)
                   .arg(QDateTime(today, QTime(8, 0)).toSecsSinceEpoch());
        for (int day = 0; day < 7; ++day) {
            // Today's sales a second apart from 00:00:01, so that none lies
            // in the future; earlier days' a minute apart from 08:00.
            const qint64 first = day == 0 ? kMorning.toSecsSinceEpoch()
                                          : QDateTime(today.addDays(-day), QTime(8, 0)).toSecsSinceEpoch();
            sql << u"INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                   "invoice_number, shift_id, employee_id, total_amount, payment_method, base_amount, created_at) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                   "SELECT '%1', 'd%3-' || i, 'pos-1', %3 * 10000 + i, 'POS-POS1-' || (%3 * 10000 + i), 'day-%3', "
                   "'me', 12.5 * (i % 8 + 1), CASE WHEN i % 3 = 0 THEN 'bank_transfer' ELSE 'cash' END, "
                   "12.5 * (i % 8 + 1), %4 + %5 * i FROM n"_qs.arg(kTenant)
                       .arg(perDay)
                       .arg(day)
                       .arg(first)
                       .arg(day == 0 ? 1 : 60);
        }
        sql << u"INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
               "SELECT 'line-' || event_id, event_id, 'p' || (sequence_number % 9 + 1), sequence_number % 3 + 1, 10, 10 "
               "FROM local_sale_events"_qs;
        for (const QString& statement : sql)
            await(db().customStatement(statement));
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
