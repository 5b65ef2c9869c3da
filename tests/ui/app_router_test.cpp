/*
 * Checks AppRouter's navigation. Routes are factories that take a std::any argument. go replaces
 * the whole stack, and push stacks a page and gives a task that ends with the value passed to pop.
 * Pages that leave the stack are destroyed only once deferred deletes run. An unknown path, or an
 * argument a factory refuses, shows a NotFoundPage that can be popped like any page. The
 * QStackedWidget view follows the stack page for page.
 */
#include "ui/app_router.h"

#include "ui/not_found_page.h"
#include "ui/route_argument.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <optional>

using norvelle::AppRouter;
using norvelle::NotFoundPage;

namespace {

// A page that remembers the argument it was built with.
class ProbePage : public QWidget {
public:
    // Keeps the argument so a test can check what reached the factory.
    explicit ProbePage(std::any argument) : argument(std::move(argument)) {}
    std::any argument;
};

class AppRouterTest : public ::testing::Test {
protected:
    AppRouterTest()
    {
        // These three routes take any argument, or none.
        for (const char* path : {"/a", "/b", "/c"})
            m_router.addRoute(QString::fromLatin1(path),
                              [](const std::any& argument) { return std::make_unique<ProbePage>(argument); });
        // Accepts only an int; the last test expects no argument, or a QString, to end on a
        // NotFoundPage.
        m_router.addRoute(QStringLiteral("/needs-int"), [](const std::any& argument) {
            norvelle::requireRouteArgument<int>(argument, "int");
            return std::make_unique<ProbePage>(argument);
        });
    }

    // Pages the router drops go only after the posted deferred deletes run; sending them here lets
    // a QPointer show which pages were destroyed.
    static void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The cast holds only as long as the router's view is a QStackedWidget.
    QStackedWidget* view() const { return static_cast<QStackedWidget*>(m_router.view()); }

    AppRouter m_router;
};

// Awaits a push the way a screen does, storing the answer once it comes.
QCoro::Task<> awaitPush(AppRouter& router, QString path, std::optional<QVariant>* answer)
{
    *answer = co_await router.push(path);
}

TEST_F(AppRouterTest, PushStacksAndPopAnswersTheAwaitingCaller)
{
    m_router.go(QStringLiteral("/a"));
    // A QPointer, so the check after the deferred deletes can tell whether this page survived.
    QPointer<QWidget> first = m_router.currentPage();
    EXPECT_FALSE(m_router.canPop());

    std::optional<QVariant> answer;
    // The coroutine runs up to its co_await: the push is done before this returns, and the answer
    // stays empty until a pop.
    awaitPush(m_router, QStringLiteral("/b"), &answer);
    EXPECT_EQ(m_router.currentPath(), QStringLiteral("/b"));
    EXPECT_EQ(view()->currentWidget(), m_router.currentPage());
    EXPECT_TRUE(m_router.canPop());
    EXPECT_FALSE(answer.has_value()) << "the answer waits for the pop";

    QPointer<QWidget> second = m_router.currentPage();
    // The pop resumes awaitPush before it returns, so the answer is already 42 on the next line.
    m_router.pop(QVariant(42));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->toInt(), 42);
    EXPECT_EQ(m_router.currentPath(), QStringLiteral("/a"));
    EXPECT_EQ(m_router.currentPage(), first.data()) << "the page below is kept, not rebuilt";
    EXPECT_EQ(view()->currentWidget(), first.data());
    EXPECT_FALSE(m_router.canPop());

    runDeferredDeletes();
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());
}

TEST_F(AppRouterTest, GoReplacesTheStackAndReleasesWaitingPushers)
{
    m_router.go(QStringLiteral("/a"));
    std::optional<QVariant> answerB, answerC;
    awaitPush(m_router, QStringLiteral("/b"), &answerB);
    awaitPush(m_router, QStringLiteral("/c"), &answerC);
    // Stack order: index 0 is /a, 1 is /b, 2 is /c.
    QPointer<QWidget> a = view()->widget(0), b = view()->widget(1), c = view()->widget(2);

    // /b is already on the stack, yet go builds it anew: none of the three old pages is kept.
    m_router.go(QStringLiteral("/b"));
    EXPECT_EQ(m_router.currentPath(), QStringLiteral("/b"));
    EXPECT_FALSE(m_router.canPop());
    EXPECT_EQ(view()->count(), 1);
    // Each removed pusher gets an answer, an invalid QVariant, rather than staying suspended.
    ASSERT_TRUE(answerB.has_value() && answerC.has_value()) << "removed pages answer their pushers";
    EXPECT_FALSE(answerB->isValid());
    EXPECT_FALSE(answerC->isValid());

    runDeferredDeletes();
    EXPECT_TRUE(a.isNull() && b.isNull() && c.isNull()) << "go builds the page afresh";
}

TEST_F(AppRouterTest, ThePushTaskNeedNotBeAwaited)
{
    m_router.go(QStringLiteral("/a"));
    // The task is dropped, so the value given to the pop below reaches no one.
    m_router.push(QStringLiteral("/b"));
    EXPECT_EQ(m_router.currentPath(), QStringLiteral("/b"));
    m_router.pop(QStringLiteral("ignored"));
    EXPECT_EQ(m_router.currentPath(), QStringLiteral("/a"));
}

TEST_F(AppRouterTest, ExtraArgumentReachesThePage)
{
    m_router.go(QStringLiteral("/a"), QStringLiteral("from go"));
    auto* page = dynamic_cast<ProbePage*>(m_router.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::any_cast<QString>(page->argument), QStringLiteral("from go"));

    // An int argument, which /needs-int accepts.
    m_router.push(QStringLiteral("/needs-int"), 7);
    page = dynamic_cast<ProbePage*>(m_router.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::any_cast<int>(page->argument), 7);
}

TEST_F(AppRouterTest, PopWithNothingBelowChangesNothing)
{
    // With an empty stack, pop leaves currentPath empty.
    m_router.pop(); // before any navigation
    EXPECT_EQ(m_router.currentPath(), QString());

    m_router.go(QStringLiteral("/a"));
    QWidget* only = m_router.currentPage();
    // With only one page, pop is ignored: same page, and one widget in the view.
    m_router.pop(QVariant(1));
    EXPECT_EQ(m_router.currentPath(), QStringLiteral("/a"));
    EXPECT_EQ(m_router.currentPage(), only);
    EXPECT_EQ(view()->count(), 1);
}

TEST_F(AppRouterTest, UnknownPathOrMissingArgumentShowsNotFound)
{
    // In order: an unregistered path, an empty path, "/a" with a trailing slash (not matched to
    // "/a"), /needs-int with no argument and with a QString instead of an int.
    const struct {
        const char* path;
        std::any argument;
    } cases[] = {
        {"/nowhere", {}},
        {"", {}},
        {"/a/", {}},
        {"/needs-int", {}},
        {"/needs-int", QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromLatin1(c.path);
        m_router.go(path, c.argument);
        auto* page = qobject_cast<NotFoundPage*>(m_router.currentPage());
        ASSERT_NE(page, nullptr);
        // The NotFoundPage keeps the path asked for, and currentPath is that path.
        EXPECT_EQ(page->path(), path);
        EXPECT_EQ(m_router.currentPath(), path);

        // A pushed unknown page can be popped like any other.
        m_router.push(path, c.argument);
        EXPECT_NE(qobject_cast<NotFoundPage*>(m_router.currentPage()), nullptr);
        m_router.pop();
        // Popping comes back to the very NotFoundPage that go built.
        EXPECT_EQ(m_router.currentPage(), page);
    }
}

TEST_F(AppRouterTest, RegisteringAPathTwiceIsRefused)
{
    // "/a" is already registered by the fixture, so a second factory for it throws.
    EXPECT_THROW(m_router.addRoute(QStringLiteral("/a"), [](const std::any&) { return std::make_unique<QWidget>(); }),
                 std::invalid_argument);
}

} // namespace
