#include "ui/keyed_rows.h"

#include "ui/tab_stops.h"

#include <QBoxLayout>

#include <algorithm>

namespace norvelle {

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
    QList<QWidget*> rows;
    for (const auto& [key, row] : m_rows)
        if (row)
            rows.append(row);
    placeTabStopsAt(m_after ? m_after.data() : m_parent, rows);
}

} // namespace norvelle
