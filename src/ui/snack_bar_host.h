#pragma once

#include "ui/next_turn_call.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QTimer;

namespace norvelle {

// The floating message at the bottom of the window: green for success, red
// for errors, amber for warnings. Texts are always shown as plain text, since
// they may come from outside (peers, the cloud, names users typed).
//
// A message raised while one of the kit's dialogs covers the window shows on
// that dialog's sheet (the topmost one), where the user is looking, once the
// turn that raised it is over (a dialog that closes in that turn never gets
// it); when the dialog closes before the message's time is over, the rest of
// it shows on what is under it again, unless another message came meanwhile.
// There it keeps off the dialog's buttons (AppDialog::messageTop).
//
// A screen reader hears every message as it shows, a message that follows
// another or repeats it too, once: the bar that shows it reads as a
// notification named by its message, and says its name changed with every
// message it shows. While a reader listens, the bar shows once the reader
// has caught up with what the program told it before (reader_lull.h), and
// its time counts from when it shows.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Success, Error, Warning };
    static constexpr int kDefaultMs = 4000;

    explicit SnackBarHost(QWidget* parent);

    // The bar that shows messages where the widget is: the nearest among
    // those of the widgets around it (a dialog's own, else its window's,
    // which shows them on the dialog); null where there is none.
    static SnackBarHost* near(const QWidget* widget);

    void showMessage(const QString& text, Kind kind, int durationMs = kDefaultMs);
    // The last message given: waiting to show, or shown; empty once its
    // time is over.
    QString currentText() const;
    Kind currentKind() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the message to show, in place of the last one.
    void take(const QString& text, Kind kind, int durationMs);
    void place();
    // The topmost visible kit dialog over this bar's window, or null.
    QWidget* coveringDialog() const;
    // Shows the message once a reader has caught up.
    void appear();
    // Shows the message still due, where it belongs now, unless it shows already.
    void placeMessage();
    void showHere();
    void showOn(QWidget* dialog, int durationMs);
    void forgetDialog();
    // Tells a reader that the bar's name, its message, changed.
    void sayNameChanged();

    // The message the bar shows now, empty when none.
    QString shownText() const;

    QLabel* m_label;
    QTimer* m_timer;
    Kind m_kind = Kind::Success; // the shown message's
    // A message taken that has not shown yet.
    struct Due {
        QString text;
        Kind kind = Kind::Success;
        int durationMs = kDefaultMs;
    };
    std::optional<Due> m_due;
    bool m_appearing = false; // waits for a reader
    bool m_placed = false;    // the message shows, here or on a dialog
    QPointer<QWidget> m_shownOn; // the dialog the message went to, watched until it hides
    NextTurnCall m_placement{this, [this] { placeMessage(); }};
};

} // namespace norvelle
