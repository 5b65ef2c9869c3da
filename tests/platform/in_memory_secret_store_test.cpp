/*
 * Exercises InMemorySecretStore through its asynchronous interface, waiting on each task with
 * QCoro::waitFor. Writes overwrite earlier values, reads of unknown keys give std::nullopt, and
 * removal succeeds whether or not the key exists.
 */
#include "platform/in_memory_secret_store.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using norvelle::InMemorySecretStore;

TEST(InMemorySecretStore, WriteReadOverwriteRemove)
{
    InMemorySecretStore store;
    const QString key = QStringLiteral("sync_token/tenant-1");

    EXPECT_EQ(QCoro::waitFor(store.read(key)), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(store.write(key, QStringLiteral("first"))));
    EXPECT_TRUE(QCoro::waitFor(store.write(key, QStringLiteral("second"))));
    EXPECT_EQ(QCoro::waitFor(store.read(key)), QStringLiteral("second"));
    // Keys are kept apart: writing one leaves a neighbouring key absent.
    EXPECT_EQ(QCoro::waitFor(store.read(QStringLiteral("sync_token/tenant-2"))), std::nullopt);

    EXPECT_TRUE(QCoro::waitFor(store.remove(key)));
    EXPECT_EQ(QCoro::waitFor(store.read(key)), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(store.remove(key))) << "removing an absent secret is not a failure";
}
