#include "platform/lan_address.h"

#include <gtest/gtest.h>

using namespace norvelle;

TEST(LanAddress, PrivateAddressesOfRealInterfacesComeFirst)
{
    struct Case {
        const char* name;
        std::vector<InterfaceAddresses> interfaces;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing listed", {}, "127.0.0.1"},
        {"only loopback, link-local and carrier-grade NAT",
         {{u"lo"_qs, {u"127.0.0.1"_qs, u"::1"_qs}},
          {u"eth0"_qs, {u"fe80::1"_qs, u"169.254.3.4"_qs, u"100.64.0.1"_qs, u"100.127.255.1"_qs}}},
         "127.0.0.1"},
        {"100.63 and 100.128 are not carrier-grade NAT, but public",
         {{u"eth0"_qs, {u"100.63.0.1"_qs}}, {u"eth1"_qs, {u"100.128.0.1"_qs}}},
         "100.63.0.1"},
        {"a private address of a real interface beats an earlier public one and a VPN's",
         {{u"tailscale0"_qs, {u"10.8.0.2"_qs}}, {u"eth0"_qs, {u"203.0.113.7"_qs}}, {u"wlan0"_qs, {u"192.168.1.20"_qs}}},
         "192.168.1.20"},
        {"the 172.16/12 range is private; 172.15 and 172.32 are not",
         {{u"eth0"_qs, {u"172.15.0.1"_qs, u"172.32.0.1"_qs, u"172.31.9.9"_qs}}},
         "172.31.9.9"},
        {"without a real private address, the first of a VPN's private and a real public one",
         {{u"OpenVPN TAP"_qs, {u"10.8.0.2"_qs}}, {u"eth0"_qs, {u"203.0.113.7"_qs}}},
         "10.8.0.2"},
        {"a public address of a virtual interface never counts",
         {{u"vEthernet (WSL)"_qs, {u"203.0.113.9"_qs}}, {u"utun3"_qs, {u"198.51.100.1"_qs}}},
         "127.0.0.1"},
    };
    // The case name is streamed so a failure shows which ranking rule broke. Note that 100.63 and
    // 100.128 lie outside 100.64/10 and so count as public.
    for (const Case& c : cases)
        EXPECT_EQ(chooseLanAddress(c.interfaces), QString::fromLatin1(c.expected)) << c.name;
}
