/*
 * SpinClock runs a looping animation of the phase from 0 to 1 and repaints its target widget at
 * each step. paintBusyRing turns a phase into an arc. BusyRingEngine lets a QIcon draw that arc at
 * the clock's current phase, so a button's icon turns whenever the clock repaints the button.
 * BusyIndicator owns a clock and draws the ring in the accent colour, running the clock only
 * between its show and hide events.
 */
#include "ui/busy_indicator.h"

#include "ui/app_colors.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace norvelle {

namespace {

// One full turn of the ring in milliseconds; the phase goes from 0 to 1 over this span.
constexpr int turnMs = 1400;

class BusyRingEngine final : public QIconEngine {
public:
    BusyRingEngine(const SpinClock* clock, QColor colour) : m_clock(clock), m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // With the clock deleted, the pointer reads null and the ring is drawn still at phase 0.
        paintBusyRing(*painter, rect, m_clock ? m_clock->phase() : 0.0, m_colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // The copy reads the same clock, so every copy of the icon turns together.
    QIconEngine* clone() const override { return new BusyRingEngine(m_clock, m_colour); }

private:
    QPointer<const SpinClock> m_clock; // the icon may outlive the button that turns it
    QColor m_colour;
};

} // namespace

SpinClock::SpinClock(QWidget* target) : QObject(target), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(turnMs);
    // A loop count of -1 repeats until stop() is called.
    m_animation->setLoopCount(-1);
    // The widget is also the connection's context, so the connection goes away with the widget.
    connect(m_animation, &QVariantAnimation::valueChanged, target, qOverload<>(&QWidget::update));
}

void SpinClock::setRunning(bool running)
{
    if (running == isRunning())
        return;
    if (running)
        m_animation->start();
    else
        m_animation->stop();
}

bool SpinClock::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

qreal SpinClock::phase() const
{
    return m_animation->currentValue().toReal();
}

void paintBusyRing(QPainter& painter, const QRectF& rect, qreal phase, const QColor& colour)
{
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    // The pen width is a ninth of the side, at least 2; for a side of 36 it is 4.
    const qreal width = qMax(2.0, side / 9);
    // The ring is inset by half the pen width so the stroke stays inside rect: with side 36 and
    // width 4 it is 32 by 32, 2 in from the corner.
    const QRectF ring(rect.center().x() - side / 2 + width / 2, rect.center().y() - side / 2 + width / 2,
                      side - width, side - width);
    // The head goes round once a turn while the tail follows and catches up.
    const qreal sweep = 40 + 220 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
    // The start moves clockwise from the top, a full circle each turn. At phase 0.25 the sweep is
    // 150 and the start is 0; at phase 0.5 the sweep peaks at 260.
    const qreal start = 90 - 360 * phase;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, and a negative span runs clockwise from start.
    painter.drawArc(ring, int(start * 16), int(-sweep * 16));
    painter.restore();
}

QIcon busyRingIcon(const SpinClock* clock, const QColor& colour)
{
    return QIcon(new BusyRingEngine(clock, colour));
}

BusyIndicator::BusyIndicator(int diameter, QWidget* parent) : QWidget(parent), m_clock(new SpinClock(this))
{
    setFixedSize(diameter, diameter);
    // Only the arc covers what lies behind the widget.
    setAttribute(Qt::WA_TranslucentBackground);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBusyRing(painter, rect(), m_clock->phase(), QColor::fromRgba(AppColors::primary));
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The clock starts on show and stops on hide, so a hidden indicator asks for no repaints.
    m_clock->setRunning(true);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_clock->setRunning(false);
}

} // namespace norvelle
