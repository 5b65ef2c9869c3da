#include "ui/page_header.h"

#include "ui/icon_button.h"
#include "ui/responsive.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace norvelle {

namespace {

// A one-line label that gives up width by cutting its text with an ellipsis
// instead of forcing its window wider. text() keeps the whole text.
class ElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

} // namespace

PageHeader::PageHeader(const QString& title, IconGlyph backGlyph, const QString& backTooltip, QWidget* parent)
    : QWidget(parent), m_back(makeIconButton(backGlyph, backTooltip)), m_title(new ElidedLabel(title))
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
    connect(m_back, &QToolButton::clicked, this, &PageHeader::backClicked);
    setPageWidth(0);
}

void PageHeader::setPageWidth(int width)
{
    QFont font = m_title->font();
    font.setBold(true);
    font.setPixelSize(int(std::lround(Responsive::titleFontSize(width))));
    m_title->setFont(font);
}

} // namespace norvelle
