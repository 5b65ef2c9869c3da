#pragma once

#include <QString>

namespace norvelle {

// The machine's host name: the device id of sales and shifts, the source of
// the invoice number's short id, the device name towards the cloud and the
// phone companion.
class HostInfo {
public:
    virtual ~HostInfo() = default;
    // May be empty when the system cannot tell; callers decide the fallback.
    virtual QString hostName() const = 0;
};

class SystemHostInfo final : public HostInfo {
public:
    QString hostName() const override;
};

// A host name chosen by a test.
class FixedHostInfo final : public HostInfo {
public:
    explicit FixedHostInfo(QString hostName) : m_hostName(std::move(hostName)) {}
    QString hostName() const override { return m_hostName; }

private:
    QString m_hostName;
};

} // namespace norvelle
