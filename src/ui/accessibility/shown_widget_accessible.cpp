/*
 * Gives widgets a reading in which they show only while some part of them is in view, as shownPart
 * finds it. For a widget set into an item view's cell, parent() answers with that cell's item from
 * ExposedViewAccessible, so a reader meets it as the cell's child. Relations drop the label
 * relation when the widget has its own accessible name, and withoutMnemonics strips "&" shortcut
 * marks.
 */
#include "ui/accessibility/shown_widget_accessible.h"

#include "ui/accessibility/exposed_view_accessible.h"
#include "ui/accessibility/shown_part.h"

#include <QAbstractItemView>

namespace norvelle {

namespace {

// The item of an exposed view that shows the widget, or null.
QAccessibleInterface* itemShowing(QWidget* widget)
{
    QWidget* viewport = widget->parentWidget();
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    // Index widgets sit on the viewport, whose parent is the view; a widget anywhere else is in no
    // cell.
    if (!view || view->viewport() != viewport)
        return nullptr;
    const auto* items = dynamic_cast<ExposedViewAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (!items)
        return nullptr;
    // A widget wider than its item (a squeezed column) starts where the item does.
    const QRect placed = widget->geometry();
    // The centre is tried first, then the top corners, so a widget overhanging its column still
    // finds its own index at its start.
    for (const QPoint& at : {placed.center(), placed.topLeft(), placed.topRight()})
        if (const QModelIndex index = view->indexAt(at); index.isValid() && view->indexWidget(index) == widget)
            return items->item(index);
    return nullptr;
}

} // namespace

QAccessibleInterface* ShownWidgetAccessible::parent() const
{
    if (QAccessibleInterface* item = itemShowing(widget()))
        return item;
    return QAccessibleWidget::parent();
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
ShownWidgetAccessible::relations(QAccessible::Relation match) const
{
    auto related = QAccessibleWidget::relations(match);
    if (!widget()->accessibleName().isEmpty())
        related.removeIf([](const auto& relation) { return relation.second.testFlag(QAccessible::Label); });
    return related;
}

QAccessible::State ShownWidgetAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Only a widget not already invisible is marked offscreen: a visible one with nothing in view.
    state.offscreen = !state.invisible && shownPart(widget()).isEmpty();
    return state;
}

QString withoutMnemonics(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        // "&&" keeps one "&" and a lone "&" is dropped: "Sa&ve && Quit" reads "Save & Quit", and a
        // trailing "&" vanishes.
        if (text[at] == QLatin1Char('&')) {
            if (at + 1 < text.size() && text[at + 1] == QLatin1Char('&'))
                plain += text[++at];
            continue;
        }
        plain += text[at];
    }
    return plain;
}

} // namespace norvelle
