#pragma once

#include <QHeaderView>

namespace norvelle {

// A table's column titles, cut with an ellipsis like the texts under them
// when a column is narrower than its title (the toolkit would cut them
// mid-letter). It says how wide a column must be for its title to show
// whole, by the same measure it cuts by.
class ElidingHeader : public QHeaderView {
public:
    ElidingHeader() : QHeaderView(Qt::Horizontal) {}

    // The section's width at which its title is drawn whole.
    int titleWidth(int logicalIndex) const;
    // The title as drawn at the section's width.
    QString shownTitle(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    // The room the section's label has at this width.
    int labelRoom(const QStyleOptionHeader& option, int width) const;
};

} // namespace norvelle
