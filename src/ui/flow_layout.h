#pragma once

#include <QLayout>
#include <QList>

namespace norvelle {

// Lays its widgets out in lines from the start side, at their preferred
// widths, and starts a new line when the next one does not fit: rows of
// controls and of figure cards that wrap in a narrow window. A widget wider
// than the whole line is given the line's width (down to its minimum), so
// the layout never forces its window wider than the widest minimum.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = -1, int verticalSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in the rectangle (or only measures, when place is
    // false) and gives the height they take.
    int arrange(const QRect& rect, bool place) const;
    int gap(bool horizontal) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
};

} // namespace norvelle
