#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace norvelle {

// An event the cloud server refused, with its reason.
struct RejectedEvent {
    QString eventId;
    QString reason;

    bool operator==(const RejectedEvent&) const = default;
};

// The cloud server's answer to one upload of sale events, by event id.
struct SyncPushResult {
    // Stored by the server now.
    QStringList accepted;
    // Already held by the server.
    QStringList duplicates;
    std::vector<RejectedEvent> rejected;
};

} // namespace norvelle
