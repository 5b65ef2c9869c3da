// Texts built from Arabic words and numbers, dates or codes read as they are
// written once an Arabic label lays them out: after an Arabic word the
// bidirectional algorithm takes digits for Arabic numbers, whose dashes
// separate nothing, and moves a sign behind its digits, so "2026-12-15"
// would show as "15-12-2026" and "-12.50" as "12.50-".

#include "screens/reports/report_lines.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/sales_model.h"
#include "screens/settings/restore_confirmation.h"
#include "services/backup/tenant_backup.h"
#include "services/pos/currency_book.h"
#include "support/qstring_printer.h"
#include "support/right_to_left_line.h"
#include "widgets/cart_panel.h"

#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

const QDateTime kMoment(QDate(2026, 12, 15), QTime(10, 0));

LocalShift shift(const QString& id, const QString& status)
{
    LocalShift shift{};
    shift.id = id;
    shift.openedAt = kMoment;
    shift.status = status;
    return shift;
}

// The time cell of a report's list of sales.
QString saleTime()
{
    ListedSale sale;
    sale.createdAtSeconds = kMoment.toSecsSinceEpoch();
    SalesModel model({u"رقم الفاتورة"_qs, u"الموظف"_qs, u"المبلغ"_qs, u"الدفع"_qs, u"التاريخ"_qs},
                     u"yyyy-MM-dd HH:mm"_qs);
    model.setSales({sale}, {}, CurrencyBook(CurrencyBook::defaultBase(), {}));
    return model.text(0, 4);
}

QString discountLine()
{
    ShiftReport report;
    report.totalDiscounts = 12.5;
    const CurrencyBook book(CurrencyBook::defaultBase(), {});
    for (const ReportLine& line : shiftSummaryLines(report, shift(u"s1"_qs, u"open"_qs), book))
        if (line.label == u"الخصومات الممنوحة:")
            return line.value;
    return {};
}

// The discount row of the sale screen's cart.
QString cartDiscount()
{
    CartPanel panel;
    panel.setView(CartPanelView{.items = {}, .discount = 12.5, .saleCurrencySymbol = u"ج"_qs});
    return panel.discountText();
}

QString backupDate()
{
    TenantBackup backup;
    backup.beneficiaryId = u"t1"_qs;
    backup.exportedAt = LocalTimestamp::fromDateTime(kMoment);
    return restoreSummary(backup).value(1);
}

} // namespace

TEST(TextsAsWritten, NumbersDatesAndCodesReadWholeAndInTheirPlace)
{
    const struct {
        const char* name;
        QString text;
        QStringList runs; // what reads left to right, in its order
    } cases[] = {
        // About one shift in seven has a short id of four digits.
        {"a shift of four digits", ReportTexts::shiftChoice(shift(u"2116e0c4"_qs, u"closed"_qs)),
         {u"2116"_qs, u"2026-12-15 10:00"_qs}},
        {"a shift of letters and digits", ReportTexts::shiftChoice(shift(u"1a2b3c4d"_qs, u"open"_qs)),
         {u"1a2b"_qs, u"2026-12-15 10:00"_qs}},
        {"a sale's time in a report", saleTime(), {u"2026-12-15 10:00"_qs}},
        {"a loss", ReportTexts::amount(-1234.5, u"ج"_qs), {u"-1234.50"_qs}},
        {"a shift's discounts", discountLine(), {u"-12.50"_qs}},
        {"a cart's discount", cartDiscount(), {u"-12.50"_qs}},
        {"a backup's date", backupDate(), {u"2026-12-15 10:00"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownFromTheLeft(c.text), shownAsWritten(c.text, c.runs)) << c.name;
}
