// The content of the three documents: texts, order, styles and amounts, read
// from the blocks before anything is drawn.

#include "printing/receipt_samples.h"

#include <gtest/gtest.h>

namespace norvelle {
namespace {

using namespace testing;

// Turns a style into its size, followed by "b" when bold, so a bold 16 reads "16b" and a regular 9
// reads "9"; the expected lines below compare styles only through this tag.
QString styleTag(ReceiptTextStyle style)
{
    return QString::number(style.size) + (style.bold ? QStringLiteral("b") : QString());
}

// One line per block, e.g. "info 9: رقم الفاتورة | POS-CASH-17".
QStringList describe(const ReceiptDocument& document)
{
    QStringList lines;
    // Each block is a variant, and the chain of get_if checks picks the alternative it holds and
    // writes one line for it; an alternative not named in the chain adds no line, so the
    // expectations could not show it.
    for (const ReceiptBlock& block : document.blocks()) {
        if (const auto* b = std::get_if<receipt::CenteredText>(&block))
            lines << QStringLiteral("text %1: %2").arg(styleTag(b->style), b->text);
        else if (const auto* b = std::get_if<receipt::Space>(&block))
            lines << QStringLiteral("space %1").arg(b->height);
        else if (std::holds_alternative<receipt::Rule>(block))
            lines << QStringLiteral("rule");
        else if (const auto* b = std::get_if<receipt::InfoLine>(&block))
            lines << QStringLiteral("info %1: %2 | %3").arg(styleTag(b->style), b->label, b->value);
        else if (const auto* b = std::get_if<receipt::FigureLine>(&block))
            lines << QStringLiteral("figure %1: %2 | %3").arg(styleTag(b->style), b->label, b->figure);
        else if (const auto* b = std::get_if<receipt::ItemTable>(&block)) {
            // A table gives a bare "table" line followed by one indented line per row: item,
            // quantity, unit price and line total.
            lines << QStringLiteral("table");
            for (const receipt::ItemRow& row : b->rows)
                lines << QStringLiteral("  %1 | %2 | %3 | %4").arg(row.item, row.quantity, row.unitPrice, row.lineTotal);
        } else if (const auto* b = std::get_if<receipt::TotalBox>(&block))
            lines << QStringLiteral("total: %1 | %2").arg(b->label, b->amount);
        else if (const auto* b = std::get_if<receipt::Logo>(&block))
            lines << QStringLiteral("logo %1x%2").arg(b->image.width()).arg(b->image.height());
    }
    return lines;
}

// The whole description is compared at once, so any block that is added, missing, restyled or
// moved fails the test.
TEST(InvoiceDocument, PrintsTheSaleInItsFixedOrder)
{
    const QStringList expected{
        QStringLiteral("text 16b: مطعم النيل"),
        QStringLiteral("space 2"),
        QStringLiteral("text 9: فاتورة مبيعات"),
        QStringLiteral("text 9: هاتف: 123456789"),
        QStringLiteral("rule"),
        QStringLiteral("info 9: رقم الفاتورة | POS-CASH-17"),
        QStringLiteral("info 9: التاريخ | 2024-03-07 09:05"),
        QStringLiteral("rule"),
        QStringLiteral("table"),
        QStringLiteral("  شاي بالنعناع | 2 | 7.50 | 15.00"),
        // Not in the products given: named as unknown, with its own figures.
        QStringLiteral("  منتج غير معروف | 1 | 5.00 | 5.00"),
        QStringLiteral("space 8"),
        // The sale's total, not the sum of the printed lines (a category copy).
        QStringLiteral("total: الإجمالي النهائي | 100.00 ج"),
    };
    EXPECT_EQ(describe(buildInvoiceDocument(sampleInvoice())), expected);
}

// Each case changes only the logo of the sample invoice. Bytes that decode, as PNG or JPEG, give a
// Logo block of the image's pixel size first; no value, empty bytes, or bytes that only begin like
// a PNG all leave the company name first.
TEST(InvoiceDocument, LogoReplacesTheCompanyNameOnlyWhenItDecodes)
{
    const struct {
        const char* name;
        std::optional<QByteArray> logo;
        QString header;
    } cases[] = {
        {"wide logo fits the width", imageBytes({400, 100}), QStringLiteral("logo 400x100")},
        {"jpeg logo", imageBytes({30, 60}, "JPEG"), QStringLiteral("logo 30x60")},
        {"no logo", std::nullopt, QStringLiteral("text 16b: مطعم النيل")},
        {"empty bytes", QByteArray(), QStringLiteral("text 16b: مطعم النيل")},
        {"not an image", QByteArray("\x89PNG but broken"), QStringLiteral("text 16b: مطعم النيل")},
    };
    for (const auto& c : cases) {
        InvoicePrintout invoice = sampleInvoice();
        invoice.logo = c.logo;
        const QStringList lines = describe(buildInvoiceDocument(invoice));
        // Only the first line is checked, since that is the place the logo takes.
        EXPECT_EQ(lines.first(), c.header) << c.name;
        // The name must appear exactly once when it is the header and never when a logo is shown,
        // so the logo replaces the name rather than standing above it.
        EXPECT_EQ(lines.filter(QStringLiteral("مطعم النيل")).size(), c.header.startsWith(u"text") ? 1 : 0) << c.name;
    }
}

// SDG and USD map to their own symbols, while a code with no symbol, EUR here, prints as the code
// itself; 19.999 rounds to 20.00.
TEST(InvoiceDocument, FinalTotalCarriesTheSymbolOfTheSaleCurrency)
{
    const struct {
        const char* code;
        double total;
        const char* text;
    } cases[] = {{"SDG", 100, "100.00 ج"}, {"USD", 2.5, "2.50 د"}, {"EUR", 19.999, "20.00 EUR"}};
    for (const auto& c : cases) {
        InvoicePrintout invoice = sampleInvoice();
        invoice.event.currencyCode = QString::fromLatin1(c.code);
        invoice.event.totalAmount = c.total;
        // By the fixed order the total box is the last block, so only that line is compared.
        EXPECT_EQ(describe(buildInvoiceDocument(invoice)).last(),
                  QStringLiteral("total: الإجمالي النهائي | ") + QString::fromUtf8(c.text))
            << c.code;
    }
}

TEST(TableTicketDocument, PrintsTheGivenLinesAsAProvisionalStatement)
{
    // The seconds, 45 here, are dropped: the print time reads 21:07.
    const QDateTime printedAt(QDate(2024, 3, 7), QTime(21, 7, 45));
    const QStringList expected{
        QStringLiteral("text 16b: مطعم النيل"),
        QStringLiteral("space 2"),
        QStringLiteral("text 10b: كشف حساب مؤقت - غير نهائي"),
        QStringLiteral("rule"),
        QStringLiteral("info 9: الطاولة | 12"),
        QStringLiteral("info 9: الويتر | سامي عثمان"),
        QStringLiteral("info 9: وقت الفتح | 2024-03-07 20:00"),
        QStringLiteral("info 9: وقت الطباعة | 2024-03-07 21:07"),
        QStringLiteral("rule"),
        QStringLiteral("table"),
        QStringLiteral("  شاي بالنعناع | 2 | 7.50 | 15.00"),
        QStringLiteral("  منتج غير معروف | 1 | 0.34 | 0.34"),
        QStringLiteral("space 8"),
        // 15 + 0.335, summed before rounding: 15.335 → 15.34.
        QStringLiteral("total: الإجمالي حتى الآن | 15.34"),
        QStringLiteral("space 4"),
        QStringLiteral("text 8: هذا الكشف غير نهائي ولا يُعتبر فاتورة"),
    };
    EXPECT_EQ(describe(buildTableTicketDocument(sampleTicket(), printedAt)), expected);
}

TEST(TableTicketDocument, TotalIsTheUnroundedSumOfTheLines)
{
    // Each line prints 0.34, but 3 × 0.335 = 1.005 prints 1.01 (not 1.02),
    // and no lines give 0.00.
    const struct {
        int lineCount;
        const char* total;
    } cases[] = {{0, "0.00"}, {1, "0.34"}, {3, "1.01"}};
    // With 0 lines the table has no rows and the total is 0.00; with 1 line the total is 0.335,
    // which prints 0.34; with 3 lines it is 1.005, which prints 1.01.
    for (const auto& c : cases) {
        TableTicketPrintout ticket = sampleTicket();
        // Replaces the sample's lines with lineCount copies of one line, quantity 1 at 0.335,
        // whose rounded figure 0.34 differs from its exact value.
        ticket.lines.assign(c.lineCount, orderLine(QStringLiteral("p-tea"), 1, 0.335));
        const QStringList lines = describe(buildTableTicketDocument(ticket, QDateTime::currentDateTime()));
        // Filtering on "total:" also proves that there is exactly one total line.
        EXPECT_EQ(lines.filter(QStringLiteral("total:")), QStringList{QStringLiteral("total: الإجمالي حتى الآن | ") +
                                                                      QString::fromUtf8(c.total)})
            << c.lineCount;
        // The indented rows that start with the sample tea's name must match the number of lines
        // given, so zero lines give an empty table.
        EXPECT_EQ(lines.filter(QStringLiteral("  شاي")).size(), c.lineCount);
    }
}

// Passing no counted cash leaves the shift open, so a state line stands where a closing date would
// be. The expected cash is the opening balance plus the cash sales, 50.00 + 250.25 = 300.25; bank
// sales and discounts do not enter it.
TEST(ShiftReportDocument, OpenShiftShowsItsStateAndNoCountedCash)
{
    const QStringList expected{
        QStringLiteral("text 16b: تقرير الوردية"),
        QStringLiteral("rule"),
        QStringLiteral("info 10: رقم الوردية | 5f1c2a9e"),
        QStringLiteral("info 10: الموظف | منى أحمد"),
        QStringLiteral("info 10: تاريخ الفتح | 2024-03-07 08:00"),
        QStringLiteral("info 10: حالة الوردية | مفتوحة حالياً"),
        QStringLiteral("rule"),
        QStringLiteral("figure 10: الرصيد الافتتاحي | 50.00 ج"),
        QStringLiteral("figure 10: مبيعات نقدية | 250.25 ج"),
        QStringLiteral("figure 10: مبيعات شبكة/بنك | 120.00 ج"),
        QStringLiteral("figure 10: إجمالي الخصومات | 3.50 ج"),
        QStringLiteral("figure 10: عدد الفواتير | 9"),
        QStringLiteral("rule"),
        QStringLiteral("figure 11b: الرصيد النقدي المتوقع | 300.25 ج"),
    };
    EXPECT_EQ(describe(buildShiftReportDocument(sampleShiftReport(std::nullopt))), expected);
}

// The difference is the counted cash minus the expected cash, printed with an explicit sign:
// 287.75 − 300.25 = −12.50 and 301 − 300.25 = +0.75, while an exact count prints +0.00.
TEST(ShiftReportDocument, ClosedShiftShowsCountedCashAndSignedDifference)
{
    const struct {
        const char* name;
        double openingBalance;
        double cashSales;
        double counted;
        const char* actual;
        const char* difference;
    } cases[] = {
        {"exact", 50, 250.25, 300.25, "300.25 ج", "+0.00 ج"},
        {"shortfall", 50, 250.25, 287.75, "287.75 ج", "-12.50 ج"},
        {"surplus", 50, 250.25, 301, "301.00 ج", "+0.75 ج"},
        // 50.1 + 50.2 is a hair above 100.3 in doubles: still no "-0.00".
        {"float noise", 50.1, 50.2, 100.3, "100.30 ج", "+0.00 ج"},
    };
    for (const auto& c : cases) {
        // With a counted amount, the sample shift carries the closing time 23:30, and the fixed
        // check at index 5 below relies on it.
        ShiftReportPrintout printout = sampleShiftReport(c.counted);
        printout.report.openingBalance = c.openingBalance;
        printout.report.cashSales = c.cashSales;
        const QStringList lines = describe(buildShiftReportDocument(printout));
        const QStringList tail{
            QStringLiteral("figure 11b: الرصيد النقدي الفعلي | ") + QString::fromUtf8(c.actual),
            QStringLiteral("figure 11b: الفارق العجز/الزيادة | ") + QString::fromUtf8(c.difference),
        };
        // The counted cash and the signed difference must be the last two lines, after the
        // expected cash.
        EXPECT_EQ(lines.mid(lines.size() - 2), tail) << c.name;
        EXPECT_EQ(lines[5], QStringLiteral("info 10: تاريخ الإغلاق | 2024-03-07 23:30")) << c.name;
    }
}

// A closing time with no counted cash replaces the state line with the closing date, and the
// report ends at the expected cash, with no counted or difference line.
TEST(ShiftReportDocument, ClosedShiftWithoutCountedCashShowsOnlyItsClosingDate)
{
    ShiftReportPrintout printout = sampleShiftReport(std::nullopt);
    printout.shift.closedAt = QDateTime(QDate(2024, 3, 8), QTime(1, 2));
    printout.shift.id = QStringLiteral("abc");
    const QStringList lines = describe(buildShiftReportDocument(printout));
    // Index 2 is the shift id line, after the title and the first rule; index 5 is where the state
    // or closing date sits.
    EXPECT_EQ(lines[2], QStringLiteral("info 10: رقم الوردية | abc"));
    EXPECT_EQ(lines[5], QStringLiteral("info 10: تاريخ الإغلاق | 2024-03-08 01:02"));
    EXPECT_EQ(lines.last(), QStringLiteral("figure 11b: الرصيد النقدي المتوقع | 300.25 ج"));
    EXPECT_TRUE(lines.filter(QStringLiteral("حالة الوردية")).isEmpty());
}

} // namespace
} // namespace norvelle
