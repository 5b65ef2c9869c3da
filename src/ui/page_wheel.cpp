#include "ui/page_wheel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace norvelle {

namespace {

// Takes the wheel from the fields that would change under it and hands it
// up to what stands around them, as far as a part that scrolls takes it.
class PageWheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* field = static_cast<QWidget*>(watched);
        if (!qobject_cast<QComboBox*>(field) && !qobject_cast<QAbstractSpinBox*>(field))
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        for (QWidget* around = field->parentWidget(); around; around = around->parentWidget()) {
            QWheelEvent handed(around->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
            QCoreApplication::sendEvent(around, &handed);
            if (handed.isAccepted() || around->isWindow())
                break;
        }
        return true;
    }
};

} // namespace

void keepWheelForPages()
{
    static QPointer<PageWheelFilter> installed;
    if (installed)
        return;
    installed = new PageWheelFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

} // namespace norvelle
