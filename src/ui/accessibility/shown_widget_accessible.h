#pragma once

#include <QAccessibleWidget>

namespace norvelle {

// A widget as a screen reader reads it, told that it shows only while some
// of it is in view (shownPart): the toolkit tells a widget scrolled out of
// its area, or a tab beyond its bar's end, that it shows, at a place no
// one sees. A widget that a view shows in one of its items (exposeItems)
// is that item's child, as the item says: a reader on a row's button finds
// the row and column it is in. Every reading of a widget the kit makes
// stands on this one. A widget given a name of its own is not said to be
// labelled by the label beside it: the name says more ("الكمية، البند 3"
// under "الكمية"), and a reader says a label it is told of instead of the
// name.
class ShownWidgetAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface* parent() const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
};

// A control's text as a reader says it: without its shortcut marks ("&&"
// stays one "&").
QString withoutMnemonics(const QString& text);

} // namespace norvelle
