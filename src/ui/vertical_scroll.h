#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace norvelle {

// Content that scrolls up and down within the room it is given and is as
// wide as that room: it never scrolls sideways. Content shorter than the
// room stays at the top at its own height.
class VerticalScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit VerticalScroll(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // The column holding the content; its margin pads the content.
    QVBoxLayout* column() const { return m_column; }

private:
    QWidget* m_content;
    QVBoxLayout* m_column;
};

} // namespace norvelle
