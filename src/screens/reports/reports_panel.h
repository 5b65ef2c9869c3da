#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace norvelle {

struct AppContext;
class PageFrame;
class PageHeader;
class PeriodTab;
class ReportTab;
class ShiftTab;
class WaiterPeriodTab;
class WaiterShiftTab;

// The reports page of a user who may see them: the title row, the tab bar
// (scrolling below 700 pixels, fixed from there) and the selected tab.
// Selecting the period tabs loads them again; the shift tabs keep what they
// show until a new choice.
class ReportsPanel : public QWidget {
    Q_OBJECT
public:
    ReportsPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    QTabBar* tabBar() const { return m_tabs; }
    QStackedWidget* pages() const { return m_pages; }
    ShiftTab* shiftTab() const;
    PeriodTab* periodTab() const;
    WaiterShiftTab* waiterShiftTab() const;
    WaiterPeriodTab* waiterPeriodTab() const;

private:
    void select(int index);
    // The page of the given type.
    template <typename Tab>
    Tab* tab() const;

    PageHeader* m_header;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
};

} // namespace norvelle
