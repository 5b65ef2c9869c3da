#pragma once

#include <QPointer>
#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class PageFrame;
class PageHeader;

// The stock page of a user who may use it: the title row, the bar of the
// eight tabs (scrolling sideways when they do not fit) and the page of the
// chosen tab, which fills the rest of the height and scrolls under the two
// (the panel asks its frame for no scrolling); a page that keeps parts of
// itself in view scrolls within itself. Only that page is alive: it
// keeps what was typed and loaded while it is shown, and another tab starts
// afresh each time it is chosen. The page opens on the first tab.
class RestaurantPanel : public QWidget {
    Q_OBJECT
public:
    RestaurantPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    QTabBar* tabBar() const { return m_tabs; }
    // The page of the chosen tab.
    QWidget* currentPage() const { return m_page; }

private:
    void show(int index);

    AppContext& m_context;
    PageFrame* m_frame;
    PageHeader* m_header;
    QTabBar* m_tabs;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_pageHolder; // the area m_page fills or scrolls in
};

} // namespace norvelle
