#pragma once

#include <QPushButton>

namespace norvelle {

// A push button with an icon at the start of its text, the two centred
// together, in either direction. (The toolkit's own drawing keeps the text
// at the far left of a wide right-to-left button, away from its icon.)
class IconTextButton : public QPushButton {
    Q_OBJECT
public:
    IconTextButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Narrower than the text: in a narrow window the text is cut with an
    // ellipsis rather than the window being forced wider.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norvelle
