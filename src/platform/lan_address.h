#pragma once

#include <QString>

#include <vector>

namespace norvelle {

// One network interface as the system lists it: its name and its addresses
// (IPv4 and IPv6 as text), in the system's order.
struct InterfaceAddresses {
    QString name;
    std::vector<QString> addresses;
};

// The address a phone or a waiter device on the same network reaches this
// machine at. Private addresses (10/8, 172.16/12, 192.168/16) of real
// interfaces come first; then private addresses of virtual ones (VPN,
// tunnels, virtual switches) and public addresses of real ones; public
// addresses of virtual interfaces never count. Loopback, link-local and
// carrier-grade NAT (100.64/10) addresses are passed over. "127.0.0.1" when
// nothing qualifies.
QString chooseLanAddress(const std::vector<InterfaceAddresses>& interfaces);

// The machine's interfaces as listed now, without loopback and link-local
// addresses; empty when the list cannot be read.
std::vector<InterfaceAddresses> systemInterfaceAddresses();

// chooseLanAddress of the machine's interfaces now.
QString systemLanAddress();

} // namespace norvelle
