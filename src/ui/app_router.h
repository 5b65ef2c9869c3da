#pragma once

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QWidget;

namespace norvelle {

namespace detail {
struct PageOutcome;
}

// Named routes over a stack of pages. Each route has a factory that builds its
// page afresh from the navigation's one extra argument. Only the top page is
// shown; the pages below keep their state until they come back on top.
// A page that comes on top, new or from below, is read as a panel named by
// its title and gives its first control the focus, so that a reader hears
// where it is and the keys act there.
//
// The router lives for the whole application; code outside the pages
// navigates through it directly.
class AppRouter : public QObject {
    Q_OBJECT
public:
    // Builds the page of a route. Throws RouteArgumentError when the argument
    // is not what the page needs.
    using PageFactory = std::function<std::unique_ptr<QWidget>(const std::any& argument)>;

    explicit AppRouter(QObject* parent = nullptr);
    ~AppRouter() override;

    // Throws std::invalid_argument when the path is already registered.
    void addRoute(const QString& path, PageFactory factory);

    // The widget that shows the top page; the window places it.
    QWidget* view() const;

    // Replaces the whole stack with the path's page.
    void go(const QString& path, std::any argument = {});

    // Puts the path's page on top of the current one. The task gives what
    // pop() is called with when that page is popped, or an empty QVariant when
    // the page leaves the stack through go(). The page is shown before push()
    // returns, whether or not the task is awaited.
    QCoro::Task<QVariant> push(const QString& path, std::any argument = {});

    // Removes the top page and answers its push with result. With one page
    // or none there is nothing to pop: logged, nothing changes.
    void pop(QVariant result = {});

    bool canPop() const;

    // The path of the top page (also when it shows the not-found page), empty
    // before the first navigation.
    QString currentPath() const;
    QWidget* currentPage() const;

private:
    struct Entry {
        QString path;
        QPointer<QWidget> page;
        std::shared_ptr<detail::PageOutcome> outcome; // none for a page placed by go()
    };

    std::unique_ptr<QWidget> buildPage(const QString& path, const std::any& argument) const;
    void showOnTop(const QString& path, std::unique_ptr<QWidget> page, std::shared_ptr<detail::PageOutcome> outcome);
    // Shows the page and gives its start the focus (page_entry.h).
    void bringOnTop(QWidget* page);
    void retire(Entry& entry);

    QHash<QString, PageFactory> m_routes;
    std::vector<Entry> m_stack;
    QPointer<QStackedWidget> m_view;
};

} // namespace norvelle
