#pragma once

#include "ui/next_turn_call.h"

#include "models/bridge_event.h"
#include "screens/home/home_menu.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <vector>

class QAbstractButton;
class QLabel;

namespace norvelle {

struct AppContext;
class IncomingNotificationDialog;
class MenuCard;
class PageFrame;

// The main menu after sign-in: one card per area the user may reach, the
// function keys F1 to F6, and the one place where events from the phone
// companion are shown, stored and answered. The areas are pushed over it, so
// it lives on underneath them and keeps answering phone events meanwhile.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(AppContext& context, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // For tests: what a person sees and uses.
    const std::vector<MenuCard*>& cards() const { return m_cards; }
    QWidget* grid() const { return m_grid; }
    QAbstractButton* phoneButton() const { return m_phoneButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HomeAccess readAccess() const;
    void scheduleRefresh();
    void refresh();
    void followShift();
    void open(const QString& route);
    void showPhoneConnectionDialog();
    QCoro::Task<void> startPhoneBridge();
    void handleIncomingBridgeEvent(const BridgeEvent& event);
    QCoro::Task<void> showIncomingNotification(BridgeEvent event);

    AppContext& m_context;
    PageFrame* m_frame;
    QLabel* m_title;
    QAbstractButton* m_phoneButton;
    QWidget* m_grid;
    std::vector<MenuEntry> m_entries;
    std::vector<MenuCard*> m_cards;
    NextTurnCall m_refreshCall{this, [this] { refresh(); }};
    QPointer<QObject> m_followedShift; // a pointer that outlives its notifier reads null

    QMetaObject::Connection m_shiftConnection;
    QMetaObject::Connection m_bridgeConnection;
};

} // namespace norvelle
