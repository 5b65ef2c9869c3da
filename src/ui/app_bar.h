#pragma once

#include "ui/painted_icon.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace norvelle {

// The bar across the top of a page that has no status bar: an icon button at
// the start side (the way out of the page) and the page's title, if it has one.
class AppBar : public QFrame {
    Q_OBJECT
public:
    AppBar(IconGlyph glyph, const QString& tooltip, const QString& title = {}, QWidget* parent = nullptr);

    QToolButton* button() const { return m_button; }
    QLabel* titleLabel() const { return m_title; }

private:
    QToolButton* m_button;
    QLabel* m_title;
};

} // namespace norvelle
