#include "ui/app_router.h"

#include "ui/accessibility/page_accessible.h"
#include "ui/not_found_page.h"
#include "ui/page_entry.h"
#include "ui/route_argument.h"

#include <QDebug>
#include <QStackedWidget>

#include <coroutine>
#include <optional>
#include <stdexcept>
#include <utility>

namespace norvelle {

namespace detail {

// The answer of one pushed page and the coroutine waiting for it.
struct PageOutcome {
    std::optional<QVariant> result;
    std::coroutine_handle<> waiter;

    void complete(QVariant value)
    {
        result = std::move(value);
        if (auto handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

} // namespace detail

namespace {

class PageOutcomeAwaiter {
public:
    explicit PageOutcomeAwaiter(std::shared_ptr<detail::PageOutcome> outcome) : m_outcome(std::move(outcome)) {}

    bool await_ready() const noexcept { return m_outcome->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_outcome->waiter = handle; }
    QVariant await_resume() const { return *m_outcome->result; }

private:
    std::shared_ptr<detail::PageOutcome> m_outcome;
};

QCoro::Task<QVariant> awaitOutcome(std::shared_ptr<detail::PageOutcome> outcome)
{
    co_return co_await PageOutcomeAwaiter(std::move(outcome));
}

} // namespace

AppRouter::AppRouter(QObject* parent) : QObject(parent), m_view(new QStackedWidget)
{
}

AppRouter::~AppRouter()
{
    // The window that placed the view may already have deleted it.
    delete m_view.data();
}

void AppRouter::addRoute(const QString& path, PageFactory factory)
{
    if (m_routes.contains(path))
        throw std::invalid_argument("Route registered twice: " + path.toStdString());
    m_routes.insert(path, std::move(factory));
}

QWidget* AppRouter::view() const
{
    return m_view;
}

std::unique_ptr<QWidget> AppRouter::buildPage(const QString& path, const std::any& argument) const
{
    const auto it = m_routes.constFind(path);
    if (it == m_routes.constEnd()) {
        qWarning().noquote() << "No route for" << path;
        return std::make_unique<NotFoundPage>(path);
    }
    try {
        if (auto page = (*it)(argument))
            return page;
        qWarning().noquote() << "Route" << path << "built no page";
    } catch (const RouteArgumentError& e) {
        qWarning().noquote() << "Cannot open route" << path << "-" << e.what();
    }
    return std::make_unique<NotFoundPage>(path);
}

void AppRouter::showOnTop(const QString& path, std::unique_ptr<QWidget> page,
                          std::shared_ptr<detail::PageOutcome> outcome)
{
    QWidget* shown = page.release();
    readAsPage(shown);
    m_view->addWidget(shown);
    bringOnTop(shown);
    m_stack.push_back(Entry{path, shown, std::move(outcome)});
}

void AppRouter::bringOnTop(QWidget* page)
{
    // The focus leaves the page going away before the next one shows: left
    // there, the stack would hand it to the next page's first stop in the
    // window's chain (a button of its status bar), and a reader would say
    // that button on the way to the page's own start.
    // The window's focus, also while a dialog over it has the keys: left
    // there, the stack would hand it on to the next page's first stop.
    QWidget* focus = m_view->window()->focusWidget();
    if (QWidget* leaving = m_view->currentWidget(); focus && leaving && leaving != page && leaving->isAncestorOf(focus))
        focus->clearFocus();
    m_view->setCurrentWidget(page);
    enterPageSoon(page);
}

void AppRouter::retire(Entry& entry)
{
    if (!entry.page)
        return;
    m_view->removeWidget(entry.page);
    // The page may be the one whose button led here: delete it once that handler returns.
    entry.page->deleteLater();
}

void AppRouter::go(const QString& path, std::any argument)
{
    auto page = buildPage(path, argument);
    std::vector<Entry> removed = std::exchange(m_stack, {});
    showOnTop(path, std::move(page), nullptr);
    for (auto& entry : removed)
        retire(entry);
    // Waiting pushers resume last, with the stack already in its new state.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        if (it->outcome)
            it->outcome->complete(QVariant());
}

QCoro::Task<QVariant> AppRouter::push(const QString& path, std::any argument)
{
    auto outcome = std::make_shared<detail::PageOutcome>();
    showOnTop(path, buildPage(path, argument), outcome);
    return awaitOutcome(std::move(outcome));
}

void AppRouter::pop(QVariant result)
{
    if (!canPop()) {
        qWarning().noquote() << "Nothing to pop below" << currentPath();
        return;
    }
    Entry top = std::move(m_stack.back());
    m_stack.pop_back();
    if (QWidget* below = m_stack.back().page)
        bringOnTop(below);
    retire(top);
    if (top.outcome)
        top.outcome->complete(std::move(result));
}

bool AppRouter::canPop() const
{
    return m_stack.size() > 1;
}

QString AppRouter::currentPath() const
{
    return m_stack.empty() ? QString() : m_stack.back().path;
}

QWidget* AppRouter::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().page.data();
}

} // namespace norvelle
