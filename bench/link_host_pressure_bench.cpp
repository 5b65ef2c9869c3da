// The main cashier's LAN host under pressure from the shop network:
// - memory: one admitted device asks for 200 snapshots of about 1 MB (a
//   company logo) and stops reading; the highest resident memory of the
//   process above where it stood before. Goal: under 64 MB.
// - an honest device's snapshot round trip (request sent until the whole
//   snapshot line is in, 1 000 products) while 8 strangers, each on its own
//   thread, send lines of junk JSON as fast as the host takes them and
//   reconnect whenever they are cut off. Goal: the median under 100 ms, or
//   under three times the median without strangers on a machine where that
//   alone takes longer.
// The program fails when a goal is missed. The database lives in a RAM
// folder (the tests' fixture).

#include "services/link/host/link_host_fixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace norvelle::testing {
namespace {

constexpr int kProducts = 1000;

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A stranger: connects, writes junk lines for as long as the host reads
// them, and connects again whenever the host cuts it off.
class Stranger {
public:
    Stranger(quint16 port, std::string line) : m_thread([this, port, line = std::move(line)] { run(port, line); }) {}
    ~Stranger()
    {
        m_stop = true;
        m_thread.join();
    }
    long connections() const { return m_connections; }

private:
    void run(quint16 port, const std::string& line)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!m_stop) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            timeval wait{0, 200'000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                ++m_connections;
                size_t sent = 0;
                while (!m_stop) {
                    const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                        continue;
                    if (n <= 0)
                        break;
                    sent = (sent + size_t(n)) % line.size();
                }
            }
            ::close(fd);
        }
    }

    std::atomic<bool> m_stop = false;
    std::atomic<long> m_connections = 0;
    std::thread m_thread;
};

class LinkHostPressure : public LinkHostFixture {
protected:
    void addCatalogue()
    {
        auto job = [](db::Session& s) {
            const QDateTime at(QDate(2025, 3, 1), QTime(9, 30));
            for (int i = 1; i <= kProducts; ++i) {
                auto row = LocalProductsCompanion::insert(QStringLiteral("product-%1").arg(i),
                                                          QStringLiteral("صنف رقم %1 من أصناف المطعم").arg(i),
                                                          12.5 + i % 7, at);
                row.beneficiaryId = QStringLiteral("t1");
                row.barcode = QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'));
                s.insert(row);
            }
        };
        await(db.transaction(std::move(job)));
    }

    // Request to snapshot, in milliseconds.
    double snapshotRoundTrip(Device& device, int n)
    {
        QElapsedTimer timer;
        timer.start();
        device.sendJson({{"type", "snapshot_request"}, {"requestId", "rt-" + std::to_string(n)}});
        const auto snapshot = device.next("snapshot", 30000);
        EXPECT_TRUE(snapshot.has_value());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The open sessions' lines that follow a snapshot, if any, are not waited for.
        return ms;
    }
};

TEST_F(LinkHostPressure, ADeviceThatStopsReadingCostsTheHostLittleMemory)
{
    preferences->setString(u"company_logo_base64"_qs, QString(1 << 20, u'A'));
    auto stalled = admitted(u"stalled"_qs);
    // Qt stops taking bytes from the connection once this much waits unread.
    stalled->socket.setReadBufferSize(4096);
    const long before = residentKb();
    QByteArray requests;
    for (int i = 0; i < 200; ++i)
        requests += "{\"type\":\"snapshot_request\",\"requestId\":\"s" + QByteArray::number(i) + "\"}\n";
    stalled->send(requests);

    long highest = before;
    QElapsedTimer timer;
    timer.start();
    long lastGrowthAt = 0;
    while (timer.elapsed() < 30000 && timer.elapsed() - lastGrowthAt < 3000) {
        QTest::qWait(50);
        const long now = residentKb();
        if (now > highest) {
            highest = now;
            lastGrowthAt = timer.elapsed();
        }
    }
    const double growthMb = double(highest - before) / 1024.0;
    std::printf("one device that stops reading, 200 snapshots asked: resident memory grew by %.1f MB "
                "(the device %s)\n",
                growthMb, linkHost->linkedDevices().empty() ? "was let go" : "is still served");
    EXPECT_LT(growthMb, 64.0) << "FAIL: the host buffered too much for a device that does not read";
}

TEST_F(LinkHostPressure, AnHonestDevicesSnapshotWhileEightStrangersSendJunk)
{
    addCatalogue();
    auto honest = admitted(u"honest"_qs);
    std::vector<double> quiet;
    for (int i = 0; i < 10; ++i)
        quiet.push_back(snapshotRoundTrip(*honest, i));

    // Junk a parser reads to its end: a JSON object just under 1 MiB.
    const std::string junk = "{\"type\":\"junk\",\"pad\":\"" + std::string((1 << 20) - 64, 'x') + "\"}\n";
    std::vector<std::unique_ptr<Stranger>> strangers;
    for (int i = 0; i < 8; ++i)
        strangers.push_back(std::make_unique<Stranger>(port(), junk));
    QTest::qWait(500);

    std::vector<double> busy;
    for (int i = 0; i < 20; ++i)
        busy.push_back(snapshotRoundTrip(*honest, 100 + i));
    long connections = 0;
    for (const auto& stranger : strangers)
        connections += stranger->connections();
    strangers.clear();

    std::sort(quiet.begin(), quiet.end());
    std::sort(busy.begin(), busy.end());
    const double median = busy[busy.size() / 2];
    std::printf("snapshot round trip: %.1f ms median alone; with 8 strangers sending junk %.1f ms median, "
                "%.1f ms max (the strangers connected %ld times)\n",
                quiet[quiet.size() / 2], median, busy.back(), connections);
    EXPECT_EQ(honest->socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_LT(median, std::max(100.0, 3 * quiet[quiet.size() / 2])) << "FAIL: strangers slow an honest device down";
}

} // namespace
} // namespace norvelle::testing
