#include "ui/app_router.h"
#include "ui/harmless_controls.h"
#include "ui/page_entry.h"
#include "ui/page_frame.h"
#include "ui/page_title.h"
#include "ui/tab_stops.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace norvelle;

namespace {

QPushButton* button(const QString& name, QWidget* parent = nullptr)
{
    auto* made = new QPushButton(name, parent);
    made->setObjectName(name);
    return made;
}

// A button that only goes somewhere: a stray key on it changes nothing.
QPushButton* way(const QString& name)
{
    QPushButton* made = button(name);
    markHarmless(made);
    return made;
}

// A working page as the screens make it: a bar with a button, then the
// title and two buttons that lead elsewhere, in a frame.
class Page : public QWidget {
public:
    explicit Page(const QString& name)
    {
        auto* bar = new QWidget;
        auto* barRow = new QHBoxLayout(bar);
        barRow->addWidget(way(name + u" bar"_qs));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        title = new QLabel(name + u" title"_qs);
        markPageTitle(title);
        column->addWidget(title);
        column->addWidget(way(name + u" first"_qs));
        column->addWidget(way(name + u" second"_qs));
        frame = new PageFrame;
        // The bar given last: it is read first all the same.
        frame->setContent(content);
        frame->setTopBar(bar);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame);
    }

    QLabel* title;
    PageFrame* frame;
};

// The router's pages in an active window, with every widget that takes the
// focus, by name, in turn.
class PageEntryTest : public ::testing::Test {
protected:
    PageEntryTest()
    {
        for (const char* path : {"/a", "/b", "/c"})
            router.addRoute(QString::fromLatin1(path), [path](const std::any&) {
                return std::make_unique<Page>(QString::fromLatin1(path + 1));
            });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        window.resize(400, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QObject::connect(qApp, &QApplication::focusChanged, &window, [this](QWidget*, QWidget* now) {
            taken << (now ? now->objectName() : u"(none)"_qs);
        });
    }

    // What took the focus while the navigation settled.
    QStringList settle(const std::function<void()>& navigate)
    {
        taken.clear();
        navigate();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() && !taken.isEmpty(); }));
        return taken;
    }

    QStringList taken;
    AppRouter router;
    QWidget window;
};

} // namespace

TEST_F(PageEntryTest, APageOnTopFocusesItsFirstControlAndNothingOnTheWay)
{
    // The focus leaves each page to no one and then goes straight to the
    // next page's first control, never to its bar (the first stop of the
    // page in Tab's order), a new page or one coming back from below alike.
    EXPECT_EQ(settle([&] { router.go(u"/a"_qs); }), QStringList{u"a first"_qs});
    EXPECT_EQ(settle([&] { router.push(u"/b"_qs); }), (QStringList{u"(none)"_qs, u"b first"_qs}));
    EXPECT_EQ(settle([&] { router.push(u"/c"_qs); }), (QStringList{u"(none)"_qs, u"c first"_qs}));
    EXPECT_EQ(settle([&] { router.pop(); }), (QStringList{u"(none)"_qs, u"b first"_qs}));
    router.currentPage()->findChild<QPushButton*>(u"b second"_qs)->setFocus();
    ASSERT_EQ(QApplication::focusWidget()->objectName(), u"b second");
    EXPECT_EQ(settle([&] { router.pop(); }), (QStringList{u"(none)"_qs, u"a first"_qs}))
        << "a page coming back starts at its first control, not where it was left";
    EXPECT_EQ(settle([&] { router.go(u"/b"_qs); }), (QStringList{u"(none)"_qs, u"b first"_qs}));
}

TEST_F(PageEntryTest, APageStartsWhereItSaysAndKeepsAFocusItPlacedItself)
{
    router.addRoute(u"/named"_qs, [](const std::any&) {
        auto page = std::make_unique<Page>(u"named"_qs);
        setPageStart(page.get(), page->findChild<QPushButton*>(u"named second"_qs));
        return page;
    });
    router.addRoute(u"/own"_qs, [](const std::any&) {
        auto page = std::make_unique<Page>(u"own"_qs);
        // As the sale screen does once it shows: the page places the focus itself.
        QPointer<QPushButton> second = page->findChild<QPushButton*>(u"own second"_qs);
        QTimer::singleShot(0, second, [second] { second->setFocus(); });
        return page;
    });
    router.go(u"/a"_qs);
    EXPECT_EQ(settle([&] { router.push(u"/named"_qs); }).last(), u"named second");
    EXPECT_EQ(settle([&] { router.push(u"/own"_qs); }).last(), u"own second");
    QTest::qWait(0);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"own second") << "the router took the page's own focus";
}

// A page's start is never a control that acts on one key: the keys land
// there also when nobody chose where they go (a control that had them went
// away), and a Space would cancel a dish or save a form. Places to type or
// choose, and ways to go, are starts; a part named as the start with none
// of them gives the page's first.
TEST_F(PageEntryTest, APageStartsOnAControlAStrayKeyCannotActOn)
{
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
        bool harmless;
    };
    const std::vector<Case> cases{
        {"a button", [] { return new QPushButton(u"إلغاء الصنف"_qs); }, false},
        {"a check box", [] { return new QCheckBox(u"طباعة الطلب عند الحفظ"_qs); }, false},
        {"a tool button", [] { return new QToolButton; }, false},
        {"a field", [] { return new QLineEdit; }, true},
        {"a number box", [] { return new QSpinBox; }, true},
        {"a drop-down", [] { return new QComboBox; }, true},
        {"a way back", [] { return way(u"العودة"_qs); }, true},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.what);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* part = new QWidget;
        auto* partColumn = new QVBoxLayout(part);
        QWidget* first = tried.make();
        partColumn->addWidget(first);
        column->addWidget(part);
        QWidget* later = way(u"later"_qs);
        column->addWidget(later);
        EXPECT_EQ(pageStart(&page), tried.harmless ? first : later);
        setPageStart(&page, part);
        EXPECT_EQ(pageStart(&page), tried.harmless ? first : later) << "named as the start";
    }
}

TEST_F(PageEntryTest, APageIsReadAsAFormNamedByItsTitle)
{
    router.go(u"/a"_qs);
    auto* page = static_cast<Page*>(router.currentPage());
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(page);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Form);
    EXPECT_EQ(read->text(QAccessible::Name), u"a title");
    page->title->setText(u"طاولة 3"_qs);
    EXPECT_EQ(read->text(QAccessible::Name), u"طاولة 3") << "the title as it reads now";
    page->title->hide();
    EXPECT_EQ(read->text(QAccessible::Name), u"") << "a hidden title names nothing";
    page->setAccessibleName(u"شاشة البيع"_qs);
    EXPECT_EQ(read->text(QAccessible::Name), u"شاشة البيع");
}

TEST_F(PageEntryTest, TheBarsStopsStayAheadOfTheContentWhenTheBarGainsOne)
{
    // A button the bar makes once the page is in its window (one that
    // replaces another) joins the window's chain at its end: Tab would
    // meet it after the content.
    router.go(u"/a"_qs);
    auto* page = static_cast<Page*>(router.currentPage());
    QWidget* bar = page->frame->topBar();
    bar->layout()->addWidget(button(u"a new"_qs));
    delete bar->findChild<QPushButton*>(u"a bar"_qs);
    const auto order = [page] {
        QStringList names;
        for (QWidget* stop : tabStopsWithin(page))
            names << stop->objectName();
        return names;
    };
    const QStringList wanted{u"a new"_qs, u"a first"_qs, u"a second"_qs};
    EXPECT_TRUE(QTest::qWaitFor([&] { return order() == wanted; })) << order().join(u", ").toStdString();
}
