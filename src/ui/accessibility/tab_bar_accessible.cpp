/*
 * Gives a tab bar a screen-reader reading in which each tab is a child interface of its own,
 * followed by the bar's arrows. readTabsAsShown installs ShownTabsAccessible for the bar. That
 * interface makes and registers a BarTabAccessible the first time a reader asks for a tab's index,
 * keeps its id so later questions get the same interface, and deletes every id it made with
 * itself. Each tab reads its name, place, state and press action live from the bar.
 */
#include "ui/accessibility/tab_bar_accessible.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/focused_part.h"
#include "ui/accessibility/shown_part.h"
#include "ui/accessibility/shown_widget_accessible.h"
#include "ui/tab_arrows.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QRegion>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace norvelle {

namespace {

// The arrows the bar shows when its tabs do not fit, in the toolkit's order.
QList<QToolButton*> tabBarArrows(const QTabBar* bar)
{
    // Only direct children with these object names are looked up, so the list holds zero, one or
    // two buttons.
    QList<QToolButton*> arrows;
    for (const char* name : {"ScrollLeftButton", "ScrollRightButton"})
        if (auto* arrow = bar->findChild<QToolButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            arrows << arrow;
    return arrows;
}

// One tab of a bar. It has no object of its own: the bar's interface keeps
// it registered while the bar has the tab, and deletes it with itself.
class BarTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BarTabAccessible(QTabBar* bar, int tab) : m_bar(bar), m_tab(tab) {}

    int tab() const { return m_tab; }

    // A tab keeps an index, not the tab: once the bar's count drops to the index or below, or the
    // bar is deleted, the interface is invalid and reports nothing.
    bool isValid() const override { return m_bar && m_tab < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            // A name set for the tab's accessibility wins; otherwise the tab's text is read with
            // its shortcut marks taken out.
            return m_bar->accessibleTabName(m_tab).isEmpty() ? withoutMnemonics(m_bar->tabText(m_tab))
                                                             : m_bar->accessibleTabName(m_tab);
        case QAccessible::Description:
            return m_bar->tabToolTip(m_tab);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect drawn = m_bar->tabRect(m_tab);
        // An empty tabRect gives an empty rectangle rather than a zero-sized one placed on the
        // screen.
        return drawn.isEmpty() ? QRect() : QRect(m_bar->mapToGlobal(drawn.topLeft()), drawn.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = m_bar->currentIndex() == m_tab;
        state.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        // Only the current tab is focused, and only while the bar holds focus, as focusChild
        // answers.
        state.focused = state.selected && m_bar->hasFocus();
        state.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_tab);
        state.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_tab);
        // The bar draws what does not fit beyond its ends, and its arrows
        // over one end.
        QRegion drawn(m_bar->tabRect(m_tab));
        // For example, a tab drawn over 180..260 with a visible arrow over 240..260 keeps
        // 180..240. If shownPart finds none of what is left in view, the tab is offscreen. An
        // invisible tab is never also marked offscreen.
        for (const QToolButton* arrow : tabBarArrows(m_bar))
            if (arrow->isVisible())
                drawn -= arrow->geometry();
        state.offscreen = !state.invisible && std::none_of(drawn.begin(), drawn.end(), [this](const QRect& part) {
            return !shownPart(m_bar, part).isEmpty();
        });
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // A disabled tab, or one the bar no longer has, ignores the press; otherwise it becomes
        // current, as a click would make it.
        if (name == pressAction() && isValid() && !state().disabled)
            m_bar->setCurrentIndex(m_tab);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_tab;
};

// The bar: its tabs, then its arrows.
class ShownTabsAccessible : public ShownWidgetAccessible {
public:
    explicit ShownTabsAccessible(QTabBar* bar) : ShownWidgetAccessible(bar, QAccessible::PageTabList) {}
    ~ShownTabsAccessible() override
    {
        for (QAccessible::Id id : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Tabs come first, then each arrow found, shown or not: with 5 tabs and both arrows, index 5
    // is the left arrow and 6 the right.
    int childCount() const override { return bar()->count() + int(tabBarArrows(bar()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < bar()->count())
            return tab(index);
        const QList<QToolButton*> arrows = tabBarArrows(bar());
        const int arrow = index - bar()->count();
        return arrow < arrows.size() ? QAccessible::queryAccessibleInterface(arrows[arrow]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const auto* shown = dynamic_cast<const BarTabAccessible*>(child))
            return shown->isValid() && shown->parent() == this ? shown->tab() : -1;
        const int arrow = child ? int(tabBarArrows(bar()).indexOf(qobject_cast<QToolButton*>(child->object()))) : -1;
        return arrow < 0 ? -1 : bar()->count() + arrow;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        // Arrows are checked before tabs because they are drawn over the tabs at one end, so the
        // point belongs to the arrow.
        for (QToolButton* arrow : tabBarArrows(bar()))
            if (arrow->isVisible() && arrow->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(arrow);
        const int found = bar()->tabAt(at);
        return found < 0 ? nullptr : tab(found);
    }
    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? tab(bar()->currentIndex()) : nullptr;
    }
private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    QAccessibleInterface* tab(int index) const
    {
        // Fills the list up to the index in order, so ids stay indexed by tab: asking first for
        // tab 3 also makes tabs 0 to 2. Ids are never dropped when tabs go away; those interfaces
        // just turn invalid.
        while (int(m_tabs.size()) <= index)
            m_tabs.push_back(QAccessible::registerAccessibleInterface(new BarTabAccessible(bar(), int(m_tabs.size()))));
        return QAccessible::accessibleInterface(m_tabs[size_t(index)]);
    }

    mutable std::vector<QAccessible::Id> m_tabs; // by tab, made as a reader asks
};

} // namespace

void readTabsAsShown(QTabBar* bar)
{
    overrideAccessible(bar, [](QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<QTabBar*>(object);
        return shown ? new ShownTabsAccessible(shown) : nullptr;
    });
    nameTabArrowsByDirection(bar);
    tellFocusedPart(bar);
}

} // namespace norvelle
