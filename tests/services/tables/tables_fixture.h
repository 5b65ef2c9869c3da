/*
 * Gives the table-service tests a gtest fixture over PosFixture's database. SetUp seeds the rows;
 * cashier() and client() then build a TableService, and the query helpers await single reads so
 * tests can assert on what the service wrote. RecordingLanClient stands in for a client device's
 * link: it keeps each action with a count of matching local rows, and answers host close requests
 * with a fixed closed result. Both kinds of service share one SaleService, and closeCash hands
 * them the products map that addProduct fills.
 */
#pragma once

// A main cashier's or a client device's table service over a fresh database
// with one open shift, two tables and three products; ids count up.

#include "services/pos/pos_fixture.h"
#include "services/link/lan_link_client.h"
#include "services/pos/sale_service.h"
#include "services/tables/table_service.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace norvelle {
// Lets gtest print these rows through their toString in failure messages.
inline void PrintTo(const LocalTableOrderItem& i, std::ostream* out)
{
    *out << i.toString().toStdString();
}
inline void PrintTo(const LocalTableSession& s, std::ostream* out)
{
    *out << s.toString().toStdString();
}
} // namespace norvelle

namespace norvelle::testing {

// A client device's LAN link that keeps what it is handed, with the rows the
// device's own database held for the action's id at that moment.
class RecordingLanClient final : public LanLinkClient {
public:
    struct Sent {
        QString action;
        nlohmann::ordered_json payload;
        int localRowsWithId = 0; // sessions and lines carrying payload "id"
    };

    explicit RecordingLanClient(std::shared_ptr<AppDatabase> db)
        : LanLinkClient(db, PreferencesStore::inMemory()), m_db(std::move(db))
    {
    }

    void sendAction(QString action, nlohmann::ordered_json payload) override
    {
        // value() falls back to an empty id when the payload has no "id" key.
        const QString id = QString::fromStdString(payload.value("id", std::string()));
        auto future = m_db->runFuture([db = m_db.get(), id](db::Session& s) {
            auto& sessions = db->localTableSessions();
            auto& items = db->localTableOrderItems();
            // Adds matching session rows and matching order-line rows: an id held by one session
            // and no line gives 1.
            return int(s.get(db::select(sessions).where(sessions.id.equals(id))).size() +
                       s.get(db::select(items).where(items.id.equals(id))).size());
        });
        // Blocks until the count is done, so the recorded number reflects the database at the
        // moment of sending, before the caller moves on.
        future.waitForFinished();
        sent.push_back({std::move(action), std::move(payload), future.result()});
    }

    // The unnamed parameters are ignored. Five of the arguments are kept as JSON in closeRequests,
    // and the answer is always a closed result with sale id "POS-HOST-7", whatever session is
    // named.
    QCoro::Task<TableCloseResult> closeSessionOnHost(QString sessionId, QString paymentMethod, double discountAmount,
                                                     QString currencyCode, QString, double exchangeRate,
                                                     std::optional<QString>, std::optional<QString>) override
    {
        closeRequests.push_back({{"sessionId", sessionId.toStdString()},
                                 {"paymentMethod", paymentMethod.toStdString()},
                                 {"discountAmount", discountAmount},
                                 {"currencyCode", currencyCode.toStdString()},
                                 {"exchangeRate", exchangeRate}});
        co_return TableCloseResult::closed(SaleResult::recorded(QStringLiteral("POS-HOST-7")));
    }

    std::vector<Sent> sent;
    std::vector<nlohmann::ordered_json> closeRequests;

private:
    std::shared_ptr<AppDatabase> m_db;
};

class TablesFixture : public PosFixture {
protected:
    // Only rice is given the unit "kg"; tea and soup take the "piece" default. Each product is
    // also kept in a member and in the products map.
    void SetUp() override
    {
        addShift(QStringLiteral("shift-1"), QStringLiteral("t1"));
        addTable(QStringLiteral("table-1"), QStringLiteral("1"));
        addTable(QStringLiteral("table-2"), QStringLiteral("2"));
        tea = addProduct(QStringLiteral("tea"), QStringLiteral("شاي"), 5.0);
        rice = addProduct(QStringLiteral("rice"), QStringLiteral("أرز"), 12.5, QStringLiteral("kg"));
        soup = addProduct(QStringLiteral("soup"), QStringLiteral("شوربة"), 8.0);
    }

    // The main cashier's service: no LAN link client.
    TableService& cashier() { return make<TableService>(database, saleService, QStringLiteral("t1"), nullptr, ids(), clock); }
    // A client device's service: no tenant, the recording LAN link client.
    TableService& client() { return make<TableService>(database, saleService, std::nullopt, lanClient, ids(), clock); }

    // The companion builds the row, and status is overwritten before the insert.
    void addTable(const QString& id, const QString& number, const QString& status = QStringLiteral("available"))
    {
        auto row = LocalTablesCompanion::insert(id, number, clock->now());
        row.status = status;
        await(db.insert(row));
    }

    // Reads the row back after inserting, so the returned product carries whatever the database
    // filled in. value() throws if the row is missing.
    LocalProduct addProduct(const QString& id, const QString& name, double price,
                            const QString& unit = QStringLiteral("piece"))
    {
        auto row = LocalProductsCompanion::insert(id, name, price, clock->now());
        row.unit = unit;
        await(db.insert(row));
        auto& p = db.localProducts();
        const LocalProduct product = await(db.getSingleOrNull(db::select(p).where(p.id.equals(id)))).value();
        products.insert(id, product);
        return product;
    }

    // Uses value(), so a missing id throws here, while session() and line() return an empty
    // optional.
    LocalTable table(const QString& id)
    {
        auto& t = db.localTables();
        return await(db.getSingleOrNull(db::select(t).where(t.id.equals(id)))).value();
    }
    std::optional<LocalTableSession> session(const QString& id)
    {
        auto& s = db.localTableSessions();
        return await(db.getSingleOrNull(db::select(s).where(s.id.equals(id))));
    }
    std::optional<LocalTableOrderItem> line(const QString& id)
    {
        auto& i = db.localTableOrderItems();
        return await(db.getSingleOrNull(db::select(i).where(i.id.equals(id))));
    }
    std::vector<LocalSaleEvent> salesOfSession(const QString& sessionId)
    {
        auto& e = db.localSaleEvents();
        return await(db.get(db::select(e).where(e.tableSessionId.equals(sessionId))));
    }
    std::vector<LocalSaleItem> itemsOfSale(const QString& eventId)
    {
        auto& i = db.localSaleItems();
        return await(db.get(db::select(i).where(i.saleEventId.equals(eventId))));
    }
    // Loads every row of the table and counts them in memory.
    template <typename Table>
    size_t count(Table& table)
    {
        return await(db.get(db::select(table))).size();
    }

    // Closes by cash with the given discount, defaulting to 0. It passes nullopt for both optional
    // arguments and the fixture's products map.
    TableCloseResult closeCash(TableService& service, const QString& sessionId, double discount = 0.0)
    {
        return await(service.closeSession(sessionId, QStringLiteral("cash"), discount, std::nullopt, std::nullopt,
                                          products));
    }

    LocalProduct tea, rice, soup;
    ProductsById products;
    // Built when the fixture is constructed, before SetUp, and shared by every service that
    // cashier() or client() makes.
    std::shared_ptr<SaleService> saleService =
        std::make_shared<SaleService>(database, QStringLiteral("t1"), ids(), clock, host);
    // Uses the fixture's database, so its row counts see what the client service wrote before
    // sending.
    std::shared_ptr<RecordingLanClient> lanClient = std::make_shared<RecordingLanClient>(database);
};

} // namespace norvelle::testing
