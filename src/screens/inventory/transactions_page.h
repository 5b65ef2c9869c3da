#pragma once

#include "ui/next_turn_call.h"

#include <QStackedWidget>

#include <memory>

namespace norvelle {

struct AppContext;
class CurrentShiftNotifier;
class LockCard;
class PageFrame;
class TransactionsPanel;

// The transactions page of a user who may use it: while no shift is open, a
// card that says so and leads home; once one is open, the transactions
// panel. The panel is kept while the shift closes: when a new one opens it
// still shows what it last read, until its next read.
class TransactionsPage : public QStackedWidget {
    Q_OBJECT
public:
    TransactionsPage(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);
    ~TransactionsPage() override;

    LockCard* noShiftCard() const { return m_noShift; }
    TransactionsPanel* panel() const { return m_panel; }
    bool showsPanel() const;

private:
    void follow();
    void showShift();

    AppContext& m_context;
    LockCard* m_noShift;
    TransactionsPanel* m_panel;
    std::shared_ptr<CurrentShiftNotifier> m_shift;
    NextTurnCall m_followCall;
};

} // namespace norvelle
