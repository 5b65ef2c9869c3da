#include "platform/keychain/keychain_secret_store.h"
#include "support/async.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;

// Against the Secret Service of the private keyring that
// scripts/test-services/keyring.service.sh starts; never the user's own.
TEST(KeychainSecretStore, StoresReadsAndRemovesATokenInTheSystemKeyring)
{
    if (qEnvironmentVariableIsSet("NORVELLE_KEYRING_UNAVAILABLE"))
        GTEST_SKIP() << "No private keyring: " << qgetenv("NORVELLE_KEYRING_UNAVAILABLE").toStdString();
    if (qgetenv("NORVELLE_KEYRING_READY") != "1")
        GTEST_SKIP() << "No private keyring: run the tests under scripts/test-services/with-services";

    // A service name of its own, so parallel runs never meet.
    const QString service = u"norvelle-test-"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = u"sync_token_t1"_qs;
    KeychainSecretStore store(service);

    EXPECT_FALSE(await(store.read(key)).has_value());
    ASSERT_TRUE(await(store.write(key, u"tok-١٢٣"_qs)));
    // A second store reads it back from the keyring, not from memory.
    KeychainSecretStore other(service);
    EXPECT_EQ(await(other.read(key)), u"tok-١٢٣"_qs);
    EXPECT_TRUE(await(other.remove(key)));
    EXPECT_FALSE(await(store.read(key)).has_value());
    EXPECT_TRUE(await(store.remove(key))); // nothing left to remove is fine
}

// Without a reachable keyring the token lives in memory for the run, the
// failure is logged once and never with the token. The store runs in a child
// process whose session bus address leads nowhere, so the bus connection of
// this process (cached for its life) is never involved.
TEST(KeychainSecretStore, WithoutAKeyringATokenLivesInMemoryForTheRun)
{
    const QString key = u"sync_token_t1"_qs;
    const QString token = u"tok-never-logged-4711"_qs;
    if (qEnvironmentVariableIsSet("NORVELLE_KEYRING_CHILD")) {
        const QString service = u"norvelle-test-"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces);
        KeychainSecretStore store(service);
        EXPECT_TRUE(await(store.write(key, token)));
        EXPECT_EQ(await(store.read(key)), token);
        EXPECT_TRUE(await(store.write(u"sync_token_t2"_qs, token)));
        KeychainSecretStore other(service); // nothing was kept anywhere else
        EXPECT_FALSE(await(other.read(key)).has_value());
        EXPECT_FALSE(await(store.remove(key))); // the keyring's copy, if any, could not be removed
        EXPECT_FALSE(await(store.read(key)).has_value());
        return;
    }

    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NORVELLE_KEYRING_CHILD"_qs, u"1"_qs);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path="_qs + dir.filePath(u"no-bus"_qs));
    environment.remove(u"DISPLAY"_qs);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=KeychainSecretStore.WithoutAKeyringATokenLivesInMemoryForTheRun"_qs});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Once for each of the child's two stores, whatever number of failures.
    EXPECT_EQ(output.count(u"keyring cannot be reached"_qs), 2) << output.toStdString();
    EXPECT_FALSE(output.contains(token));
}
