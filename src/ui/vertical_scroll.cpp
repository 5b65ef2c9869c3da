#include "ui/vertical_scroll.h"

#include <QVBoxLayout>

namespace norvelle {

VerticalScroll::VerticalScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent), m_content(content), m_column(new QVBoxLayout)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(content);
    m_column->addStretch(1); // short content stays at the top
    setWidget(column);
}

} // namespace norvelle
