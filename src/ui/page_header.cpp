/*
 * Builds a page's header row: a back icon button beside a bold title that wraps wherever it must,
 * the title's pixel size following the page width. columnUnderHeader starts a margin-free column
 * on the content with the header at its top. It keeps the header's title sized to the frame's
 * width as that changes.
 */
#include "ui/page_header.h"

#include "ui/harmless_controls.h"
#include "ui/icon_button.h"
#include "ui/page_title.h"
#include "ui/responsive.h"
#include "ui/app_theme.h"
#include "ui/width_watch.h"
#include "ui/wrap_anywhere_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

PageHeader::PageHeader(const QString& title, IconGlyph backGlyph, const QString& backTooltip, QWidget* parent)
    : QWidget(parent), m_back(makeIconButton(backGlyph, backTooltip)), m_title(new WrapAnywhereLabel(title))
{
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    markPageTitle(m_title);
    markHarmless(m_back);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_back);
    // Stretch 1 gives the title all the spare width, so the button keeps its own size.
    layout->addWidget(m_title, 1);
    connect(m_back, &QToolButton::clicked, this, &PageHeader::backClicked);
    // Sizes the title for width 0, so it has a size before any width is known.
    setPageWidth(0);
}

void PageHeader::setPageWidth(int width)
{
    QFont font = m_title->font();
    font.setBold(true);
    // titleFontSize may give a fraction; rounding gives whole pixels.
    font.setPixelSize(int(std::lround(Responsive::titleFontSize(width))));
    m_title->setFont(font);
}

QVBoxLayout* columnUnderHeader(QWidget* content, PageHeader* header, QWidget* frame)
{
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);
    layout->addWidget(header);
    watchWidth(frame, header, [header](int width) { header->setPageWidth(width); });
    return layout;
}

} // namespace norvelle
