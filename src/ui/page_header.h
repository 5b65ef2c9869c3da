#pragma once

#include "ui/painted_icon.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace norvelle {


// The row at the top of a page's content: an icon button that leads back and
// the page's title, bold, in the size Responsive::titleFontSize gives for the
// page's width, on as many lines as the row needs: a title is never cut.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, IconGlyph backGlyph, const QString& backTooltip, QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }

    // Sizes the title for a page of this width.
    void setPageWidth(int width);

Q_SIGNALS:
    void backClicked();

private:
    QToolButton* m_back;
    QLabel* m_title;
};

// Lays a page's content out as a column under its header, the header's title
// sized for the width of the page frame; the caller adds the rest.
QVBoxLayout* columnUnderHeader(QWidget* content, PageHeader* header, QWidget* frame);

} // namespace norvelle
