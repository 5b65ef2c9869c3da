#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;

namespace norvelle {

// The rows of a list shown anew at every change (a cart's lines, an order's,
// a report's figures, a floor's tables), each kept by a key: the row of a
// key shown again keeps its widget, and with it the object a screen reader
// sits on, and takes the new values in place; a new key gets a new row and
// the row of a key gone is taken away. The keyboard meets the rows in the
// order of their keys: Tab goes from what precedes the list through the
// rows' controls, in the rows' order, to what follows.
class KeyedRows {
public:
    // Builds the row of the key at index; update then shows its values.
    using Make = std::function<QWidget*(int index)>;
    // Shows the values of the key at index in its row.
    using Update = std::function<void(QWidget* row, int index)>;

    // The rows stand in the layout in the order of their keys, right after
    // the widget given (from the layout's start without one).
    explicit KeyedRows(QBoxLayout* layout, QWidget* after = nullptr);
    // The rows are children of the parent, which places them itself (a
    // grid of cards).
    explicit KeyedRows(QWidget* parent);

    // One row per key, in their order; a key given twice has two rows.
    void show(const QStringList& keys, const Make& make, const Update& update);

    int count() const { return int(m_rows.size()); }
    QWidget* row(int index) const { return m_rows.at(size_t(index)).second; }
    const QString& key(int index) const { return m_rows.at(size_t(index)).first; }
    template <typename Row>
    std::vector<Row*> rowsAs() const
    {
        std::vector<Row*> rows;
        for (const auto& [key, row] : m_rows)
            rows.push_back(static_cast<Row*>(row.data()));
        return rows;
    }

private:
    // Puts the rows in the layout in their order.
    void placeInLayout();
    // The widgets the keyboard stops at, from before the list through its
    // rows in order.
    void orderTabStops();

    QBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_after;
    QWidget* m_parent; // what the rows are children of
    std::vector<std::pair<QString, QPointer<QWidget>>> m_rows;
};

} // namespace norvelle
