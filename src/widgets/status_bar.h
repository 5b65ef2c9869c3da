#pragma once

#include "ui/next_turn_call.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace norvelle {

struct AppContext;
class CurrentShiftNotifier;
class ElidedLabel;
class ShiftBadge;

// The bar across the top of every working page: who is signed in, whether
// the tenant's shift is open (with opening and closing it), going back and
// signing out. It watches the signed-in user and the open shift and follows
// them by itself. Below 480 wide it is compact: smaller icons and avatar, no
// role line, and the shift badge shows its icon only.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactBelow = 480;

    explicit StatusBar(AppContext& context, QWidget* parent = nullptr);
    ~StatusBar() override;

    bool isCompact() const { return m_compact; }
    ElidedLabel* nameLabel() const { return m_name; }
    QLabel* roleLabel() const { return m_role; }
    ShiftBadge* shiftBadge() const { return m_badge; }
    QToolButton* shiftButton() const { return m_shiftButton; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* signOutButton() const { return m_signOut; }
    // What going back does on this page, instead of leaving for the page
    // below (a page whose way back asks first, or leads elsewhere); the
    // button then shows whatever is below.
    void setWayBack(std::function<void()> wayBack);
    // Asked before signing out leaves the page: true to go on (a page with
    // unsaved work asks the person first).
    using LeaveCheck = std::function<QCoro::Task<bool>()>;
    void setLeaveCheck(LeaveCheck mayLeave);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void showShift();
    void setCompact(bool compact);
    void updateBackButton();

    AppContext& m_context;
    std::shared_ptr<CurrentShiftNotifier> m_shift; // the notifier the badge follows
    QWidget* m_avatar;
    ElidedLabel* m_name;
    QLabel* m_role;
    ShiftBadge* m_badge;
    QToolButton* m_shiftButton;
    QToolButton* m_back;
    QToolButton* m_signOut;
    bool m_compact = false;
    std::function<void()> m_wayBack;
    LeaveCheck m_mayLeave;
    NextTurnCall m_refreshCall{this, [this] { refresh(); }};
};

} // namespace norvelle
