/*
 * Finds a tab bar's two scroll buttons by their object names and gives each an accessible
 * interface. That interface names the button by the direction its arrow is drawn when it is asked,
 * so the name follows the bar when it flips for right-to-left. It also offers a press action that
 * clicks the arrow.
 */
#include "ui/tab_arrows.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QTabBar>
#include <QToolButton>

namespace norvelle {

namespace {

class TabArrowAccessible : public ShownWidgetAccessible {
public:
    explicit TabArrowAccessible(QToolButton* arrow) : ShownWidgetAccessible(arrow, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        // Only the name changes; every other text kind comes from the base.
        if (kind != QAccessible::Name)
            return ShownWidgetAccessible::text(kind);
        // As it is drawn now: the bar turns its arrows with its direction.
        switch (arrow()->arrowType()) {
        case Qt::LeftArrow:
            return QStringLiteral("مرّر لليسار");
        case Qt::RightArrow:
            return QStringLiteral("مرّر لليمين");
        case Qt::UpArrow:
            return QStringLiteral("مرّر لأعلى");
        case Qt::DownArrow:
            return QStringLiteral("مرّر لأسفل");
        default:
            // An arrow type not listed here keeps the base name.
            return ShownWidgetAccessible::text(kind);
        }
    }

    // Press is added to whatever actions the base offers.
    QStringList actionNames() const override { return ShownWidgetAccessible::actionNames() << pressAction(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // A disabled arrow ignores the press, yet the action counts as handled and is not
            // passed on.
            if (arrow()->isEnabled())
                arrow()->click();
            return;
        }
        ShownWidgetAccessible::doAction(name);
    }

private:
    // The cast holds because the constructor only takes a QToolButton.
    QToolButton* arrow() const { return static_cast<QToolButton*>(widget()); }
};

} // namespace

void nameTabArrowsByDirection(QTabBar* bar)
{
    // Only the bar's direct children are searched; any other tool button is skipped by name below.
    for (QToolButton* arrow : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (arrow->objectName() != QLatin1String("ScrollLeftButton")
            && arrow->objectName() != QLatin1String("ScrollRightButton"))
            continue;
        overrideAccessible(arrow, [](QObject* object) -> QAccessibleInterface* {
            auto* shown = qobject_cast<QToolButton*>(object);
            // The factory gives no interface for an object that is not a tool button.
            return shown ? new TabArrowAccessible(shown) : nullptr;
        });
    }
}

} // namespace norvelle
