// The printed documents as real PDFs, read back with poppler: one page on the
// 80 mm roll, Cairo embedded, the texts present, and the layout in place.

#include "documents/receipt_renderer.h"
#include "printing/pdf_reading.h"
#include "printing/receipt_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace norvelle {
namespace {

using namespace testing;
using namespace receipt_page;

// These are the horizontal bounds of the text area in PDF points, the unit of the read-back word
// boxes; text is expected between the left and right margins.
constexpr double kLeftEdge = kSideMarginMm * kPointsPerMm;        // 22.68 pt
constexpr double kRightEdge = kLeftEdge + kTextWidthPt;            // 204.09 pt
constexpr double kEndMargin = kEndMarginMm * kPointsPerMm;         // 11.34 pt
constexpr double kWidthPt = kWidthMm * kPointsPerMm;               // 226.77 pt

// Both Cairo faces, regular and bold, come from the resources; every render below uses them, and
// the font test checks their names in the PDF.
ReceiptFonts cairo()
{
    return {loadReceiptFont(QStringLiteral(":/fonts/Cairo-Regular.ttf")),
            loadReceiptFont(QStringLiteral(":/fonts/Cairo-Bold.ttf"))};
}

struct Sample {
    const char* name;
    std::function<ReceiptDocument()> build;
    QStringList texts; // must read back, spaces aside
};

// The builds are lambdas, so each test creates fresh documents from the samples.
std::vector<Sample> samples()
{
    // printedAt is captured by value because the lambda outlives this function.
    const QDateTime printedAt(QDate(2024, 3, 7), QTime(21, 7));
    return {
        {"invoice",
         [] { return buildInvoiceDocument(sampleInvoice()); },
         {QStringLiteral("مطعم النيل"), QStringLiteral("فاتورة مبيعات"), QStringLiteral("هاتف"), QStringLiteral("123456789"),
          QStringLiteral("رقم الفاتورة"), QStringLiteral("POS-CASH-17"), QStringLiteral("التاريخ"),
          QStringLiteral("2024-03-07"), QStringLiteral("09:05"), QStringLiteral("الصنف"), QStringLiteral("الكمية"),
          QStringLiteral("السعر"), QStringLiteral("شاي بالنعناع"), QStringLiteral("منتج غير معروف"),
          QStringLiteral("7.50"), QStringLiteral("15.00"), QStringLiteral("5.00"), QStringLiteral("الإجمالي النهائي"),
          QStringLiteral("100.00")}},
        {"table statement",
         [printedAt] { return buildTableTicketDocument(sampleTicket(), printedAt); },
         {QStringLiteral("مطعم النيل"), QStringLiteral("كشف حساب مؤقت - غير نهائي"), QStringLiteral("الطاولة"),
          QStringLiteral("الويتر"), QStringLiteral("سامي عثمان"), QStringLiteral("وقت الفتح"), QStringLiteral("20:00"),
          QStringLiteral("وقت الطباعة"), QStringLiteral("21:07"), QStringLiteral("منتج غير معروف"),
          QStringLiteral("0.34"), QStringLiteral("الإجمالي حتى الآن"), QStringLiteral("15.34"),
          QStringLiteral("هذا الكشف غير نهائي ولا يُعتبر فاتورة")}},
        {"open shift report",
         [] { return buildShiftReportDocument(sampleShiftReport(std::nullopt)); },
         {QStringLiteral("تقرير الوردية"), QStringLiteral("رقم الوردية"), QStringLiteral("5f1c2a9e"),
          QStringLiteral("الموظف"), QStringLiteral("منى أحمد"), QStringLiteral("حالة الوردية"),
          QStringLiteral("مفتوحة حالياً"), QStringLiteral("الرصيد الافتتاحي"), QStringLiteral("50.00"),
          QStringLiteral("مبيعات نقدية"), QStringLiteral("250.25"), QStringLiteral("مبيعات شبكة/بنك"),
          QStringLiteral("120.00"), QStringLiteral("إجمالي الخصومات"), QStringLiteral("3.50"),
          QStringLiteral("عدد الفواتير"), QStringLiteral("الرصيد النقدي المتوقع"), QStringLiteral("300.25")}},
        {"closed shift report",
         [] { return buildShiftReportDocument(sampleShiftReport(287.75)); },
         {QStringLiteral("تاريخ الإغلاق"), QStringLiteral("23:30"), QStringLiteral("الرصيد النقدي الفعلي"),
          QStringLiteral("287.75"), QStringLiteral("الفارق العجز/الزيادة"), QStringLiteral("-12.50")}},
    };
}

class ReceiptPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test of the fixture reads the PDF back through these tools, so without them the
        // tests are skipped rather than failed.
        if (!popplerAvailable())
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdffonts, pdftotext, pdftoppm) are not installed";
    }
};

TEST_F(ReceiptPdfTest, EachDocumentIsOnePageOfTheRollWithCairoEmbedded)
{
    for (const Sample& sample : samples()) {
        const PdfFile pdf(renderReceiptPdf(sample.build(), cairo()));
        EXPECT_EQ(pdf.pageCount(), 1) << sample.name;
        // The writer sizes pages in whole points.
        EXPECT_NEAR(pdf.pageSize().width(), kWidthPt, 0.5) << sample.name;
        // Sorting makes the order pdffonts reports irrelevant; exactly these two fonts must be
        // embedded and no others.
        QStringList fonts = pdf.embeddedFonts();
        fonts.sort();
        EXPECT_EQ(fonts, (QStringList{QStringLiteral("Cairo-Bold"), QStringLiteral("Cairo-Regular")})) << sample.name;
    }
}

TEST_F(ReceiptPdfTest, TextsAndAmountsReadBack)
{
    for (const Sample& sample : samples()) {
        // The text is extracted once per document, and each expected text goes through
        // comparable() before the search.
        const QString text = PdfFile(renderReceiptPdf(sample.build(), cairo())).text();
        for (const QString& expected : sample.texts)
            EXPECT_TRUE(text.contains(comparable(expected))) << sample.name << ": " << expected.toStdString();
    }
}

// The rows of an image that hold dark pixels.
std::pair<int, int> darkRows(const QImage& image)
{
    // Both stay −1 when no pixel is dark; the break stops at the first dark pixel of a row, since
    // only the row counts.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(ReceiptPdfTest, PageIsExactlyAsTallAsItsContentAndMargins)
{
    // At 144 dpi one point is two pixels, which is the resolution of the gap measured below.
    constexpr int kDpi = 144;
    constexpr double kPixelsPerPoint = kDpi / 72.0;
    InvoicePrintout small = sampleInvoice();
    InvoicePrintout large = small;
    // Ten copies of the first item add ten rows to the large invoice.
    large.items.insert(large.items.end(), 10, small.items.front());
    double heights[2] = {};
    int index = 0;
    for (const InvoicePrintout& invoice : {small, large}) {
        const PdfFile pdf(renderReceiptPdf(buildInvoiceDocument(invoice), cairo()));
        heights[index++] = pdf.pageSize().height();
        // The invoice ends with the total box's bottom line: right above the
        // bottom margin (the page height is rounded up to a whole point).
        const QImage page = pdf.render(kDpi);
        // The gap in points from the bottom edge of the lowest dark row (its index plus one) to
        // the bottom of the page.
        const double bottomGap = page.height() / kPixelsPerPoint - (darkRows(page).second + 1) / kPixelsPerPoint;
        EXPECT_GE(bottomGap, kEndMargin - 0.75) << invoice.items.size();
        EXPECT_LE(bottomGap, kEndMargin + 1.75) << invoice.items.size();
    }
    // The ten extra rows must add more than 150 points in all, so the page height follows the
    // content instead of being fixed.
    EXPECT_GT(heights[1], heights[0] + 10 * 15);
}

// The box of the pixels of the logo's colour, in points.
QRectF blueBox(const QImage& image, double pixelsPerPoint)
{
    // The rectangle starts null and grows to the bounding box of the matching pixels; the test
    // accepts only pixels that are strongly blue with little red or green.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 90 && c.red() < 40 && c.green() < 40)
                box |= QRect(x, y, 1, 1);
        }
    return QRectF(box.x() / pixelsPerPoint, box.y() / pixelsPerPoint, box.width() / pixelsPerPoint,
                  box.height() / pixelsPerPoint);
}

// The logo keeps its aspect ratio and is scaled to fit both the text width (about 181.4 pt) and a
// height of 60 points. So 400×100 is held by the width, giving 181.4 × 45.4; 30×60 is held by the
// height; and 10×10 grows to 60×60.
TEST_F(ReceiptPdfTest, LogoIsCentredAndScaledToTheWidthAndSixtyPoints)
{
    constexpr int kDpi = 144;
    const struct {
        QSize pixels;
        QSizeF points;
    } cases[] = {
        {{400, 100}, {kTextWidthPt, kTextWidthPt / 4}}, // held by the width
        {{30, 60}, {30, 60}},                           // held by the height
        {{10, 10}, {60, 60}},                           // a small logo grows
    };
    for (const auto& c : cases) {
        InvoicePrintout invoice = sampleInvoice();
        invoice.logo = imageBytes(c.pixels);
        const QRectF box = blueBox(PdfFile(renderReceiptPdf(buildInvoiceDocument(invoice), cairo())).render(kDpi),
                                   kDpi / 72.0);
        EXPECT_NEAR(box.width(), c.points.width(), 1.0) << c.pixels.width() << "x" << c.pixels.height();
        EXPECT_NEAR(box.height(), c.points.height(), 1.0) << c.pixels.width() << "x" << c.pixels.height();
        // The logo is centred between the side margins, and its top sits on the top margin.
        EXPECT_NEAR(box.center().x(), (kLeftEdge + kRightEdge) / 2, 1.0);
        EXPECT_NEAR(box.top(), kEndMargin, 1.0);
    }
}

// The word with the given text, and the other words of its line. (pdftotext
// gives Arabic glyph by glyph, so Arabic texts are found through their line.)
struct WordLine {
    PdfWord word;
    std::vector<PdfWord> others;

    // Returns the largest double when there are no other words.
    double othersLeft() const
    {
        double left = std::numeric_limits<double>::max();
        for (const PdfWord& other : others)
            left = std::min(left, other.box.left());
        return left;
    }
};

// Finds the first word equal to the normalised text, then gathers every word whose top lies within
// one point of its top, as one line. The word itself is excluded by address, not by text.
std::optional<WordLine> lineOf(const std::vector<PdfWord>& words, const QString& text)
{
    const auto word =
        std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == comparable(text); });
    if (word == words.end())
        return std::nullopt;
    WordLine line{*word, {}};
    for (const PdfWord& other : words)
        if (&other != &*word && std::abs(other.box.top() - word->box.top()) < 1.0)
            line.others.push_back(other);
    return line;
}

TEST_F(ReceiptPdfTest, ValuesSitAtTheRightEndLabelsAtTheLeftAndTheTableIsNotMirrored)
{
    const std::vector<PdfWord> words = PdfFile(renderReceiptPdf(buildInvoiceDocument(sampleInvoice()), cairo())).words();
    const auto invoiceNumber = lineOf(words, QStringLiteral("POS-CASH-17"));
    const auto firstItem = lineOf(words, QStringLiteral("7.50"));
    const auto total = lineOf(words, QStringLiteral("100.00"));
    // The optionals are dereferenced below, so the test stops if any of them is missing.
    ASSERT_TRUE(invoiceNumber && firstItem && total);

    // Information line: the value at the right end, the label at the left end.
    EXPECT_NEAR(invoiceNumber->word.box.right(), kRightEdge, 2.0);
    EXPECT_NEAR(invoiceNumber->othersLeft(), kLeftEdge, 2.0);

    // Columns from the left, in parts of 7.6: item 2.9 (its text at the
    // column's right), quantity 1.5, price 1.6, line total 1.6 (centred).
    const auto columnCentre = [](double partsBefore, double parts) {
        // The four widths add up to 7.6 parts (2.9 + 1.5 + 1.6 + 1.6). For example, the quantity
        // column's centre lies at the left edge plus the text width × (2.9 + 0.75) / 7.6.
        return kLeftEdge + kTextWidthPt * (partsBefore + parts / 2) / 7.6;
    };
    const auto cell = [&](const QString& text) {
        const auto found = std::find_if(firstItem->others.begin(), firstItem->others.end(),
                                        [&](const PdfWord& w) { return w.text == text; });
        return found == firstItem->others.end() ? QRectF() : found->box;
    };
    // The quantity, unit price and line total are each centred in their columns, with the item
    // column leftmost, so the table is not mirrored for right-to-left text.
    EXPECT_NEAR(cell(QStringLiteral("2")).center().x(), columnCentre(2.9, 1.5), 2.0);
    EXPECT_NEAR(firstItem->word.box.center().x(), columnCentre(4.4, 1.6), 2.0);
    EXPECT_NEAR(cell(QStringLiteral("15.00")).center().x(), columnCentre(6.0, 1.6), 2.0);
    // The item name's glyphs are the words left of the item column's right edge; the rightmost of
    // them must end about one point inside that edge.
    double itemRight = 0;
    for (const PdfWord& w : firstItem->others)
        if (w.box.right() < kLeftEdge + kTextWidthPt * 2.9 / 7.6)
            itemRight = std::max(itemRight, w.box.right());
    EXPECT_NEAR(itemRight, kLeftEdge + kTextWidthPt * 2.9 / 7.6 - 1, 2.0);

    // Total box: the amount at the right end, its label at the left end.
    EXPECT_NEAR(total->word.box.right(), kRightEdge, 2.0);
    EXPECT_NEAR(total->othersLeft(), kLeftEdge, 2.0);
    // The total box must lie below the first item row.
    EXPECT_GT(total->word.box.top(), firstItem->word.box.bottom());
}

TEST_F(ReceiptPdfTest, ALongValueWrapsBesideItsLabelInsteadOfCoveringIt)
{
    InvoicePrintout invoice = sampleInvoice();
    // Seventy sevens after "POS-" make a value too long for one line.
    invoice.event.invoiceNumber = QStringLiteral("POS-") + QString(70, u'7');
    const std::vector<PdfWord> words = PdfFile(renderReceiptPdf(buildInvoiceDocument(invoice), cairo())).words();
    // The first word that starts with "POS-" is the opening piece of the wrapped value, on the
    // label's line.
    const auto start = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text.startsWith(u"POS-"); });
    ASSERT_NE(start, words.end());
    const auto line = lineOf(words, start->text);
    ASSERT_TRUE(line && !line->others.empty());
    double labelRight = 0;
    for (const PdfWord& glyph : line->others)
        labelRight = std::max(labelRight, glyph.box.right());
    EXPECT_GT(line->word.box.left(), labelRight);
    EXPECT_NEAR(line->word.box.right(), kRightEdge, 2.0);
    // Every digit is printed, over more than one line, none left of the label.
    qsizetype digits = 0;
    int runs = 0;
    for (const PdfWord& w : words)
        if (!w.text.isEmpty() && w.text.count(u'7') == w.text.size() - (w.text.startsWith(u"POS-") ? 4 : 0)) {
            digits += w.text.count(u'7');
            ++runs;
            EXPECT_GT(w.box.left(), labelRight);
        }
    EXPECT_EQ(digits, 70);
    EXPECT_GT(runs, 1);
}

// Five-digit prices are routine with SDG as the base currency.
const QString kLongItemName = QStringLiteral("فطيرة باللحم المفروم والجبن الموتزاريلا مع صلصة الطماطم الحارة");

InvoicePrintout largeInvoice()
{
    InvoicePrintout invoice = sampleInvoice();
    // The line totals add up to the total set below: 274345.5 + 150000 + 5 = 424350.5.
    invoice.items = {saleItem(QStringLiteral("p-tea"), 2, 137172.75, 274345.5),
                     saleItem(QStringLiteral("p-pie"), 12, 12500, 150000), saleItem(QStringLiteral("p-gone"), 1, 5, 5)};
    // Registering p-pie under the long name makes its row print that name.
    invoice.products.insert(QStringLiteral("p-pie"), product(QStringLiteral("p-pie"), kLongItemName));
    invoice.event.totalAmount = 424350.5;
    return invoice;
}

struct LargeFigures {
    const char* name;
    std::function<ReceiptDocument()> build;
    QStringList tableFigures; // each reads back as one word
    QStringList lineFigures;  // each reads back as one word at the right end
    QStringList labels;       // each reads back on one line
};

std::vector<LargeFigures> largeFigureDocuments()
{
    return {
        {"invoice",
         [] { return buildInvoiceDocument(largeInvoice()); },
         {QStringLiteral("137172.75"), QStringLiteral("274345.50"), QStringLiteral("12500.00"),
          QStringLiteral("150000.00"), QStringLiteral("12")},
         {QStringLiteral("424350.50")},
         {QStringLiteral("الإجمالي النهائي")}},
        {"table statement",
         [] {
             TableTicketPrintout ticket = sampleTicket();
             // 137172.75 + 3 × 12500 (37500) gives the statement total of 174672.75.
             ticket.lines = {orderLine(QStringLiteral("p-tea"), 1, 137172.75),
                             orderLine(QStringLiteral("p-pie"), 3, 12500)};
             ticket.products.insert(QStringLiteral("p-pie"), product(QStringLiteral("p-pie"), kLongItemName));
             return buildTableTicketDocument(ticket, QDateTime(QDate(2024, 3, 7), QTime(21, 7)));
         },
         {QStringLiteral("137172.75"), QStringLiteral("12500.00"), QStringLiteral("37500.00")},
         {QStringLiteral("174672.75")},
         {QStringLiteral("الإجمالي حتى الآن")}},
        {"shift report",
         [] {
             // The expected cash is 137172.75 + 1234567890.25 = 1234705063.00; the counted cash
             // equals the cash sales, so the difference is −137172.75.
             ShiftReportPrintout printout = sampleShiftReport(1234567890.25);
             printout.report.openingBalance = 137172.75;
             printout.report.cashSales = 1234567890.25;
             printout.report.bankSales = 12345678.9;
             printout.report.totalDiscounts = 137172.75;
             printout.report.invoiceCount = 12345;
             return buildShiftReportDocument(printout);
         },
         {},
         {QStringLiteral("137172.75"), QStringLiteral("1234567890.25"), QStringLiteral("12345678.90"),
          QStringLiteral("12345"), QStringLiteral("1234705063.00"), QStringLiteral("-137172.75")},
         {QStringLiteral("الرصيد النقدي المتوقع"), QStringLiteral("الرصيد النقدي الفعلي"),
          QStringLiteral("الفارق العجز/الزيادة")}},
        // Wider than the item column can give: the figures are set smaller.
        {"invoice beyond the columns",
         [] {
             InvoicePrintout invoice = largeInvoice();
             // 1000 × 123456789.5 gives the line total 123456789500.
             invoice.items = {saleItem(QStringLiteral("p-tea"), 1000, 123456789.5, 123456789500.0)};
             invoice.event.totalAmount = 123456789512.5;
             invoice.event.currencyCode = QStringLiteral("EUR");
             return buildInvoiceDocument(invoice);
         },
         {QStringLiteral("1000"), QStringLiteral("123456789.50"), QStringLiteral("123456789500.00")},
         {QStringLiteral("123456789512.50")},
         {QStringLiteral("الإجمالي النهائي")}},
    };
}

TEST_F(ReceiptPdfTest, FiguresOfAnyLengthStayWholeAndLabelsOfTotalsOnOneLine)
{
    for (const LargeFigures& document : largeFigureDocuments()) {
        const PdfFile pdf(renderReceiptPdf(document.build(), cairo()));
        const std::vector<PdfWord> words = pdf.words();
        // A figure must come back as one word inside the side margins, with a 0.5 pt tolerance,
        // and, when asked for, at the right end. No other word may touch its box shrunk by 0.3 pt
        // on each side, so boxes that merely touch are still allowed.
        const auto check = [&](const QString& figure, bool atRightEnd) {
            const auto found = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == figure; });
            // An ASSERT inside the lambda only returns from the lambda, so the remaining figures
            // are still checked.
            ASSERT_TRUE(found != words.end()) << document.name << ": " << figure.toStdString() << " is not one word";
            EXPECT_GE(found->box.left(), kLeftEdge - 0.5) << document.name << ": " << figure.toStdString();
            EXPECT_LE(found->box.right(), kRightEdge + 0.5) << document.name << ": " << figure.toStdString();
            if (atRightEnd) {
                EXPECT_NEAR(found->box.right(), kRightEdge, 2.0) << document.name << ": " << figure.toStdString();
            }
            const QRectF inner = found->box.adjusted(0.3, 0.3, -0.3, -0.3);
            for (const PdfWord& other : words)
                EXPECT_TRUE(&other == &*found || !inner.intersects(other.box))
                    << document.name << ": " << figure.toStdString() << " overlaps " << other.text.toStdString();
        };
        for (const QString& figure : document.tableFigures)
            check(figure, false);
        for (const QString& figure : document.lineFigures)
            check(figure, true);
        // A label found whole on a single extracted line has not been wrapped.
        const QStringList lines = pdf.lines();
        for (const QString& label : document.labels)
            EXPECT_FALSE(lines.filter(comparable(label)).isEmpty()) << document.name << ": " << label.toStdString();
    }
}

TEST_F(ReceiptPdfTest, ALongItemNameWrapsByWordsBesideLargeFigures)
{
    const QStringList lines = PdfFile(renderReceiptPdf(buildInvoiceDocument(largeInvoice()), cairo())).lines();
    // The full name must not appear on any one line, yet each of its space-separated words must
    // appear somewhere, so the name breaks between words and never inside one.
    EXPECT_TRUE(lines.filter(comparable(kLongItemName)).isEmpty()) << "the name is on one line";
    for (const QString& word : kLongItemName.split(u' '))
        EXPECT_FALSE(lines.filter(comparable(word)).isEmpty()) << word.toStdString();
}

} // namespace
} // namespace norvelle
