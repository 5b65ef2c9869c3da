// With five waiter devices linked over loopback, the time from a table action
// sent by one device to the table's new state arriving at all five. Goal: the
// 99th percentile under 50 ms over 1 000 actions; the program fails when it
// is missed. The database lives in a RAM folder (the tests' fixture).

#include "services/link/host/link_host_fixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace norvelle::testing {
namespace {

using LinkPush = LinkHostFixture;

TEST_F(LinkPush, TableStateReachesEveryDeviceWithin50MsAtThe99thPercentile)
{
    constexpr int kDevices = 5;
    constexpr int kActions = 1000;
    preferences->setInt(QStringLiteral("max_linked_devices"), kDevices);
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < kDevices; ++i)
        devices.push_back(admitted(QStringLiteral("d%1").arg(i)));
    devices[0]->sendJson(openSession("s1", "table-1"));
    for (auto& d : devices)
        ASSERT_TRUE(d->next("table_state"));
    QTest::qWait(200);
    for (auto& d : devices)
        d->socket.readAll();

    std::vector<double> ms;
    for (int i = 0; i < kActions; ++i) {
        QElapsedTimer timer;
        timer.start();
        devices[0]->sendJson(addItem("l" + std::to_string(i), "s1"));
        for (auto& d : devices)
            ASSERT_TRUE(d->next("table_state"));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (auto& d : devices) // the lines that follow each state
            ASSERT_TRUE(d->next("session_items"));
    }
    std::sort(ms.begin(), ms.end());
    const double p50 = ms[kActions / 2];
    const double p99 = ms[kActions * 99 / 100 - 1];
    std::printf("table_state to %d devices over %d actions: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", kDevices,
                kActions, p50, p99, ms.back());
    EXPECT_LT(p99, 50.0) << "FAIL: p99 above the 50 ms goal";
}

} // namespace
} // namespace norvelle::testing
