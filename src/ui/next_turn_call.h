#pragma once

#include <QObject>

#include <functional>

namespace norvelle {

// Runs a function once on the next turn of the event loop, however often it
// is asked for before then. Screens follow the provider graph with it: a
// change is announced while the graph is still settling (a rebuilt service
// replaces the old one after the announcement), so they read it a turn later.
// Nothing runs once the context object is gone.
class NextTurnCall {
public:
    NextTurnCall(QObject* context, std::function<void()> call);
    NextTurnCall(const NextTurnCall&) = delete;
    NextTurnCall& operator=(const NextTurnCall&) = delete;

    void schedule();

private:
    QObject* m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};

} // namespace norvelle
