#pragma once

#include <QAccessible>
#include <QPointer>

class QAbstractItemView;
class QHeaderView;

namespace norvelle {

// The header over the view's columns, shown or not: a table view's
// horizontal header, a tree's header; null for a list.
QHeaderView* columnTitlesOf(const QAbstractItemView* view);

// A header of a table read by ExposedViewAccessible: a column's title, a
// row's (read as the toolkit's own tables read them, even while the view
// hides it), or the corner where the two meet. It has no object of its
// own: the table's interface keeps it registered for as long as the table
// has its row or column, and deletes it when it no longer does.
class ExposedHeaderAccessible : public QAccessibleInterface {
public:
    enum class Kind { Column, Row, Corner };

    ExposedHeaderAccessible(QAbstractItemView* view, Kind kind, int section);

    Kind kind() const { return m_kind; }
    int section() const { return m_section; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    // The header widget of the orientation, or null (a list, the corner).
    QHeaderView* header() const;
    // The section's rectangle in the header's viewport, or empty.
    QRect sectionRect() const;

    QPointer<QAbstractItemView> m_view;
    Kind m_kind;
    int m_section;
};

} // namespace norvelle
