#pragma once

// What the cloud tests share: a fake cloud server on 127.0.0.1, preferences
// that point at it, a database in a temporary folder, an in-memory secret
// store and a fixed clock.

#include "database/app_database.h"
#include "fakes/fake_cloud_server.h"
#include "platform/clock.h"
#include "platform/host_info.h"
#include "platform/in_memory_secret_store.h"
#include "platform/preferences_store.h"
#include "services/cloud/beneficiary_api.h"
#include "support/async.h"

#include <QNetworkAccessManager>
#include <memory>
#include "support/qstring_printer.h"

#include <ostream>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace norvelle::testing {

// Long enough for a loaded test machine; the time-out tests use their own.
inline constexpr ApiTimeouts kTestTimeouts{std::chrono::milliseconds(3000), std::chrono::milliseconds(3000)};
inline constexpr ApiTimeouts kShortTimeouts{std::chrono::milliseconds(200), std::chrono::milliseconds(200)};

inline const QDateTime kNow = QDateTime(QDate(2026, 5, 1), QTime(9, 0));

class CloudTest : public ::testing::Test {
protected:
    CloudTest()
    {
        EXPECT_NE(server.listen(), 0);
        preferences->setString(QStringLiteral("server_url"), server.baseUrl());
    }

    BeneficiaryApi api(ApiTimeouts timeouts = kTestTimeouts) { return BeneficiaryApi(server.baseUrl(), network, timeouts); }

    FakeCloudServer server;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
};

// Adds the local state a service works on. Services share the database and
// the secret store; the references name them in the tests.
class CloudServiceTest : public CloudTest {
protected:
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> sharedDatabase = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("cloud.db")));
    AppDatabase& database = *sharedDatabase;
    std::shared_ptr<InMemorySecretStore> sharedSecrets = std::make_shared<InMemorySecretStore>();
    InMemorySecretStore& secrets = *sharedSecrets;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow);
    std::shared_ptr<FixedHostInfo> host = std::make_shared<FixedHostInfo>(QStringLiteral("cashier-1"));
    bool online = true;
};

} // namespace norvelle::testing
