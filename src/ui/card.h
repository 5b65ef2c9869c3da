#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace norvelle {

// A flat surface with an outline that groups one part of a page, with its
// title, when it has one, above the content. The title is shown as plain text.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(const QString& title = {}, QWidget* parent = nullptr);

    // Where the content goes, under the title.
    QVBoxLayout* body() const { return m_body; }
    // Adds a widget to the body.
    void addWidget(QWidget* widget, int stretch = 0);

    // An empty title hides the title line.
    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

} // namespace norvelle
