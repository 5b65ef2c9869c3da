#pragma once

#include <QWidget>

class QBoxLayout;

namespace norvelle {

class PageFrame;

// Panels side by side from a width on, one under the other below it (the
// first at the start side, or on top). The width that decides is the row's
// own unless another widget is named, e.g. the page whose width the layout
// rule speaks of.
class ResponsiveRow : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveRow(int sideBySideFrom, QWidget* parent = nullptr);

    // Side by side, the panels share the width in the ratio of their stretch.
    // A panel aligned to the top keeps its own height beside a taller one.
    void addWidget(QWidget* panel, int stretch = 1, Qt::Alignment alignment = {});
    // Decide by this widget's width from now on.
    void measure(QWidget* widget);
    // Decide by the width a page gives its content inside the page margin
    // (the frame's width less the margin on both sides) from now on.
    void measureContent(PageFrame* frame);

    bool isSideBySide() const { return m_sideBySide; }
    int spacing() const;
    void setSpacing(int spacing);

Q_SIGNALS:
    void arrangementChanged(bool sideBySide);

private:
    void arrange(int width);

    int m_breakpoint;
    QBoxLayout* m_layout;
    QList<QPair<QWidget*, int>> m_panels;
    bool m_sideBySide = true;
    QWidget* m_measured = nullptr;
};

} // namespace norvelle
