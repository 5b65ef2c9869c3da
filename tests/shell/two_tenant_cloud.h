#pragma once

// A fake cloud server with two tenants, "t1" and "t2", each with one admin
// ("e1" with phone 0921, "e2" with phone 0922, both with the password "pw"),
// for tests that sign people in and out while a cloud call is under way.

#include "fakes/fake_cloud_server.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "providers/app_providers.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace norvelle::testing {

inline const QString kPassword = QStringLiteral("pw");

inline nlohmann::ordered_json twoTenants()
{
    nlohmann::ordered_json tenants = nlohmann::ordered_json::array();
    for (const char* n : {"1", "2"}) {
        nlohmann::ordered_json admin = nlohmann::ordered_json::object();
        admin["id"] = std::string("e") + n;
        admin["name"] = std::string("مدير ") + n;
        admin["phone"] = std::string("092") + n;
        admin["passwordHash"] = passwordHashOf(kPassword).toStdString();
        nlohmann::ordered_json tenant = nlohmann::ordered_json::object();
        tenant["id"] = std::string("t") + n;
        tenant["companyName"] = std::string("مطعم ") + n;
        tenant["updatedAt"] = "2026-01-01T00:00:00";
        tenant["admin"] = admin;
        tenant["syncToken"] = std::string("token-") + n;
        tenants.push_back(tenant);
    }
    nlohmann::ordered_json description = nlohmann::ordered_json::object();
    description["tenants"] = tenants;
    return description;
}

// The tenant's record as the server sends it.
inline nlohmann::ordered_json recordOfTenant(const nlohmann::ordered_json& description, size_t index)
{
    nlohmann::ordered_json record = description["tenants"][index];
    record.erase("syncToken");
    return record;
}

inline QString phoneOf(const QString& userId)
{
    return QStringLiteral("092") + userId.mid(1);
}

// The next fetch of a tenant's record answers "unchanged" after this wait.
inline void delayNextFetch(FakeCloudServer& server, std::chrono::milliseconds wait = std::chrono::milliseconds(600))
{
    CannedReply reply = CannedReply::json(200, {{"changed", false}});
    reply.headerDelay = wait;
    server.enqueue(CloudEndpoint::Fetch, reply);
}

// Waits until the server has received one more fetch than before.
inline bool fetchArrived(FakeCloudServer& server, size_t before)
{
    return waitUntil([&] { return server.requestsTo(CloudEndpoint::Fetch).size() > before; });
}

// A sign-in through the cloud, as the login screen does it.
inline std::optional<LocalEmployee> signInUser(AuthService& auth, const QString& userId)
{
    return await(auth.loginWithPhoneAndPassword(phoneOf(userId), kPassword));
}

// A provider graph over a fresh database, in-memory preferences and secrets,
// and the two-tenant cloud server; no screens, no session watcher.
struct CloudGraph {
    CloudGraph()
    {
        EXPECT_NE(server.listen(), 0);
        preferences->setString(QStringLiteral("server_url"), server.baseUrl());
        PlatformServices platform;
        platform.preferences = preferences;
        platform.clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
        platform.hostInfo = std::make_shared<FixedHostInfo>(QStringLiteral("pos-1"));
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(true);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        const QString path = dir.filePath(QStringLiteral("app.db"));
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        platform.syncInterval = std::chrono::hours(1);
        graph = std::make_unique<ProviderGraph>(std::move(platform));
    }

    FakeCloudServer server{twoTenants()};
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::unique_ptr<ProviderGraph> graph;
};

} // namespace norvelle::testing
