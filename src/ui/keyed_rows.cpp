#include "ui/keyed_rows.h"

#include <QBoxLayout>

#include <algorithm>

namespace norvelle {

namespace {

bool isTabStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

} // namespace

KeyedRows::KeyedRows(QBoxLayout* layout, QWidget* after)
    : m_layout(layout), m_after(after), m_parent(layout->parentWidget())
{
}

KeyedRows::KeyedRows(QWidget* parent) : m_parent(parent) {}

void KeyedRows::show(const QStringList& keys, const Make& make, const Update& update)
{
    auto before = std::move(m_rows);
    m_rows.clear();
    for (int i = 0; i < keys.size(); ++i) {
        const auto kept = std::find_if(before.begin(), before.end(),
                                       [&](const auto& row) { return row.first == keys[i] && row.second; });
        if (kept != before.end()) {
            m_rows.push_back(std::move(*kept));
            before.erase(kept);
        } else {
            QWidget* row = make(i);
            if (!m_layout) {
                row->setParent(m_parent);
                row->show();
            }
            m_rows.emplace_back(keys[i], row);
        }
    }
    // A reader on a row taken away is told it went (it hides) before the
    // row dies; the row may be the sender of the press that took it away.
    for (const auto& [key, row] : before) {
        if (!row)
            continue;
        if (m_layout)
            m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    if (m_layout)
        placeInLayout();
    for (int i = 0; i < count(); ++i)
        update(row(i), i);
    orderTabStops();
}

void KeyedRows::placeInLayout()
{
    const int first = m_after ? m_layout->indexOf(m_after) + 1 : 0;
    for (int i = 0; i < count(); ++i) {
        QWidget* row = this->row(i);
        if (m_layout->indexOf(row) != first + i) {
            m_layout->removeWidget(row);
            m_layout->insertWidget(first + i, row);
        }
    }
}

void KeyedRows::orderTabStops()
{
    // A widget joins the window's chain of tab stops at its end when it is
    // put in: a row made after the window was would be met last.
    const auto inRows = [this](const QWidget* widget) {
        return std::any_of(m_rows.begin(), m_rows.end(),
                           [widget](const auto& row) { return row.second && row.second->isAncestorOf(widget); });
    };
    QWidget* start = m_after ? m_after.data() : m_parent;
    if (!start)
        return;
    QWidget* previous = nullptr;
    for (QWidget* widget = start->previousInFocusChain(); widget != start; widget = widget->previousInFocusChain()) {
        if (isTabStop(widget) && !inRows(widget)) {
            previous = widget;
            break;
        }
    }
    for (const auto& [key, row] : m_rows) {
        // The row's own stops in the order the chain holds them.
        QList<QWidget*> stops;
        if (isTabStop(row))
            stops.append(row);
        for (QWidget* widget = row->nextInFocusChain(); widget != row; widget = widget->nextInFocusChain())
            if (isTabStop(widget) && row->isAncestorOf(widget))
                stops.append(widget);
        for (QWidget* stop : std::as_const(stops)) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace norvelle
