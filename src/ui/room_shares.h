#pragma once

#include <vector>

namespace norvelle {

// What one part asks of the room it shares with others: never less than
// least, never more than most (what it needs; a part that takes whatever
// it is given needs kAnyRoom), and otherwise its share by its stretch.
struct RoomClaim {
    static constexpr int kAnyRoom = 1 << 30;

    int least = 0;
    int most = kAnyRoom;
    int stretch = 1;
};

// Shares the room out among the parts: each gets its share of the room in
// the ratio of their stretch; a part whose share is more than it needs gets
// what it needs, and one whose share is less than its least gets its
// least, the others sharing what is left in the same ratio. A part of
// stretch 0 gets what it needs before the others share, as far as their
// least leaves room for it (down to its own least). When the room is
// short of every part's least, each gets its least all the same; when it is
// more than all need, what is left over goes to no one.
std::vector<int> shareRoom(int room, const std::vector<RoomClaim>& claims);

} // namespace norvelle
