/*
 * Checks that each restaurant report builder turns hand-made ledger rows into the headers, cells
 * and footer lines a reader sees. The helpers in the anonymous namespace build a fixed basis,
 * ledger rows and movements. Each RsReportCase pairs a builder call with the expected headers,
 * rows and footer. Cells are compared through rsSeenCell, which flattens boldness and tone into
 * plain text, so a mismatch shows the text and the styling together. Quantities in expected cells
 * go through q, which wraps them in left-to-right isolates.
 */
#include "screens/restaurant/reports/rs_report_builders.h"
#include "services/stock/restaurant_service.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

using namespace norvelle;

namespace {

// A small hand-made ledger as the service answers it: beef in grams, oil in
// millilitres (switched off since), and a material that no longer exists.
QDateTime rsLedgerMoment(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

LocalRsMaterial rsLedgerMaterial(const char* id, const char* name, const char* unit, double minimum, double reorder,
                                 bool active = true)
{
    LocalRsMaterial m;
    m.id = QString::fromUtf8(id);
    m.name = QString::fromUtf8(name);
    m.baseUnit = QString::fromUtf8(unit);
    m.minimumStock = minimum;
    m.reorderLevel = reorder;
    m.active = active;
    return m;
}

// Only beef and oil are known materials, so ledger rows naming any other id show how a builder
// handles a material missing from the basis. Beef keeps a minimum of 2000 g and a reorder level of
// 5000 g, and both valuation cases depend on those levels. Oil is inactive and has both levels at
// zero.
RsReportBasis rsLedgerBasis(const QString& method = RestaurantService::costingWeightedAverage)
{
    RsReportBasis basis;
    basis.firstDay = QDate(2024, 3, 4);
    basis.lastDay = QDate(2024, 3, 10);
    basis.costingMethod = method;
    for (const LocalRsMaterial& m : {rsLedgerMaterial("beef", "لحم", "g", 2000, 5000),
                                     rsLedgerMaterial("oil", "زيت", "ml", 0, 0, false)})
        basis.materials.insert(m.id, m);
    return basis;
}

// Fields by position: id, name, selling price, recipe cost (empty when unknown), incomplete-cost
// flag, units sold, sales, theoretical cost. The four rows cover a complete product, one flagged
// incomplete, a zero price and one with no recipe cost at all.
std::vector<RsProfitRow> rsLedgerProfit()
{
    return {
        {u"burger"_qs, u"برجر"_qs, 2500, 1000.0, false, 3, 7500, 3300},
        {u"pizza"_qs, u"بيتزا"_qs, 4000, std::nullopt, true, 1, 4000, 4500},
        {u"water"_qs, u"ماء"_qs, 0, 50.0, false, 0, 0, 0},
        {u"tea"_qs, u"شاي"_qs, 500, std::nullopt, false, 2, 1000, 0},
    };
}

// The last field flags the cost as incomplete. Beef carries a cost of 2700 and is still flagged,
// so its expected cell shows the incomplete mark rather than the number. The flag wins over the
// value. The expenses case still adds that 2700 into the materials cost.
std::vector<RsUsageRow> rsLedgerUsage()
{
    return {
        {u"oil"_qs, u"زيت"_qs, u"ml"_qs, 1500, 300.0, false},
        {u"gone"_qs, u"؟"_qs, u"g"_qs, 20, std::nullopt, true},
        {u"beef"_qs, u"لحم"_qs, u"g"_qs, 900, 2700.0, true},
    };
}

// Fields after the unit: theoretical quantity, theoretical cost, actual quantity, actual cost
// (each empty when unknown), recorded waste. Salt is counted but has no actual cost. Rice has no
// count at all.
std::vector<RsVarianceRow> rsLedgerVariance()
{
    return {
        {u"beef"_qs, u"لحم"_qs, u"g"_qs, 900, 2700, 1200.0, 3600.0, 100},
        {u"oil"_qs, u"زيت"_qs, u"ml"_qs, 1500, 300, 1400.0, 280.0, 0},
        {u"salt"_qs, u"ملح"_qs, u"g"_qs, 0, 0, 50.0, std::nullopt, 0},
        {u"rice"_qs, u"أرز"_qs, u"g"_qs, 250, 125, std::nullopt, std::nullopt, 0},
    };
}

// Fields: material, stock, unit cost, value. Rice is negative, so it lowers the total. Salt has no
// unit cost, so it adds nothing. Flour stands exactly at its reorder level. Beef is taken from the
// basis so that it carries the basis levels.
std::vector<RsStockRow> rsLedgerStock()
{
    const RsReportBasis basis = rsLedgerBasis();
    LocalRsMaterial salt = rsLedgerMaterial("salt", "ملح", "g", 0, 0);
    LocalRsMaterial rice = rsLedgerMaterial("rice", "أرز", "g", 0, 0);
    return {
        {basis.materials.value(u"beef"_qs), 6000, 3.0, 18000.0},
        {rice, -200, 0.5, -100.0},
        {salt, 0, std::nullopt, std::nullopt},
        {rsLedgerMaterial("flour", "دقيق", "g", 500, 1000), 1000, 0.12346, 123.45},
    };
}

LocalRsMovement rsLedgerMovement(const char* material, const char* type, double quantity,
                                 std::optional<double> cost, std::optional<QString> reference,
                                 std::optional<QString> notes, QDateTime at)
{
    LocalRsMovement m;
    m.materialId = QString::fromUtf8(material);
    m.movementType = QString::fromUtf8(type);
    m.quantity = quantity;
    m.totalCost = cost;
    m.referenceType = std::move(reference);
    m.notes = std::move(notes);
    m.movementDate = std::move(at);
    return m;
}

LocalRsPurchase rsLedgerPurchase(int day, std::optional<QString> invoice, double total, const char* status)
{
    LocalRsPurchase p;
    p.purchaseDate = rsLedgerMoment(day, 10);
    p.invoiceNumber = std::move(invoice);
    p.total = total;
    p.status = QString::fromUtf8(status);
    return p;
}

LocalRsWasteData rsLedgerWaste(const char* material, double quantity, const char* reason, std::optional<double> cost)
{
    LocalRsWasteData w;
    w.materialId = QString::fromUtf8(material);
    w.quantity = quantity;
    w.reason = QString::fromUtf8(reason);
    w.cost = cost;
    w.wasteDate = rsLedgerMoment(8, 21, 5);
    return w;
}

LocalRsExpense rsLedgerExpense(const char* category, double amount)
{
    LocalRsExpense e;
    e.category = QString::fromUtf8(category);
    e.amount = amount;
    return e;
}

LocalRsAuditData rsLedgerAudit(const char* action, std::optional<QString> oldValue, std::optional<QString> newValue)
{
    LocalRsAuditData a;
    a.action = QString::fromUtf8(action);
    a.entityType = u"material"_qs;
    a.oldValue = std::move(oldValue);
    a.newValue = std::move(newValue);
    a.createdAt = rsLedgerMoment(9, 7, 30);
    return a;
}

// A cell as the eye reads it: bold between asterisks, a colour after the
// text in brackets.
QString rsSeenCell(const RsCell& cell)
{
    QString text = cell.bold ? u"*"_qs + cell.text + u"*"_qs : cell.text;
    switch (cell.tone) {
    case TextTone::Success:
        return text + u"[green]"_qs;
    case TextTone::Error:
        return text + u"[red]"_qs;
    case TextTone::Warning:
        return text + u"[amber]"_qs;
    case TextTone::Muted:
        return text + u"[grey]"_qs;
    default:
        return text;
    }
}

// A quantity as the tables show it, kept left to right.
QString q(const char* text)
{
    // U+2066 and U+2069 are the Unicode left-to-right isolate and pop-directional-isolate marks.
    // They keep numbers and units in reading order inside Arabic text.
    return QChar(0x2066) + QString::fromUtf8(text) + QChar(0x2069);
}

// The four lines under the expenses report, with their amounts.
QStringList rsExpensesFooter(const char* sales, const char* materials, const char* gross, const char* expenses,
                             const char* net)
{
    // Each amount is isolated on its own, so the separators and labels stay right to left around
    // it.
    return {u"المبيعات: "_qs + q(sales) + u"   |   تكلفة المواد النظرية: "_qs + q(materials),
            u"الربح الإجمالي (Gross Profit): "_qs + q(gross), u"المصروفات التشغيلية: "_qs + q(expenses),
            u"صافي الربح التشغيلي (Net Operating Profit): "_qs + q(net)};
}

// An empty headers list means the header check is skipped. The case then only checks rows and
// footer, as the filtered cases do. An empty footer is still compared, so it asserts that the
// report has no footer.
struct RsReportCase {
    const char* name;
    std::function<RsReport()> build;
    QStringList headers;
    std::vector<QStringList> rows;
    QStringList footer;
};

} // namespace

TEST(RsReportBuilders, EachReportReadsItsLedgerRows)
{
    const RsReportBasis basis = rsLedgerBasis();
    // Worked numbers behind the expectations. Burger: 2500 − 1000 = 1500 unit profit, a 60% margin
    // and 40% food cost, and 7500 − 3300 = 4200 gross. The profit footer sums gross per product:
    // 4200 − 500 + 0 + 1000 = 4700. Variance beef: 1200 − 900 = 300 g over, valued at 3600 − 2700
    // = 900, which is 300/900 = 33.3%. Oil: −100/1500 = −6.7%. Valuation: 18000 − 100 + 0 + 123.45
    // = 18023.45. With low only, beef (6000 g above its 5000 g reorder level) drops out, leaving
    // −100 + 123.45 = 23.45.
    const RsReportCase cases[] = {
        {"profit: no recipe cost, incomplete cost, zero price",
         [&] { return rsProfitReport(rsLedgerProfit(), std::nullopt, basis); },
         {u"المنتج"_qs, u"سعر البيع"_qs, u"تكلفة الوصفة"_qs, u"ربح الوحدة"_qs, u"هامش %"_qs, u"تكلفة طعام %"_qs,
          u"المباع"_qs, u"المبيعات"_qs, u"التكلفة النظرية"_qs, u"الربح الإجمالي"_qs},
         {{u"*برجر*"_qs, u"2,500.00"_qs, u"1,000.00"_qs, u"1,500.00"_qs, u"60.0%"_qs, u"40.0%"_qs, u"3"_qs,
           u"7,500.00"_qs, u"3,300.00"_qs, u"*4,200.00*[green]"_qs},
          {u"*بيتزا*"_qs, u"4,000.00"_qs, u"ناقصة[amber]"_qs, u"—"_qs, u"—"_qs, u"—"_qs, u"1"_qs, u"4,000.00"_qs,
           u"4,500.00"_qs, u"*-500.00*[red]"_qs},
          {u"*ماء*"_qs, u"0.00"_qs, u"50.00"_qs, u"-50.00"_qs, u"—"_qs, u"—"_qs, u"0"_qs, u"0.00"_qs, u"0.00"_qs,
           u"*0.00*[green]"_qs},
          {u"*شاي*"_qs, u"500.00"_qs, u"—"_qs, u"—"_qs, u"—"_qs, u"—"_qs, u"2"_qs, u"1,000.00"_qs, u"0.00"_qs,
           u"*1,000.00*[green]"_qs}},
         {u"الربح الإجمالي (Gross Profit) = المبيعات − تكلفة المواد النظرية = "_qs + q("4,700.00"),
          u"طريقة التكلفة: المتوسط المرجّح - الفترة "_qs + q("2024-03-04  →  2024-03-10")}},
        {"profit of one product, by FIFO",
         [&] {
             // The FIFO basis changes only the method named in the footer. The product filter
             // keeps the pizza row alone, so the footer's gross profit is that row's −500.
             RsReportBasis fifo = rsLedgerBasis(RestaurantService::costingFifo);
             return rsProfitReport(rsLedgerProfit(), u"pizza"_qs, fifo);
         },
         {},
         {{u"*بيتزا*"_qs, u"4,000.00"_qs, u"ناقصة[amber]"_qs, u"—"_qs, u"—"_qs, u"—"_qs, u"1"_qs, u"4,000.00"_qs,
           u"4,500.00"_qs, u"*-500.00*[red]"_qs}},
         {u"الربح الإجمالي (Gross Profit) = المبيعات − تكلفة المواد النظرية = "_qs + q("-500.00"),
          u"طريقة التكلفة: FIFO - الفترة "_qs + q("2024-03-04  →  2024-03-10")}},
        {"theoretical: units, a missing cost, a gone material",
         [&] { return rsTheoreticalReport(rsLedgerUsage(), basis); },
         {u"المادة"_qs, u"الكمية النظرية"_qs, u"التكلفة النظرية"_qs},
         {{u"*زيت*"_qs, q("1.5 L"), u"300.00"_qs},
          {u"*؟*"_qs, q("20 g"), u"ناقصة[amber]"_qs},
          {u"*لحم*"_qs, q("900 g"), u"ناقصة[amber]"_qs}},
         {u"الاستهلاك النظري = المبيعات × الوصفة (السارية وقت البيع) - الفترة "_qs + q("2024-03-04  →  2024-03-10")}},
        {"variance: over, under, counted only, not counted",
         [&] { return rsVarianceReport(rsLedgerVariance(), basis); },
         {u"المادة"_qs, u"نظري"_qs, u"فعلي"_qs, u"فرق الكمية"_qs, u"هدر مسجّل"_qs, u"تكلفة نظرية"_qs,
          u"تكلفة فعلية"_qs, u"فرق القيمة"_qs, u"نسبة %"_qs},
         {{u"*لحم*"_qs, q("900 g"), q("1.2 kg"), q("300 g") + u"[red]"_qs, q("100 g"), u"2,700.00"_qs, u"3,600.00"_qs,
           u"*900.00*[red]"_qs, u"33.3%"_qs},
          {u"*زيت*"_qs, q("1.5 L"), q("1.4 L"), q("-100 ml") + u"[green]"_qs, q("0 ml"), u"300.00"_qs, u"280.00"_qs,
           u"*-20.00*[green]"_qs, u"-6.7%"_qs},
          {u"*ملح*"_qs, q("0 g"), q("50 g"), q("50 g") + u"[red]"_qs, q("0 g"), u"0.00"_qs, u"—"_qs, u"*—*"_qs,
           u"—"_qs},
          {u"*أرز*"_qs, q("250 g"), u"لا جرد[grey]"_qs, u"—"_qs, q("0 g"), u"125.00"_qs, u"—"_qs, u"*—*"_qs,
           u"—"_qs}},
         {u"الفعلي = رصيد أول المدة + الداخل − الخارج − رصيد الجرد الختامي، للمواد المجرودة ضمن الفترة فقط. "
          u"الانحراف = الفعلي − النظري."_qs,
          u"تكلفة الفعلي بتكلفة الوحدة الحالية (متوسط مرجّح)."_qs}},
        {"valuation: negative stock lowers the total, unknown cost adds nothing",
         [&] { return rsValuationReport(rsLedgerStock(), false, std::nullopt, basis); },
         {u"المادة"_qs, u"المخزون"_qs, u"حد أدنى"_qs, u"إعادة طلب"_qs, u"تكلفة الوحدة"_qs, u"القيمة"_qs,
          u"الحالة"_qs},
         {{u"*لحم*"_qs, q("6 kg"), q("2 kg"), q("5 kg"), u"3.0000"_qs, u"18,000.00"_qs, u"جيد[green]"_qs},
          {u"*أرز*"_qs, q("-200 g"), q("0 g"), q("0 g"), u"0.5000"_qs, u"-100.00"_qs, u"ناقص[amber]"_qs},
          {u"*ملح*"_qs, q("0 g"), q("0 g"), q("0 g"), u"غير معروفة"_qs, u"—"_qs, u"ناقص[amber]"_qs},
          {u"*دقيق*"_qs, q("1 kg"), q("500 g"), q("1 kg"), u"0.1235"_qs, u"123.45"_qs, u"ناقص[amber]"_qs}},
         {u"إجمالي قيمة المخزون: "_qs + q("18,023.45") + u" (متوسط مرجّح)"_qs}},
        {"valuation: low only, with both levels 0 only zero or negative stock",
         [&] { return rsValuationReport(rsLedgerStock(), true, std::nullopt, basis); },
         {},
         {{u"*أرز*"_qs, q("-200 g"), q("0 g"), q("0 g"), u"0.5000"_qs, u"-100.00"_qs, u"ناقص[amber]"_qs},
          {u"*ملح*"_qs, q("0 g"), q("0 g"), q("0 g"), u"غير معروفة"_qs, u"—"_qs, u"ناقص[amber]"_qs},
          {u"*دقيق*"_qs, q("1 kg"), q("500 g"), q("1 kg"), u"0.1235"_qs, u"123.45"_qs, u"ناقص[amber]"_qs}},
         {u"إجمالي قيمة المخزون: "_qs + q("23.45") + u" (متوسط مرجّح)"_qs}},
        {"valuation of one material, by FIFO",
         [&] {
             // Beef at 6000 g is above both its levels, so it shows as good in green.
             return rsValuationReport(rsLedgerStock(), false, u"beef"_qs, rsLedgerBasis(RestaurantService::costingFifo));
         },
         {},
         {{u"*لحم*"_qs, q("6 kg"), q("2 kg"), q("5 kg"), u"3.0000"_qs, u"18,000.00"_qs, u"جيد[green]"_qs}},
         {u"إجمالي قيمة المخزون: "_qs + q("18,000.00") + u" (FIFO)"_qs}},
        {"movements: signed quantities, missing cost, reference and notes",
         [&] {
             // Rows keep their given order, not date order. The material "gone" is missing from
             // the basis, so its name shows as "؟" and its grams are scaled to 2 kg. A missing
             // reference or note shows "-", while a missing cost shows "—".
             return rsMovementsReport(
                 {rsLedgerMovement("beef", "SALE_THEORETICAL", -300, 900.0, u"SALE"_qs, std::nullopt,
                                   rsLedgerMoment(9, 13, 45)),
                  rsLedgerMovement("gone", "PURCHASE", 2000, std::nullopt, std::nullopt, u"فاتورة 7"_qs,
                                   rsLedgerMoment(5, 9, 5))},
                 basis);
         },
         {u"التاريخ"_qs, u"المادة"_qs, u"النوع"_qs, u"الكمية"_qs, u"التكلفة"_qs, u"المرجع"_qs, u"ملاحظات"_qs},
         {{u"2024-03-09 13:45"_qs, u"لحم"_qs, u"SALE_THEORETICAL"_qs, q("-300 g") + u"[red]"_qs, u"900.00"_qs,
           u"SALE"_qs, u"-"_qs},
          {u"2024-03-05 09:05"_qs, u"؟"_qs, u"PURCHASE"_qs, q("2 kg") + u"[green]"_qs, u"—"_qs, u"-"_qs,
           u"فاتورة 7"_qs}},
         {u"يعرض آخر 300 حركة ضمن الفلاتر - يُستخدم للتحقق من سبب أي انحراف (مبيعات/مشتريات/هدر/تعديل/جرد/تحويل)."_qs}},
        {"purchases: a voided one is listed and left out of the total",
         [&] {
             // The blank invoice " " shows as "-", like the missing one. The total takes only
             // posted purchases: 12500.5 + 1000 = 13500.50, while the voided 3000 is still listed.
             return rsPurchasesReport({rsLedgerPurchase(9, u"INV-9"_qs, 12500.5, "posted"),
                                       rsLedgerPurchase(6, std::nullopt, 3000, "voided"),
                                       rsLedgerPurchase(4, u" "_qs, 1000, "posted")});
         },
         {u"التاريخ"_qs, u"الفاتورة"_qs, u"الإجمالي"_qs, u"الحالة"_qs},
         {{u"2024-03-09"_qs, u"INV-9"_qs, u"*12,500.50*"_qs, u"مرحّلة"_qs},
          {u"2024-03-06"_qs, u"-"_qs, u"*3,000.00*"_qs, u"ملغاة"_qs},
          {u"2024-03-04"_qs, u"-"_qs, u"*1,000.00*"_qs, u"مرحّلة"_qs}},
         {u"إجمالي المشتريات المرحّلة: "_qs + q("13,500.50")}},
        {"waste: reasons as labels, an unknown one as stored, a missing cost",
         [&] {
             // Only the recorded cost of 750 reaches the total. The row without a cost adds
             // nothing.
             return rsWasteReport({rsLedgerWaste("beef", 250, "spoilage", 750.0),
                                   rsLedgerWaste("oil", 1000, "fell_down", std::nullopt)},
                                  basis);
         },
         {u"التاريخ"_qs, u"المادة"_qs, u"الكمية"_qs, u"السبب"_qs, u"التكلفة"_qs},
         {{u"2024-03-08 21:05"_qs, u"لحم"_qs, q("250 g"), u"تلف"_qs, u"750.00[red]"_qs},
          {u"2024-03-08 21:05"_qs, u"زيت"_qs, q("1 L"), u"fell_down"_qs, u"—"_qs}},
         {u"إجمالي تكلفة الهدر التشغيلي: "_qs + q("750.00") + u" (منفصل عن هدر الوصفة)"_qs}},
        {"expenses: categories in the order met, net operating profit",
         [&] {
             // Rent is merged as 5000 + 1000 = 6000 at the place it first appears. An unknown
             // category such as "tips" keeps its stored key. Materials cost is the sum of the
             // usage costs, 300 + 2700 = 3000. Gross is 12500 − 3000 = 9500, expenses total
             // 6350.50, and net is 9500 − 6350.50 = 3149.50.
             return rsExpensesReport({rsLedgerExpense("rent", 5000), rsLedgerExpense("gas", 250.5),
                                      rsLedgerExpense("rent", 1000), rsLedgerExpense("tips", 100)},
                                     12500, rsLedgerUsage());
         },
         {u"الفئة"_qs, u"المبلغ"_qs},
         {{u"إيجار"_qs, u"*6,000.00*"_qs}, {u"غاز"_qs, u"*250.50*"_qs}, {u"tips"_qs, u"*100.00*"_qs}},
         rsExpensesFooter("12,500.00", "3,000.00", "9,500.00", "6,350.50", "3,149.50")},
        {"expenses of an empty period still give the four lines",
         [&] { return rsExpensesReport({}, 0, {}); },
         {},
         {},
         rsExpensesFooter("0.00", "0.00", "0.00", "0.00", "0.00")},
        {"audit: the new value, else the old one, else a dash; no footer",
         [&] {
             // The DELETE row shows its old value because the new one is absent. NOTE has neither
             // value, so it shows "-".
             return rsAuditReport({rsLedgerAudit("UPDATE", u"{\"a\":1}"_qs, u"{\"a\":2}"_qs),
                                   rsLedgerAudit("DELETE", u"{\"a\":2}"_qs, std::nullopt),
                                   rsLedgerAudit("NOTE", std::nullopt, std::nullopt)});
         },
         {u"الوقت"_qs, u"الإجراء"_qs, u"الكيان"_qs, u"التفاصيل"_qs},
         {{u"2024-03-09 07:30"_qs, u"*UPDATE*"_qs, u"material"_qs, u"{\"a\":2}"_qs},
          {u"2024-03-09 07:30"_qs, u"*DELETE*"_qs, u"material"_qs, u"{\"a\":2}"_qs},
          {u"2024-03-09 07:30"_qs, u"*NOTE*"_qs, u"material"_qs, u"-"_qs}},
         {}},
    };
    // Each case runs under its own trace name, so a failure names the case that broke.
    for (const RsReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RsReport report = c.build();
        if (!c.headers.isEmpty()) {
            EXPECT_EQ(report.headers, c.headers);
        }
        std::vector<QStringList> seen;
        for (const std::vector<RsCell>& row : report.rows) {
            // Every row must carry exactly one cell per header, so a builder cannot silently drop
            // or add a column.
            EXPECT_EQ(row.size(), size_t(report.headers.size())) << "a cell per header";
            QStringList cells;
            for (const RsCell& cell : row)
                cells.append(rsSeenCell(cell));
            seen.push_back(cells);
        }
        EXPECT_EQ(seen, c.rows);
        EXPECT_EQ(report.footer, c.footer);
    }
}
