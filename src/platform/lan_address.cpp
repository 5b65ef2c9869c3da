/*
 * Picks the address other devices on the network should use, from interface names and address
 * texts. systemInterfaceAddresses reads the interfaces through Qt, drops null, loopback and
 * link-local addresses and strips IPv6 scope ids. chooseLanAddress walks them in the listed order,
 * keeping the first private address of a real interface and the first other usable address. The
 * text tests never treat an IPv6 address as private or carrier-grade NAT.
 */
#include "platform/lan_address.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>

#include <optional>

namespace norvelle {

namespace {

// Matching is by substring of the lowercased name, so "utun3" or "vEthernet (Default Switch)"
// count as virtual.
bool isVirtualInterface(const QString& name)
{
    const QString lower = name.toLower();
    for (const char* marker : {"tailscale", "tun", "tap", "vpn", "vethernet", "virtual"})
        if (lower.contains(QLatin1String(marker)))
            return true;
    return false;
}

// The first two numbers of a dotted IPv4 text with exactly four parts.
std::optional<std::pair<int, int>> firstTwoOctets(const QString& address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    bool firstOk = false;
    bool secondOk = false;
    const int first = parts[0].toInt(&firstOk);
    const int second = parts[1].toInt(&secondOk);
    if (!firstOk || !secondOk)
        return std::nullopt;
    return std::pair{first, second};
}

bool isCarrierGradeNat(const QString& address)
{
    const auto octets = firstTwoOctets(address);
    return octets && octets->first == 100 && octets->second >= 64 && octets->second <= 127;
}

bool isPrivate(const QString& address)
{
    // The 10 and 192.168 ranges are tested as text prefixes; only 172.16/12 needs the second
    // number.
    if (address.startsWith(u"192.168.") || address.startsWith(u"10."))
        return true;
    const auto octets = firstTwoOctets(address);
    return octets && octets->first == 172 && octets->second >= 16 && octets->second <= 31;
}

bool isLoopbackOrLinkLocal(const QString& text)
{
    // An unparsable text gives a null address, which is neither, so it falls through to the other
    // tests.
    const QHostAddress address(text);
    return address.isLoopback() || address.isLinkLocal();
}

} // namespace

QString chooseLanAddress(const std::vector<InterfaceAddresses>& interfaces)
{
    std::optional<QString> preferred;
    std::optional<QString> fallback;
    for (const InterfaceAddresses& interface : interfaces) {
        const bool isVirtual = isVirtualInterface(interface.name);
        for (const QString& address : interface.addresses) {
            if (isLoopbackOrLinkLocal(address) || isCarrierGradeNat(address))
                continue;
            const bool priv = isPrivate(address);
            if (priv && !isVirtual) {
                if (!preferred)
                    preferred = address;
            } else if (priv || !isVirtual) {
                if (!fallback)
                    fallback = address;
            }
        }
    }
    // Only the first qualifying address of each kind is kept, so the system's order breaks ties.
    return preferred.value_or(fallback.value_or(QStringLiteral("127.0.0.1")));
}

std::vector<InterfaceAddresses> systemInterfaceAddresses()
{
    std::vector<InterfaceAddresses> listed;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        InterfaceAddresses entry{interface.name(), {}};
        for (const QNetworkAddressEntry& address : interface.addressEntries()) {
            const QHostAddress ip = address.ip();
            if (ip.isNull() || ip.isLoopback() || ip.isLinkLocal())
                continue;
            // Without the scope suffix an IPv6 text compares as its address.
            QHostAddress plain = ip;
            plain.setScopeId(QString());
            entry.addresses.push_back(plain.toString());
        }
        // Interfaces left with no address are not listed.
        if (!entry.addresses.empty())
            listed.push_back(std::move(entry));
    }
    return listed;
}

QString systemLanAddress()
{
    return chooseLanAddress(systemInterfaceAddresses());
}

} // namespace norvelle
