#pragma once

#include <QTextEdit>

namespace norvelle {

// Plain text read like a label that breaks between any two characters, so an
// address or a token without spaces never makes its column wider than the
// room it has. It grows downwards to show every line, never scrolls, and its
// text can be selected and copied whole, as it stands.
class WrappedText : public QTextEdit {
    Q_OBJECT
public:
    explicit WrappedText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // What the frame and margins take from the widget's width and height.
    QSize chrome() const;
};

} // namespace norvelle
