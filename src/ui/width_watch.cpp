/*
 * Reports a widget's width to a callback once at once and then on each change. A filter object,
 * owned by the widget, watches its resize events and calls back only when the width differs from
 * the last reported. It goes with the widget, or later with the context, and calls nothing once
 * the context is destroyed.
 */
#include "ui/width_watch.h"

#include <QEvent>
#include <QWidget>

namespace norvelle {

namespace {

class WidthWatch final : public QObject {
public:
    WidthWatch(QWidget* widget, QObject* context, std::function<void(int)> onWidth)
        : QObject(widget), m_widget(widget), m_onWidth(std::move(onWidth))
    {
        widget->installEventFilter(this);
        if (context != widget)
            connect(context, &QObject::destroyed, this, &QObject::deleteLater);
        // Cleared at once, so a resize before deleteLater runs calls nothing.
        connect(context, &QObject::destroyed, this, [this] { m_onWidth = nullptr; });
    }

    void report()
    {
        const int width = m_widget->width();
        if (width == m_lastWidth || !m_onWidth)
            return;
        m_lastWidth = width;
        m_onWidth(width);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Resize)
            report();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void(int)> m_onWidth;
    // -1 matches no width, so the first report always calls back.
    int m_lastWidth = -1;
};

} // namespace

void watchWidth(QWidget* widget, QObject* context, std::function<void(int width)> onWidth)
{
    (new WidthWatch(widget, context, std::move(onWidth)))->report();
}

} // namespace norvelle
