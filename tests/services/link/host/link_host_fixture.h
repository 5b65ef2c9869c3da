#pragma once

// A main cashier's LAN host on a free loopback port over the tables fixture
// (tenant "t1": its two tables and three products), with waiter devices as
// raw sockets that send lines and read the host's lines back.

#include "services/link/lan_link_host.h"
#include "services/auth/phone_authentication.h"
#include "support/phone_client.h"
#include "services/tables/tables_fixture.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace norvelle::testing {

using json = nlohmann::ordered_json;

inline const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef");

// A device on the link: the raw connection and the host's lines as JSON.
class Device : public PhoneClient {
public:
    explicit Device(quint16 port) : PhoneClient(port) {}

    // The next line of this type, skipping the pushes and answers in between;
    // none when none comes in time.
    std::optional<json> next(const std::string& type, int timeoutMs = 5000)
    {
        while (const auto line = readLine(timeoutMs)) {
            json message = json::parse(line->toStdString());
            if (message.value("type", "") == type)
                return message;
        }
        return std::nullopt;
    }

    // Nothing at all arrives within the time.
    bool silentFor(int ms) { return !readLine(ms).has_value(); }

    void hello(const QString& deviceId, const QString& token = kToken)
    {
        sendJson({{"type", "hello"},
                  {"token", token.toStdString()},
                  {"deviceId", deviceId.toStdString()},
                  {"deviceName", ("جهاز " + deviceId).toStdString()}});
    }
};

class LinkHostFixture : public TablesFixture {
protected:
    void SetUp() override
    {
        TablesFixture::SetUp();
        await(db.customStatement(QStringLiteral("UPDATE local_tables SET beneficiary_id = 't1'")));
        await(db.customStatement(QStringLiteral("UPDATE local_products SET beneficiary_id = 't1'")));
        for (auto& product : products)
            product.beneficiaryId = QStringLiteral("t1");
        preferences->setString(QStringLiteral("link_access_token"), kToken);
        // The waiter the devices' sessions are opened for.
        addStaff(QStringLiteral("w1"), QStringLiteral("0900"), QStringLiteral("w1-secret"), QStringLiteral("t1"));
        startHost();
    }

    void TearDown() override
    {
        if (linkHost)
            await(linkHost->stop());
    }

    // On any free port unless the test names the host's ports.
    void startHost(LanLinkHostOptions options = {}, std::vector<quint16> ports = {0})
    {
        options.ports = std::move(ports);
        options.lanAddress = [] { return QStringLiteral("127.0.0.1"); };
        options.clock = clock;
        if (options.limits.helloWithin == std::chrono::seconds(15))
            options.limits.helloWithin = std::chrono::seconds(5);
        linkHost = std::make_shared<LanLinkHost>(database, preferences, tableService, printer, options);
        await(linkHost->start());
        ASSERT_TRUE(linkHost->isRunning());
    }

    quint16 port() const { return quint16(linkHost->port()); }

    // A device that is admitted and has read its acknowledgement.
    std::unique_ptr<Device> admitted(const QString& deviceId)
    {
        auto device = std::make_unique<Device>(port());
        device->hello(deviceId);
        const auto ack = device->next("hello_ack");
        EXPECT_TRUE(ack && ack->value("status", "") == "connected") << deviceId.toStdString();
        return device;
    }

    void addStaff(const QString& id, const QString& phone, const QString& password, const QString& tenant)
    {
        auto row = LocalEmployeesCompanion::insert(id, QStringLiteral("سارة"), id, passwordHash(password),
                                                   clock->now());
        row.phone = phone;
        row.beneficiaryId = tenant;
        await(db.insert(row));
    }

    static json action(const std::string& name, json payload)
    {
        return {{"type", "table_action"}, {"action", name}, {"payload", std::move(payload)}};
    }
    static json openSession(const std::string& id, const std::string& tableId)
    {
        return action("open_session", {{"id", id}, {"tableId", tableId}, {"waiterId", "w1"}, {"shiftId", "shift-1"}});
    }
    static json addItem(const std::string& id, const std::string& sessionId, const std::string& productId = "tea")
    {
        return action("add_item", {{"id", id},
                                   {"sessionId", sessionId},
                                   {"productId", productId},
                                   {"employeeId", "w1"},
                                   {"quantity", 1}});
    }

    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<TableService> tableService = std::make_shared<TableService>(
        database, saleService, QStringLiteral("t1"), nullptr, ids(), clock);
    // What the host prints with, set before it starts; none prints nothing.
    std::shared_ptr<PrinterService> printer;
    std::shared_ptr<LanLinkHost> linkHost;
};

} // namespace norvelle::testing
