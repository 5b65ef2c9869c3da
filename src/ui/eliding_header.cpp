#include "ui/eliding_header.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace norvelle {

namespace {

// Any width past a title's: only the margins around the label are wanted.
constexpr int kWide = 10000;

} // namespace

int ElidingHeader::labelRoom(const QStyleOptionHeader& option, int width) const
{
    QStyleOptionHeader measured = option;
    measured.rect = QRect(0, 0, width, height());
    return style()->subElementRect(QStyle::SE_HeaderLabel, &measured, this).width();
}

int ElidingHeader::titleWidth(int logicalIndex) const
{
    if (!model())
        return 0;
    QStyleOptionHeader option;
    QHeaderView::initStyleOptionForIndex(&option, logicalIndex);
    // The text's width comes rounded to a pixel, the cutting measures it to
    // the fraction: one pixel more keeps a title that just fits whole.
    return option.fontMetrics.horizontalAdvance(option.text) + 1 + kWide - labelRoom(option, kWide);
}

QString ElidingHeader::shownTitle(int logicalIndex) const
{
    if (!model())
        return {};
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

void ElidingHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const int room = labelRoom(*option, sectionSize(logicalIndex));
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
}

} // namespace norvelle
