#include "ui/room_shares.h"

#include <algorithm>

namespace norvelle {

std::vector<int> shareRoom(int room, const std::vector<RoomClaim>& claims)
{
    const size_t count = claims.size();
    std::vector<int> size(count, 0);
    std::vector<bool> settled(count, false);
    long long left = room;
    // Parts of no stretch take what they need first, as far as the least
    // of the parts after them leaves room.
    long long owed = 0;
    for (const RoomClaim& claim : claims)
        owed += claim.least;
    for (size_t i = 0; i < count; ++i) {
        const RoomClaim& claim = claims[i];
        if (claim.stretch > 0)
            continue;
        owed -= claim.least;
        const long long most = std::max(claim.least, claim.most);
        size[i] = int(std::clamp<long long>(left - owed, claim.least, most));
        settled[i] = true;
        left -= size[i];
    }
    // Each round settles the parts whose share passes what they need (the
    // room they leave goes to the others), else those whose share falls
    // short of their least, else gives every part left its share.
    for (;;) {
        long long stretch = 0;
        for (size_t i = 0; i < count; ++i)
            if (!settled[i])
                stretch += claims[i].stretch;
        if (stretch == 0)
            break;
        const auto share = [&](size_t i) { return left * claims[i].stretch / stretch; };
        bool changed = false;
        for (size_t i = 0; i < count; ++i) {
            if (!settled[i] && share(i) >= std::max(claims[i].least, claims[i].most)) {
                size[i] = std::max(claims[i].least, claims[i].most);
                settled[i] = changed = true;
            }
        }
        if (!changed) {
            for (size_t i = 0; i < count; ++i) {
                if (!settled[i] && share(i) < claims[i].least) {
                    size[i] = claims[i].least;
                    settled[i] = changed = true;
                }
            }
        }
        if (changed) {
            left = room;
            for (size_t i = 0; i < count; ++i)
                if (settled[i])
                    left -= size[i];
            continue;
        }
        // The pixels that rounding leaves go to the last part.
        long long given = 0;
        size_t last = count;
        for (size_t i = 0; i < count; ++i) {
            if (settled[i])
                continue;
            size[i] = int(share(i));
            given += size[i];
            last = i;
        }
        if (last < count)
            size[last] += int(left - given);
        break;
    }
    return size;
}

} // namespace norvelle
