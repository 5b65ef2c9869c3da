#pragma once

#include "services/stock/stock_analytics_records.h"
#include "ui/next_turn_call.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;
class QToolButton;

namespace norvelle {

struct AppContext;
class Card;
class RsDateRangeBar;
class RsRunArea;

// The first look at restaurant stock: the figures of a period (today at the
// start) and its best sellers and costliest portions. Every change of the
// period, the refresh button and a rebuilt service read the figures afresh;
// the figures of an older read never cover a newer one.
class RsDashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit RsDashboardTab(AppContext& context, QWidget* parent = nullptr);

    // "اليوم", "7 أيام" and "30 يوماً".
    QPushButton* presetButton(int index) const { return m_presets[index]; }
    RsDateRangeBar* rangeBar() const { return m_range; }
    QToolButton* refreshButton() const { return m_refresh; }
    RsRunArea* result() const { return m_result; }
    QDateTime periodStart() const { return m_start; }
    QDateTime periodEnd() const { return m_end; }
    // The seven figure cards on show, in their order; empty while loading or
    // after a failure.
    QList<Card*> figureCards() const;

private:
    // From this moment back the whole days given, to this moment.
    void preset(int days);
    void setPeriod(const QDateTime& start, const QDateTime& end);
    void reload();
    QCoro::Task<void> load();
    QWidget* figuresView(const RsDashboard& dashboard);

    AppContext& m_context;
    QPushButton* m_presets[3];
    RsDateRangeBar* m_range;
    QToolButton* m_refresh;
    RsRunArea* m_result;
    QPointer<QWidget> m_figures; // the holder of the figure cards last made
    NextTurnCall m_serviceChanged;
    QDateTime m_start;
    QDateTime m_end;
};

} // namespace norvelle
