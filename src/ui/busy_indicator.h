#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QWidget>

class QPainter;
class QRectF;
class QVariantAnimation;

namespace norvelle {

// Keeps a busy ring turning by repainting its widget while it runs. It is a
// child of that widget, so it stops at the latest when the widget is destroyed.
class SpinClock : public QObject {
    Q_OBJECT
public:
    explicit SpinClock(QWidget* target);

    void setRunning(bool running);
    bool isRunning() const;
    // How far the ring is in its turn, from 0 to 1.
    qreal phase() const;

private:
    QVariantAnimation* m_animation;
};

// Draws the ring at the given phase: an arc that turns and grows and shrinks.
void paintBusyRing(QPainter& painter, const QRectF& rect, qreal phase, const QColor& colour);

// An icon that shows the clock's ring as it is now, for buttons whose icon
// turns while they work.
QIcon busyRingIcon(const SpinClock* clock, const QColor& colour);

// A spinning ring in the accent colour. It turns only while it is shown, so a
// hidden page or a closed one costs nothing.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int diameter, QWidget* parent = nullptr);

    bool isSpinning() const { return m_clock->isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SpinClock* m_clock;
};

} // namespace norvelle
