#pragma once

#include <QComboBox>

namespace norvelle {

// A drop-down that asks for the room of its longest entry but gives way to a
// narrower row: the chosen entry is then shown cut with an ellipsis, never in
// the middle of a word, and the list it opens is as wide as its entries
// (within the window) so each reads whole there.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    void showPopup() override;

    // The chosen entry's text as it is drawn at the present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norvelle
