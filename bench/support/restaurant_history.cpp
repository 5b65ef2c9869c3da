/*
 * Lays down a restaurant's history in a database file for the benchmarks. The schema is created
 * through AppDatabase, then a direct SQLite connection writes every row in one transaction with
 * journaling and syncing off. writeRestaurantHistory writes the master data, then walks the days
 * in order, calling writeDay for each and writeCount on every thirtieth day counted back from the
 * last. All of these write through one HistoryWriter, whose prepared statements and counters carry
 * over from day to day. Sale, purchase, waste and count ids are built from the day number, but
 * movement and audit ids come from running counters and so depend on how much was written before.
 */
#include "support/restaurant_history.h"

#include "database/app_database.h"
#include "support/bare_sqlite.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <vector>

namespace norvelle::bench {

namespace {

// Ids shaped like the version 4 UUIDs the service gives new rows.
QByteArray historyId(char kind, qint64 n)
{
    // The number is zero-padded to ten digits and followed by a fixed tail, giving 36 characters
    // while the number has at most ten digits: historyId('m', 42) is
    // "0000000042-mb7e-4a3f-9c2e-00000000001". The kind letter keeps ids of different tables apart
    // when their numbers coincide.
    return QByteArray::number(n).rightJustified(10, '0') + "-" + kind + "b7e-4a3f-9c2e-00000000001";
}

QByteArray materialKey(int m)
{
    return historyId('m', m);
}

QByteArray warehouseKey(int w)
{
    return historyId('w', w);
}

QByteArray productKey(int p)
{
    return historyId('p', p);
}

// The statements of every table the history fills.
struct HistoryWriter {
    // db is declared before the statements, and members are initialized in declaration order, so
    // each BareInsert is prepared with the connection already set. Moving db below them would
    // prepare against an uninitialized pointer.
    sqlite3* db;
    QByteArray tenant = RestaurantHistory::kTenant;
    // Every statement is prepared when the writer is built, so the tables must already exist by
    // then.
    BareInsert event{db, "INSERT INTO local_sale_events (beneficiary_id, event_id, device_id, sequence_number, "
                         "invoice_number, shift_id, employee_id, total_amount, payment_method, status, currency_code, "
                         "exchange_rate, base_amount, created_at) VALUES (?1, ?2, 'dev', ?3, ?4, 'shift', 'emp', ?5, "
                         "'cash', ?6, ?7, ?8, ?9, ?10)"};
    BareInsert item{db, "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"};
    // total_cost is computed by SQLite from the bound quantity and unit cost, as ?9 * ?10.
    BareInsert theoretical{db, "INSERT INTO local_rs_theoretical (id, beneficiary_id, sale_event_id, sale_item_id, "
                               "product_id, recipe_id, material_id, warehouse_id, quantity, unit_cost, total_cost, "
                               "consumed_at, reversed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?9 * ?10, ?11, ?12)"};
    // Movements store abs(quantity) times the unit cost, so an outflow of -300 g at 0.003 costs
    // 0.9, with the same sign as an inflow.
    BareInsert movement{db, "INSERT INTO local_rs_movements (beneficiary_id, id, material_id, warehouse_id, "
                            "movement_type, quantity, unit_cost, total_cost, reference_type, reference_id, "
                            "movement_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, abs(?6) * ?7, ?8, ?9, ?10)"};
    BareInsert purchase{db, "INSERT INTO local_rs_purchases (beneficiary_id, id, purchase_date, warehouse_id, total, "
                            "status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?3)"};
    BareInsert waste{db, "INSERT INTO local_rs_waste (beneficiary_id, id, material_id, warehouse_id, quantity, reason, "
                         "cost, waste_date) VALUES (?1, ?2, ?3, ?4, ?5, 'spoilage', ?6, ?7)"};
    BareInsert count{db, "INSERT INTO local_rs_counts (beneficiary_id, id, warehouse_id, count_date, status) "
                         "VALUES (?1, ?2, ?3, ?4, 'approved')"};
    BareInsert countItem{db, "INSERT INTO local_rs_count_items (id, count_id, material_id, theoretical_qty, actual_qty, "
                             "unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, 0.003)"};
    BareInsert expense{db, "INSERT INTO local_rs_expenses (beneficiary_id, id, category, amount, expense_date, status) "
                           "VALUES (?1, ?2, 'rent', ?3, ?4, ?5)"};
    BareInsert audit{db, "INSERT INTO local_rs_audit (beneficiary_id, id, action, entity_type, entity_id, new_value, "
                         "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"};
    // These are running counts: movements numbers the 'v' ids and ends as the history's movement
    // count, and rows numbers the audit 'a' ids. Both are pre-incremented, so the first ids use 1.
    qint64 movements = 0;
    qint64 rows = 0;

    void move(const QByteArray& material, int warehouse, const char* type, double quantity, double cost,
              const char* referenceType, const QByteArray& referenceId, qint64 at)
    {
        // Every movement goes through here, so the counter sees each one; the warehouse is passed
        // as an index and turned into its key.
        movement.text(1, tenant)
            .text(2, historyId('v', ++movements))
            .text(3, material)
            .text(4, warehouseKey(warehouse))
            .text(5, type)
            .real(6, quantity)
            .real(7, cost)
            .text(8, referenceType)
            .text(9, referenceId)
            .integer(10, at);
        movement.run();
    }

    void audited(const char* action, const char* entity, const QByteArray& id, qint64 at)
    {
        audit.text(1, tenant).text(2, historyId('a', ++rows)).text(3, action).text(4, entity).text(5, id);
        // Each audit entry stores the text "1.0" as its new value.
        audit.text(6, "1.0").integer(7, at).run();
    }
};

void writeMasterData(sqlite3* db, qint64 since)
{
    const QByteArray tenant = RestaurantHistory::kTenant;
    BareInsert warehouse(db, "INSERT INTO local_rs_warehouses (beneficiary_id, id, name, is_default, created_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
    BareInsert material(db, "INSERT INTO local_rs_materials (beneficiary_id, id, name, base_unit, package_quantity, "
                            "package_price, reorder_level, average_cost, created_at, updated_at) "
                            "VALUES (?1, ?2, ?3, 'g', 1000.0, 4.0, ?4, ?5, ?6, ?6)");
    BareInsert product(db, "INSERT INTO local_products (beneficiary_id, id, name, price, updated_at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)");
    BareInsert recipe(db, "INSERT INTO local_rs_recipes (beneficiary_id, id, product_id, version_number, name, "
                          "yield_quantity, effective_from, created_at) VALUES (?1, ?2, ?3, 1, ?4, 1.0, ?5, ?5)");
    BareInsert line(db, "INSERT INTO local_rs_recipe_items (id, recipe_id, material_id, quantity, unit) "
                        "VALUES (?1, ?2, ?3, 150.0, 'g')");
    for (int w = 0; w < RestaurantHistory::kWarehouses; ++w)
        warehouse.text(1, tenant).text(2, warehouseKey(w)).text(3, "مخزن " + QByteArray::number(w))
            .integer(4, w == 0 ? 1 : 0).integer(5, since).run();
    // Every third material gets a reorder level of 5000 and the rest get 0; all start with an
    // average cost of 0.003.
    for (int m = 0; m < RestaurantHistory::kMaterials; ++m)
        material.text(1, tenant).text(2, materialKey(m)).text(3, "مادة " + QByteArray::number(m))
            .real(4, m % 3 == 0 ? 5000.0 : 0.0).real(5, 0.003).integer(6, since).run();
    // Recipes take effect from the fixed y2000 timestamp rather than from the history's first day.
    const qint64 y2000 = QDate(2000, 1, 1).startOfDay().toSecsSinceEpoch();
    for (int p = 0; p < RestaurantHistory::kProducts; ++p) {
        const QByteArray recipeId = historyId('r', p);
        product.text(1, tenant).text(2, productKey(p)).text(3, "منتج " + QByteArray::number(p))
            .real(4, 5.0 + p % 20).integer(5, since).run();
        recipe.text(1, tenant).text(2, recipeId).text(3, productKey(p)).text(4, "وصفة").integer(5, y2000).run();
        // Each product's recipe has one line: 150 g of material p * 5 modulo the material count.
        // writeDay books the product's consumption against this same material.
        line.text(1, historyId('l', p)).text(2, recipeId).text(3, materialKey(p * 5 % RestaurantHistory::kMaterials)).run();
    }
}

// One day: its sales with their consumption, then the day's purchases,
// waste, transfers, expenses and (every 30 days back from the last) a count
// of every material of the default warehouse. `day` counts from the
// history's first day of all; the same day writes the same rows in every
// file.
void writeDay(HistoryWriter& w, int day, const QDate& date)
{
    // Sales open at 08:00 and are spread evenly over fourteen hours: sale i falls at open + i *
    // 50400 / kSalesPerDay seconds, using integer division.
    const qint64 open = date.startOfDay().toSecsSinceEpoch() + 8 * 3600;
    constexpr int kSales = RestaurantHistory::kSalesPerDay;
    for (int i = 0; i < kSales; ++i) {
        // n numbers sales across all days, so sale, line and theoretical ids stay distinct between
        // days and depend only on the day number.
        const qint64 n = qint64(day) * kSales + i;
        const qint64 at = open + qint64(i) * (14 * 3600) / kSales;
        // Every tenth sale is in dollars at rate 600 and every 500th is refunded. Sale n = 0 is
        // both, so the first day of the full history begins with a refunded dollar sale.
        const bool dollars = n % 10 == 0;
        const bool refunded = n % 500 == 0;
        const double rate = dollars ? 600.0 : 1.0;
        const QByteArray sale = historyId('s', n);
        double total = 0.0;
        for (int k = 0; k < 3; ++k) {
            // The three lines pick products (n*7 + k*13) modulo the product count, with quantities
            // alternating between 1 and 2. For n = 0 that is products 0, 13 and 26 (modulo the
            // count) with quantities 1, 2 and 1.
            const int p = int((n * 7 + k * 13) % RestaurantHistory::kProducts);
            const double quantity = 1 + (n + k) % 2;
            // A dollar price is the local price divided by the rate, and base_amount multiplies
            // the total back by the rate, so base amounts equal those of a local sale of the same
            // lines.
            const double price = (5.0 + p % 20) / rate;
            const QByteArray line = historyId('i', n * 3 + k);
            const QByteArray material = materialKey(p * 5 % RestaurantHistory::kMaterials);
            total += quantity * price;
            w.item.text(1, line).text(2, sale).text(3, productKey(p)).real(4, quantity).real(5, price)
                .real(6, quantity * price).run();
            w.theoretical.text(1, historyId('t', n * 3 + k)).text(2, w.tenant).text(3, sale).text(4, line)
                .text(5, productKey(p)).text(6, historyId('r', p)).text(7, material).text(8, warehouseKey(0))
                .real(9, 150.0 * quantity).real(10, 0.003).integer(11, at).integer(12, refunded ? 1 : 0).run();
            // Each line consumes 150 g per unit from the default warehouse. A refund adds a RETURN
            // of the same amount a minute later and marks the theoretical row reversed.
            w.move(material, 0, "SALE_THEORETICAL", -150.0 * quantity, 0.003, "sale", sale, at);
            if (refunded)
                w.move(material, 0, "RETURN", 150.0 * quantity, 0.003, "sale_return", sale, at + 60);
        }
        // The event row is written after its lines because its total is their sum.
        w.event.text(1, w.tenant).text(2, sale).integer(3, n + 1).text(4, QByteArray::number(n + 1))
            .real(5, total).text(6, refunded ? "refunded" : "completed").text(7, dollars ? "USD" : "SDG")
            .real(8, rate).real(9, total * rate).integer(10, at).run();
    }

    // Purchases and expenses fall at 22:00, the close of the fourteen-hour day, with waste and
    // transfers one and two minutes later.
    const qint64 evening = open + 14 * 3600;
    QByteArray invoice;
    int invoiceLines = 0;
    for (int m = 0; m < RestaurantHistory::kMaterials; ++m) {
        const QByteArray material = materialKey(m);
        // A material is bought on days where m + day is a multiple of 15, so each material is
        // bought every fifteenth day and the materials' purchases are staggered across the days.
        if ((m + day) % 15 == 0) {
            // Lines are grouped twenty to an invoice: the first matching material opens an invoice
            // header, and the 21st, 41st and so on open the next. The lines in between reference
            // the last invoice opened.
            if (invoiceLines++ % 20 == 0) {
                invoice = historyId('b', qint64(day) * 1000 + m);
                w.purchase.text(1, w.tenant).text(2, invoice).integer(3, evening).text(4, warehouseKey(m % 4 == 1 ? 1 : 0))
                    .real(5, 540.0).text(6, m % 97 == 0 ? "voided" : "posted").run();
                w.audited("Purchase created", "purchase", invoice, evening);
            }
            // Each purchase brings 9000 g at a cost that steps with the day from 0.002 to 0.0026.
            w.move(material, m % 4 == 1 ? 1 : 0, "PURCHASE", 9000.0, 0.002 + 0.0001 * (day % 7), "purchase", invoice,
                   evening);
        }
        // Each material has 100 g of waste every thirtieth day and a 500 g transfer from warehouse
        // 1 to the default every sixtieth day; both legs of a transfer share one id.
        if ((m + day) % 30 == 7) {
            const QByteArray id = historyId('x', qint64(day) * 10000 + m);
            w.waste.text(1, w.tenant).text(2, id).text(3, material).text(4, warehouseKey(0)).real(5, 100.0)
                .real(6, 0.3).integer(7, evening + 60).run();
            w.move(material, 0, "WASTE", -100.0, 0.003, "waste", id, evening + 60);
            w.audited("Waste recorded", "waste", id, evening + 60);
        }
        if ((m + day) % 60 == 11) {
            const QByteArray id = historyId('y', qint64(day) * 10000 + m);
            w.move(material, 1, "TRANSFER_OUT", -500.0, 0.003, "transfer", id, evening + 120);
            w.move(material, 0, "TRANSFER_IN", 500.0, 0.003, "transfer", id, evening + 120);
            w.audited("Stock transferred", "transfer", id, evening + 120);
        }
    }
    // Ten expenses are written a day, the last one voided, each with its own audit entry.
    for (int e = 0; e < 10; ++e) {
        const QByteArray id = historyId('e', qint64(day) * 10 + e);
        w.expense.text(1, w.tenant).text(2, id).real(3, 50.0 + e).integer(4, evening + e)
            .text(5, e == 9 ? "voided" : "posted").run();
        w.audited("Expense created", "expense", id, evening + e);
    }
}

void writeCount(HistoryWriter& w, int day, qint64 at)
{
    // The count falls at 23:00 on its day and lists every material with a theoretical 1000 g. Even
    // materials are counted at 995 and get a -5 g COUNT_ADJUSTMENT; odd ones match and get no
    // movement.
    const QByteArray id = historyId('c', day);
    w.count.text(1, w.tenant).text(2, id).text(3, warehouseKey(0)).integer(4, at).run();
    for (int m = 0; m < RestaurantHistory::kMaterials; ++m) {
        const bool short5 = m % 2 == 0;
        w.countItem.text(1, historyId('k', qint64(day) * 10000 + m)).text(2, id).text(3, materialKey(m))
            .real(4, 1000.0).real(5, short5 ? 995.0 : 1000.0).run();
        if (short5)
            w.move(materialKey(m), 0, "COUNT_ADJUSTMENT", -5.0, 0.003, "count", id, at);
    }
    w.audited("Inventory counted", "count", id, at);
}

} // namespace

// Returns a 36-character id in the 8-4-4-4-12 form that depends only on kind and n. The kind fills
// the top byte before mixing, so equal numbers of different kinds give different ids, and the low
// half is mixed from the high half.
QByteArray tillId(char kind, qint64 n)
{
    // Two rounds of a 64-bit mix of the kind and the number.
    const auto mix = [](quint64 x) {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    const quint64 high = mix((quint64(quint8(kind)) << 56) ^ quint64(n));
    const quint64 low = mix(high ^ 0x5851f42d4c957f2dULL);
    const QByteArray hex = (QByteArray::number(high, 16).rightJustified(16, '0')
                            + QByteArray::number(low, 16).rightJustified(16, '0'));
    // The third group is forced to start with 4, and hex digit 12 is dropped to make room. The
    // fourth group starts with one of 8, 9, a or b, picked by the character code of hex digit 16
    // modulo 4 (a '0', code 48, gives '8'); digit 16 itself is not used again.
    QByteArray id = hex.mid(0, 8) + '-' + hex.mid(8, 4) + "-4" + hex.mid(13, 3) + '-';
    id += "89ab"[hex.at(16) % 4];
    id += hex.mid(17, 3) + '-' + hex.mid(20, 12);
    return id;
}

QString RestaurantHistory::defaultWarehouse()
{
    // Warehouse 0 is the one writeMasterData marks as default, and the one that sales, waste and
    // counts use.
    return QString::fromLatin1(warehouseKey(0));
}

RestaurantHistory writeRestaurantHistory(const QString& path, int days)
{
    {
        // The AppDatabase is opened, queried once and destroyed inside this block, before the file
        // is opened directly, so the tables the statements below need are in place.
        AppDatabase schema(path);
        QCoro::waitFor(schema.customSelect(QStringLiteral("PRAGMA user_version")));
    }
    sqlite3* db = nullptr;
    checkSqlite(sqlite3_open(path.toUtf8().constData(), &db), db);
    // One transaction with no journal and no sync writes the whole history; any failing step
    // aborts the process through checkSqlite.
    checkSqlite(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db);
    RestaurantHistory history;
    history.path = path;
    history.days = days;
    {
        // Day numbers count from the first day of the longest history, so
        // the last days of a short file are those of the long one.
        constexpr int kAllDays = 730;
        // With days = 30, first is kLastDay minus 29 and the loop writes day numbers 700 to 729;
        // with days = 730 it writes 0 to 729.
        const QDate first = RestaurantHistory::kLastDay.addDays(-(days - 1));
        writeMasterData(db, first.startOfDay().toSecsSinceEpoch());
        // The writer lives in this block so its statements are finalized before COMMIT and
        // sqlite3_close; sqlite3_close does not complete while prepared statements remain.
        HistoryWriter writer{db};
        for (int d = 0; d < days; ++d) {
            const int day = kAllDays - days + d;
            const QDate date = first.addDays(d);
            writeDay(writer, day, date);
            // Counts fall on day 729 and on every thirtieth day before it that the file holds: day
            // 729 alone for 30 days, days 729 and 699 for 60.
            if ((kAllDays - 1 - day) % 30 == 0)
                writeCount(writer, day, date.startOfDay().toSecsSinceEpoch() + 23 * 3600);
        }
        // Sale lines are counted from the loop's shape, three per sale. Movements come from the
        // writer's counter, which also includes purchases, waste, transfers, returns and count
        // adjustments.
        history.saleLines = qint64(days) * RestaurantHistory::kSalesPerDay * 3;
        history.movements = writer.movements;
    }
    checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return history;
}

} // namespace norvelle::bench
