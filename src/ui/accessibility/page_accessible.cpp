#include "ui/accessibility/page_accessible.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"
#include "ui/page_title.h"

#include <QWidget>

namespace norvelle {

namespace {

class PageAccessible : public ShownWidgetAccessible {
public:
    explicit PageAccessible(QWidget* page) : ShownWidgetAccessible(page, QAccessible::Form) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? pageTitle(widget()) : ShownWidgetAccessible::text(t);
    }
};

} // namespace

void readAsPage(QWidget* page)
{
    overrideAccessible(page, [](QObject* object) -> QAccessibleInterface* {
        auto* page = qobject_cast<QWidget*>(object);
        return page ? new PageAccessible(page) : nullptr;
    });
}

} // namespace norvelle
