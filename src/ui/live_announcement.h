#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <vector>

namespace norvelle {

// An outcome that a screen reader speaks and nobody sees: what a change did
// where the screen shows it already (a cart's new line and amount due), so
// that no message flashes over the screen at every change. A reader meets it
// as it meets the snack bar: a notification named by its text, which shows
// anew, with its name changed, for every announcement.
//
// An announcement waits before it is said, and one that comes meanwhile
// takes its place: a burst of scans of one product is said once, as it
// ends. Announcements about different things (each scan's product) are
// said together in the order they came, each as it stands last, so that a
// burst of different scans is heard whole. It waits for the reader too. A reader stops what it is saying at every key it echoes,
// and it echoes keys slower than a barcode reader types them: it is still
// echoing a code's digits when the program has already added the product.
// So each key pressed counts as a moment of the reader's echo, and the
// announcement is said a while after the keys typed so far are echoed.
//
// It is said while the widget it lives on shows, and not again when that
// widget shows again later. It takes a pixel at that widget's corner, paints
// nothing and lets clicks through: a reader passes over an object of no
// size, or one outside the window, as unseen.
class LiveAnnouncement : public QWidget {
    Q_OBJECT
public:
    // How long an announcement waits after the last of it and the keys'
    // echo; how long a reader takes to echo a key, and at most all of them.
    static constexpr std::chrono::milliseconds kDefaultWait{200};
    static constexpr std::chrono::milliseconds kEchoPerKey{80};
    static constexpr std::chrono::milliseconds kLongestEcho{2000};

    explicit LiveAnnouncement(QWidget* parent, std::chrono::milliseconds wait = kDefaultWait);

    // In place of whatever waits.
    void announce(const QString& text);
    // After whatever waits, in place of what waits about the same thing
    // (about: a product's id, a code): each change is heard, the last of
    // each thing as it ends.
    void announceAbout(const QString& about, const QString& text);
    // What a page says as it comes on top (what a table holds): it waits
    // first for a reader to take in the page's coming, which tells it of
    // every object shown and would drown it (reader_lull.h), then as
    // announce() does. An announcement made meanwhile takes its place.
    void announceOnceCaughtUp(const QString& text);
    // What waits is not said (what it told of is gone).
    void cancel();
    // What waits about this is not said; true when something waited.
    bool withdraw(const QString& about);
    // The text said last; empty before the first.
    QString text() const { return m_said; }
    // An announcement waits to be said.
    bool isPending() const { return m_due.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void say();

    std::chrono::milliseconds m_wait;
    QElapsedTimer m_clock;
    std::chrono::milliseconds m_announcedAt{0};
    std::chrono::milliseconds m_echoedBy{0}; // when the reader will have echoed the keys so far
    struct Waiting {
        QString about;
        QString text;
    };
    std::vector<Waiting> m_waiting; // in the order they came
    QString m_said;
    quint64 m_asked = 0; // announcements asked for, the latest counting
    QTimer m_due;
};

} // namespace norvelle
