#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace norvelle {

// Waits until a screen reader has taken in what the program told it. A page
// that comes on top tells a reader of hundreds of objects shown, hidden and
// named at once (a floor of fifty tables, some five hundred); the reader
// asks the program about each one as it comes, a few milliseconds apiece,
// and takes up none of them before the last has come. One that falls far
// behind drops what it takes for noise: Orca 43 drops every object's
// "showing" but the focus's that comes while a hundred events wait, and
// throws away most of what waits when the focus moves meanwhile. A message
// that shows among them, or right behind them, goes unheard.
//
// So what must be heard (a message) waits for the reader: the reader is
// taken to read the events one after the other, kPerEvent apiece from when
// each goes out, and the message comes kSettle after the last of those told
// until kSettle after it was asked for is read; at most kLongestWait after
// it was asked for. Events told later (a page that keeps telling of its
// progress) do not hold it back.
namespace ReaderLull {

// What a reader takes over each event, and the pause it needs once it has
// read them to take up what waits.
inline constexpr std::chrono::milliseconds kPerEvent{5};
inline constexpr std::chrono::milliseconds kSettle{250};
// The floor of fifty tables, the most a page tells at once, is read in
// two and a half seconds.
inline constexpr std::chrono::milliseconds kLongestWait{3000};

// The kit's update handler tells of every event it passes on to a reader.
void noteTold();

// Calls then() once a reader has taken in what was told (not before
// kSettle from now, so that a page that comes on top right after the call
// counts too), while context lives; at once when no reader listens.
void after(QObject* context, std::function<void()> then);

// While one lives, a reader is taken to listen even where the platform has
// no bridge to one (an offscreen test of what a reader meets).
class TakeAReaderToListen {
public:
    TakeAReaderToListen();
    ~TakeAReaderToListen();
    TakeAReaderToListen(const TakeAReaderToListen&) = delete;
    TakeAReaderToListen& operator=(const TakeAReaderToListen&) = delete;
};

} // namespace ReaderLull

} // namespace norvelle
