#include "ui/accessibility/shown_boxes.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <optional>

namespace norvelle {

namespace {

// The role of a plain box (a QWidget or QFrame, or a class of ours on one):
// the plain container the toolkit makes of a QWidget, a QFrame too. The
// toolkit reads a QFrame as a "frame", which a screen reader takes for a
// window of its own and announces as one on the way in (the status bar's).
// None for a widget of a kind the toolkit reads in a way of its own (the
// first of its toolkit classes is another).
std::optional<QAccessible::Role> plainBoxRole(const QWidget* widget)
{
    for (const QMetaObject* kind = widget->metaObject(); kind; kind = kind->superClass()) {
        const QLatin1String name(kind->className());
        if (!name.startsWith(QLatin1Char('Q')))
            continue; // one of ours
        if (name == QLatin1String("QWidget") || name == QLatin1String("QFrame"))
            return QAccessible::Client;
        return std::nullopt;
    }
    return std::nullopt;
}

void readAsShownBox(QWidget* widget)
{
    const std::optional<QAccessible::Role> role = plainBoxRole(widget);
    if (!role || hasAccessibleOverride(widget))
        return;
    overrideAccessible(widget, [role = *role](QObject* object) -> QAccessibleInterface* {
        auto* box = qobject_cast<QWidget*>(object);
        return box ? new ShownWidgetAccessible(box, role) : nullptr;
    });
}

// Only while a reader listens: boxes polished before it came are taken
// when it comes.
class BoxPolishWatch : public QObject, public QAccessible::ActivationObserver {
public:
    using QObject::QObject;
    ~BoxPolishWatch() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->testAttribute(Qt::WA_WState_Polished))
                readAsShownBox(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType() && QAccessible::isActive())
            readAsShownBox(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void readBoxesAsShown()
{
    static const bool installed = [] {
        auto* watch = new BoxPolishWatch(qApp);
        qApp->installEventFilter(watch);
        QAccessible::installActivationObserver(watch);
        watch->accessibilityActiveChanged(QAccessible::isActive());
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace norvelle
