#pragma once

#include <QLabel>

class QTextLayout;

namespace norvelle {

// Plain text that wraps between words and, where one word is wider than the
// line (a file path, a long number, a name typed without spaces), inside that
// word: it never makes its column wider than the room there is, whatever
// text it is given. Line breaks in the text start new lines. The text is
// drawn in the label's font, colour and alignment, and reads in its own
// direction, as in any label.
class WrapAnywhereLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapAnywhereLabel(const QString& text = {}, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines of this width; gives the height they take.
    qreal layOut(QTextLayout& layout, qreal width) const;
    // What the margins take from the label's width and height.
    QSize chrome() const;
};

} // namespace norvelle
