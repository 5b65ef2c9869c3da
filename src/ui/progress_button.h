#pragma once

#include "ui/icon_text_button.h"

#include <QIcon>

namespace norvelle {

class SpinClock;

// A filled button that starts work. While the work runs it shows a small
// turning ring and its busy text and cannot be pressed; the ring turns only
// while the button is shown.
class ProgressButton : public IconTextButton {
    Q_OBJECT
public:
    ProgressButton(const QIcon& icon, const QString& text, const QString& busyText, QWidget* parent = nullptr);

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
};

} // namespace norvelle
