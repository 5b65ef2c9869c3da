#include "ui/accessibility/scroll_area_accessible.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace norvelle {

namespace {

class ScrollAreaAccessible : public ShownWidgetAccessible {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : ShownWidgetAccessible(area, QAccessible::Client) {}

    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList shown = parts();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() && child->object()->isWidgetType()
                   ? int(parts().indexOf(static_cast<QWidget*>(child->object())))
                   : -1;
    }

private:
    // Asked anew at every question: what shows changes with the content.
    QWidgetList parts() const
    {
        const auto* area = static_cast<QAbstractScrollArea*>(widget());
        QWidgetList shown;
        if (QWidget* viewport = area->viewport())
            shown << viewport;
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                shown << bar->parentWidget(); // the bar's frame, as the toolkit reads it
        if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible())
            shown << corner;
        return shown;
    }
};

// Speaks for the areas the toolkit itself would read as plain scroll areas;
// views, text editors and the like keep their own reading.
QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

void readScrollAreasSafely()
{
    installAccessibleFactoryOnce(&scrollAreaFactory);
}

} // namespace norvelle
