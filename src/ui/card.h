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
    // A reader meets the card as a form named by its title: entering it
    // from outside, it hears the title before the control that took the
    // keys, as the title reads then (a form that adds, or one that edits).
    // For a card of fields that its button saves.
    void readAsForm();
    QString title() const;
    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
    bool m_readAsForm = false;
};

} // namespace norvelle
