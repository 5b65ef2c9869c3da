// A main cashier and client devices as processes on loopback, each with its
// own database and preferences: a waiter signs in on a client through the
// main cashier, serves a table there, and the table is closed from either
// side. The sale must exist once, on the main cashier only, and every
// database must agree on the table afterwards.

#include "services/link/e2e/peer_process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace norvelle::testing;
using json = nlohmann::ordered_json;

namespace {

const json* rowWithId(const json& rows, const std::string& id)
{
    for (const json& row : rows)
        if (row.value("id", "") == id)
            return &row;
    return nullptr;
}

// The rows of one list of a device's state that belong to the session.
json rowsOfSession(const json& state, const char* list, const char* key, const std::string& sessionId)
{
    json rows = json::array();
    for (const json& row : state[list])
        if (row[key] == sessionId)
            rows.push_back(row);
    return rows;
}

json linesOfSession(const json& state, const std::string& sessionId)
{
    return rowsOfSession(state, "lines", "sessionId", sessionId);
}

// The table is free again and the session is closed, as this device sees it.
bool closedOn(const json& state, const std::string& sessionId)
{
    const json* session = rowWithId(state["sessions"], sessionId);
    const json* table = rowWithId(state["tables"], "table-1");
    return session && (*session)["status"] == "closed" && (*session)["closed"] == true && table &&
           (*table)["status"] == "available";
}

class LinkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.emplace(dir.filePath(QStringLiteral("cashier")), QStringList{QStringLiteral("host")});
        const auto ready = host->answer(15000);
        ASSERT_TRUE(ready && ready->contains("port") && ready->contains("token")) << (ready ? ready->dump() : "no answer");
        ASSERT_GT((*ready)["port"].get<int>(), 0) << "the main cashier found no port";

        hostPort = QString::number((*ready)["port"].get<int>());
        hostToken = QString::fromStdString((*ready)["token"].get<std::string>());
        linkDevice(client, QStringLiteral("waiter-device"));
    }

    // A client device of the main cashier, with the waiter signed in and the
    // main cashier's table and open shift in its copy.
    void linkDevice(std::optional<PeerProcess>& device, const QString& folder)
    {
        device.emplace(dir.filePath(folder), QStringList{QStringLiteral("client"), hostPort, hostToken});
        const auto linked = device->answer(15000);
        ASSERT_EQ(linked, json({{"connected", true}}));

        // Signed in against the main cashier's staff row: the client has
        // no password of its own for this waiter.
        const auto signedIn = device->ask(QStringLiteral("login 0912000001 1234"), 15000);
        ASSERT_TRUE(signedIn);
        ASSERT_EQ((*signedIn)["employeeId"], "waiter-1") << signedIn->dump();

        const auto mirrored = device->dumpUntil([](const json& s) {
            return rowWithId(s["tables"], "table-1") && s["openShift"] == "shift-1";
        });
        ASSERT_TRUE(mirrored && rowWithId((*mirrored)["tables"], "table-1")) << (mirrored ? mirrored->dump() : "");
        ASSERT_EQ((*mirrored)["openShift"], "shift-1");
    }

    // Opens table-1 on the client, orders 2 and then 1 tea, and waits until
    // the main cashier has replayed both lines. The session's id.
    std::string serveTableOnClient()
    {
        const auto opened = client->ask(QStringLiteral("open table-1"));
        if (!opened || !opened->contains("sessionId")) {
            ADD_FAILURE() << (opened ? opened->dump() : "no answer to open");
            return {};
        }
        const std::string sessionId = (*opened)["sessionId"];
        const QString session = QString::fromStdString(sessionId);
        EXPECT_EQ(client->ask(QStringLiteral("add %1 tea 2").arg(session)), json::object());
        EXPECT_EQ(client->ask(QStringLiteral("add %1 tea 1").arg(session)), json::object());

        const auto replayed = host->dumpUntil([&](const json& s) {
            const json* row = rowWithId(s["sessions"], sessionId);
            return row && (*row)["status"] == "open" && linesOfSession(s, sessionId).size() == 2;
        });
        EXPECT_TRUE(replayed && linesOfSession(*replayed, sessionId).size() == 2)
            << (replayed ? replayed->dump() : "no answer");
        return sessionId;
    }

    // Every device holds the same tables, sessions and lines as the main
    // cashier, and only the main cashier holds the sale.
    void expectDevicesAgree(const std::string& sessionId, const std::string& invoiceNumber, double total = 15.0)
    {
        const auto onHost = host->ask(QStringLiteral("dump"));
        ASSERT_TRUE(onHost);
        ASSERT_TRUE(closedOn(*onHost, sessionId)) << onHost->dump();
        for (std::optional<PeerProcess>* device : {&client, &secondClient}) {
            if (!*device)
                continue;
            const auto onClient = (*device)->dumpUntil([&](const json& s) {
                return closedOn(s, sessionId) && s["sessions"] == (*onHost)["sessions"] &&
                       s["lines"] == (*onHost)["lines"];
            });
            ASSERT_TRUE(onClient);
            ASSERT_TRUE(closedOn(*onClient, sessionId)) << "the client never saw the close: " << onClient->dump();
            for (const char* list : {"tables", "sessions", "lines"})
                EXPECT_EQ((*onClient)[list], (*onHost)[list]) << list;
            EXPECT_EQ((*onClient)["sales"], json::array()) << "a client device never records a sale";
        }

        const json sales = rowsOfSession(*onHost, "sales", "tableSessionId", sessionId);
        ASSERT_EQ(sales.size(), 1u) << onHost->dump();
        EXPECT_EQ(sales[0]["invoiceNumber"], invoiceNumber);
        EXPECT_EQ(sales[0]["employeeId"], "waiter-1");
        EXPECT_DOUBLE_EQ(sales[0]["totalAmount"].get<double>(), total);
    }

    QTemporaryDir dir;
    QString hostPort;
    QString hostToken;
    std::optional<PeerProcess> host;
    std::optional<PeerProcess> client;
    std::optional<PeerProcess> secondClient;
};

TEST_F(LinkEndToEnd, ClientClosesTableIntoOneSaleOnTheMainCashier)
{
    const std::string sessionId = serveTableOnClient();
    ASSERT_FALSE(sessionId.empty());
    const QString close = QStringLiteral("close ") + QString::fromStdString(sessionId);

    // The client's close waits up to 20 s for the main cashier's answer.
    const auto closed = client->ask(close, 25000);
    ASSERT_TRUE(closed);
    ASSERT_EQ((*closed)["success"], true) << closed->dump();
    const std::string invoice = (*closed)["invoiceNumber"];
    EXPECT_FALSE(invoice.empty());

    // Asked again (an answer lost on the way), the main cashier records
    // nothing new and repeats the first invoice number.
    const auto again = client->ask(close, 25000);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, json({{"success", true}, {"error", nullptr}, {"invoiceNumber", invoice}}));

    expectDevicesAgree(sessionId, invoice);
}

TEST_F(LinkEndToEnd, MainCashierClosesTableAndClientMirrorsIt)
{
    const std::string sessionId = serveTableOnClient();
    ASSERT_FALSE(sessionId.empty());

    const auto closed = host->ask(QStringLiteral("close ") + QString::fromStdString(sessionId), 15000);
    ASSERT_TRUE(closed);
    ASSERT_EQ((*closed)["success"], true) << closed->dump();

    expectDevicesAgree(sessionId, (*closed)["invoiceNumber"]);
}

TEST_F(LinkEndToEnd, BothSidesClosingAtOnceWhileTheInvoicePrintsRecordOneSale)
{
    const std::string sessionId = serveTableOnClient();
    ASSERT_FALSE(sessionId.empty());
    const QString close = QStringLiteral("close ") + QString::fromStdString(sessionId);

    // The main cashier has no printer: the invoice of the device's close
    // goes to its print dialog, whose event loop turns while the main
    // cashier's own close comes in.
    client->send(close);
    host->send(close);
    const auto onClient = client->answer(25000);
    const auto onHost = host->answer(25000);
    ASSERT_TRUE(onClient && onHost);
    ASSERT_EQ((*onClient)["success"], true) << onClient->dump();
    ASSERT_EQ((*onHost)["success"], true) << onHost->dump();
    EXPECT_EQ((*onClient)["invoiceNumber"], (*onHost)["invoiceNumber"]);

    expectDevicesAgree(sessionId, (*onHost)["invoiceNumber"]);
    // Still serving, with the invoice printed.
    const auto after = host->dumpUntil([](const json& s) { return s.value("printed", 0) >= 1; });
    ASSERT_TRUE(after) << "the main cashier stopped answering";
    EXPECT_GE(after->value("printed", 0), 1);
}

TEST_F(LinkEndToEnd, AnOfflineDevicesOrdersOnATableOpenedMeanwhileReachItsBill)
{
    linkDevice(secondClient, QStringLiteral("second-device"));
    ASSERT_EQ(secondClient->ask(QStringLiteral("offline")), json::object());

    // Offline, the second device opens table 1 and orders 7 teas: they wait
    // in its queue while the first device opens the same table on the main
    // cashier and orders 3.
    const auto opened = secondClient->ask(QStringLiteral("open table-1"));
    ASSERT_TRUE(opened && opened->contains("sessionId")) << (opened ? opened->dump() : "no answer");
    const std::string offlineSession = (*opened)["sessionId"];
    ASSERT_EQ(secondClient->ask(QStringLiteral("add %1 tea 7").arg(QString::fromStdString(offlineSession))),
              json::object());
    const std::string sessionId = serveTableOnClient();
    ASSERT_FALSE(sessionId.empty());
    ASSERT_NE(sessionId, offlineSession);

    // Back online, its teas join the table's bill, and no device keeps its
    // session open.
    ASSERT_EQ(secondClient->ask(QStringLiteral("online"), 15000), json({{"connected", true}}));
    const auto joined = host->dumpUntil([&](const json& s) { return linesOfSession(s, sessionId).size() == 3; });
    ASSERT_TRUE(joined && linesOfSession(*joined, sessionId).size() == 3) << (joined ? joined->dump() : "");
    for (std::optional<PeerProcess>* device : {&client, &secondClient}) {
        const auto shown = (*device)->dumpUntil([&](const json& s) {
            const json* offline = rowWithId(s["sessions"], offlineSession);
            return offline && (*offline)["status"] == "closed" && linesOfSession(s, sessionId).size() == 3;
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ((*rowWithId((*shown)["sessions"], offlineSession))["status"], "closed") << shown->dump();
        EXPECT_EQ(linesOfSession(*shown, sessionId).size(), 3u) << shown->dump();
        EXPECT_TRUE(linesOfSession(*shown, offlineSession).empty()) << shown->dump();
    }

    // One sale holds every tea of both devices.
    const auto closed = client->ask(QStringLiteral("close ") + QString::fromStdString(sessionId), 25000);
    ASSERT_TRUE(closed);
    ASSERT_EQ((*closed)["success"], true) << closed->dump();
    expectDevicesAgree(sessionId, (*closed)["invoiceNumber"], 10 * 5.0);
}

} // namespace
