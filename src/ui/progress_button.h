#pragma once

#include "ui/focus_kept_while_off.h"
#include "ui/icon_text_button.h"

#include <QIcon>

#include <optional>

namespace norvelle {

class SpinClock;

// A filled button that starts work. While the work runs it shows a small
// turning ring and its busy text and cannot be pressed; the ring turns only
// while the button is shown.
class ProgressButton : public IconTextButton {
    Q_OBJECT
public:
    ProgressButton(const QIcon& icon, const QString& text, const QString& busyText, QWidget* parent = nullptr);
    ~ProgressButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isSpinning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QIcon m_idleIcon;
    QString m_idleText;
    QString m_busyText;
    SpinClock* m_clock;
    QIcon m_ringIcon;
    bool m_busy = false;
    std::optional<FocusKeptWhileOff> m_off; // while busy
};

} // namespace norvelle
