#pragma once

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <utility>

namespace norvelle {

// A widget as a reader meets it in a role of its own, named by what it
// shows at the moment a reader asks (a message, a page's title).
class NamedAccessible : public ShownWidgetAccessible {
public:
    using Name = std::function<QString(const QWidget*)>;

    NamedAccessible(QWidget* widget, QAccessible::Role role, Name name)
        : ShownWidgetAccessible(widget, role), m_name(std::move(name))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? m_name(widget()) : ShownWidgetAccessible::text(kind);
    }

private:
    Name m_name;
};

// Reads the widget in that role, named by name(widget). It is read so while
// it is still a Widget: asked again while its destructor runs, the toolkit
// reads it as its own.
template <class Widget>
void readAsNamed(Widget* widget, QAccessible::Role role, QString (*name)(const Widget&))
{
    overrideAccessible(widget, [role, name](QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<Widget*>(object);
        if (!shown)
            return nullptr;
        return new NamedAccessible(shown, role,
                                   [name](const QWidget* w) { return name(*static_cast<const Widget*>(w)); });
    });
}

} // namespace norvelle
