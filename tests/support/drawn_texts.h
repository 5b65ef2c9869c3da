#pragma once

// The texts a widget draws and where: the widget painted into a device
// that keeps each run of text it is given, at its place, instead of pixels.

#include <QPaintDevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace norvelle::testing {

struct DrawnText {
    QPointF at; // where the run starts, in the widget's coordinates
    QString text;
};

class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    using QPaintEngine::drawPolygon;
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        drawn.push_back({state->transform().map(at), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> drawn;
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<DrawnText>& drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

// The runs the widget draws, as painted now.
inline std::vector<DrawnText> drawnTexts(QWidget* widget)
{
    TextRecorder recorder(widget->size());
    widget->render(&recorder);
    return recorder.drawn();
}

// What the runs drawn within the area show, read from its left edge to its
// right edge.
inline QString shownWithin(const std::vector<DrawnText>& drawn, const QRect& area)
{
    std::vector<DrawnText> inside;
    for (const DrawnText& run : drawn)
        if (area.contains(run.at.toPoint()))
            inside.push_back(run);
    std::sort(inside.begin(), inside.end(), [](const DrawnText& a, const DrawnText& b) { return a.at.x() < b.at.x(); });
    QString shown;
    for (const DrawnText& run : inside)
        shown += run.text;
    return shown;
}

} // namespace norvelle::testing
