#pragma once

#include <QAccessible>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace norvelle {

// How a screen reader sees the items of a view. Each item of the view's
// model is a child of the view, named by its accessible text, else its
// display text, else (an item that holds only a widget) the widget's name
// (a warning sign's warning), else its column's title (the buttons of a
// row, say). A table answers as a table: its rows and columns, each cell in
// its row and column under its column's header. The widget the view shows
// in an item is that item's child, so that a reader reaches it; items with
// a press action are buttons that the reader presses.
struct ItemAccessibility {
    QAccessible::Role viewRole = QAccessible::Table;
    QAccessible::Role itemRole = QAccessible::Cell;
    // Empty: the items have no action. In a settable view only the fields
    // have it.
    std::function<void(const QModelIndex&)> press;
    // The widget shown in an item, or null; empty: the view's index widget.
    // A view that makes its widgets as the rows come on screen makes it here.
    std::function<QWidget*(const QModelIndex&)> widget;
    // Settable: the editable items (Qt::ItemIsEditable) are fields that a
    // reader sets as the person does, through the model (an editor open on
    // the item follows): a text field whose text is the item's edit text,
    // or, where choices gives entries, a drop-down whose entries the reader
    // presses, the one the item holds being the selected one.
    bool settable = false;
    std::function<QStringList(const QModelIndex&)> choices;
};

// Gives the view this accessibility, in place of the toolkit's; an
// interface made for the view before is let go.
void exposeItems(QAbstractItemView* view, ItemAccessibility accessibility);

} // namespace norvelle
