#pragma once

#include <QAccessibleWidget>

namespace norvelle {

// A widget as a screen reader reads it, told that it shows only while some
// of it is in view (shownPart): the toolkit tells a widget scrolled out of
// its area, or a tab beyond its bar's end, that it shows, at a place no
// one sees. A widget that a view shows in one of its items (exposeItems)
// is that item's child, as the item says: a reader on a row's button finds
// the row and column it is in. Every reading of a widget the kit makes
// stands on this one.
class ShownWidgetAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface* parent() const override;
    QAccessible::State state() const override;
};

// A control's text as a reader says it: without its shortcut marks ("&&"
// stays one "&").
QString withoutMnemonics(const QString& text);

} // namespace norvelle
