/*
 * Gives a reader a table's column titles, its row titles and the corner between them, as
 * interfaces that have no object of their own. Each keeps only its view, kind and section. Every
 * call rereads the model's header data and the header widget's geometry, so resizing and scrolling
 * show up without notice. A title turns invalid once its section lies past the model's count. The
 * corner stays valid for as long as the view has a model.
 */
#include "ui/accessibility/exposed_header_accessible.h"

#include "ui/accessibility/shown_part.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace norvelle {

QHeaderView* columnTitlesOf(const QAbstractItemView* view)
{
    // A table asks for its horizontal header, and a tree's single header does the same job. Every
    // other view, a list for example, has no titles.
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    return nullptr;
}

ExposedHeaderAccessible::ExposedHeaderAccessible(QAbstractItemView* view, Kind kind, int section)
    : m_view(view), m_kind(kind), m_section(section)
{
}

bool ExposedHeaderAccessible::isValid() const
{
    // A view that is gone, or one without a model, leaves every kind invalid, the corner too.
    if (!m_view || !m_view->model())
        return false;
    switch (m_kind) {
    case Kind::Column:
        return m_section < m_view->model()->columnCount(m_view->rootIndex());
    case Kind::Row:
        return m_section < m_view->model()->rowCount(m_view->rootIndex());
    case Kind::Corner:
        return true;
    }
    return false;
}

QWindow* ExposedHeaderAccessible::window() const
{
    // Titles sit in the same top-level window as their view.
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ExposedHeaderAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString ExposedHeaderAccessible::text(QAccessible::Text kind) const
{
    // Only a name is given. The corner has none, and a row's title is read from the vertical
    // orientation of the model's header data.
    if (kind != QAccessible::Name || m_kind == Kind::Corner || !isValid())
        return {};
    return m_view->model()
        ->headerData(m_section, m_kind == Kind::Column ? Qt::Horizontal : Qt::Vertical, Qt::DisplayRole)
        .toString();
}

QRect ExposedHeaderAccessible::rect() const
{
    const QRect shown = sectionRect();
    // An empty section rectangle (hidden, or no header) is told as no rectangle at all, rather
    // than as a point on screen.
    return shown.isEmpty() ? QRect() : QRect(header()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::Role ExposedHeaderAccessible::role() const
{
    switch (m_kind) {
    case Kind::Column:
        return QAccessible::ColumnHeader;
    case Kind::Row:
        return QAccessible::RowHeader;
    case Kind::Corner:
        break;
    }
    // The corner names nothing, so it is read as a plain pane.
    return QAccessible::Pane;
}

QAccessible::State ExposedHeaderAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    QHeaderView* shown = header();
    // A header the view hides reads as invisible, not invalid, so its titles are still read, as
    // the toolkit's own tables read them.
    state.invisible = !shown || !shown->isVisible();
    // Offscreen when scrolled out of the header's viewport. For example, a section at viewport
    // position -200 that is 100 wide has no part inside.
    state.offscreen = !state.invisible && shownPart(shown->viewport(), sectionRect()).isEmpty();
    return state;
}

QHeaderView* ExposedHeaderAccessible::header() const
{
    switch (m_kind) {
    case Kind::Column:
        return columnTitlesOf(m_view);
    case Kind::Row:
        // Only a table view has row titles. For any other view a row header is null, so its
        // sections have no rectangle and count as invisible.
        if (auto* table = qobject_cast<QTableView*>(m_view.data()))
            return table->verticalHeader();
        return nullptr;
    case Kind::Corner:
        break;
    }
    return nullptr;
}

QRect ExposedHeaderAccessible::sectionRect() const
{
    QHeaderView* shown = isValid() ? header() : nullptr;
    // A hidden section has no rectangle, so it reads as offscreen and no point on screen finds it.
    if (!shown || shown->isSectionHidden(m_section))
        return {};
    // sectionViewportPosition already subtracts the header's scroll, so the start may be negative
    // or past the viewport. For example, a column 80 wide at 120 in a header 30 high gives (120,
    // 0, 80, 30).
    const int start = shown->sectionViewportPosition(m_section);
    const int size = shown->sectionSize(m_section);
    return shown->orientation() == Qt::Horizontal ? QRect(start, 0, size, shown->height())
                                                  : QRect(0, start, shown->width(), size);
}

} // namespace norvelle
