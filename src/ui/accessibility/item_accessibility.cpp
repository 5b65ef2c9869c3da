/*
 * Installs ExposedViewAccessible as the view's interface. The settings are moved once into a
 * shared, constant object, so every interface the factory makes for the view reads the same one;
 * objects that are not item views get null.
 */
#include "ui/accessibility/item_accessibility.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/exposed_view_accessible.h"

#include <QAbstractItemView>

namespace norvelle {

void exposeItems(QAbstractItemView* view, ItemAccessibility accessibility)
{
    overrideAccessible(view, [how = std::make_shared<const ItemAccessibility>(std::move(accessibility))](
                                 QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<QAbstractItemView*>(object);
        return shown ? new ExposedViewAccessible(shown, how) : nullptr;
    });
}

} // namespace norvelle
