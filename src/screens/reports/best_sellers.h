#pragma once

#include <QWidget>

#include <QHash>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace norvelle {

class KeyedRows;

// The products sold in the largest quantities: each a name, its whole
// quantity in green and a bar whose fill is its share of the largest. Each
// quantity is a stop of the keyboard that a reader hears with its name; a
// product's line keeps its widgets while it stays among the best.
class BestSellers : public QWidget {
    Q_OBJECT
public:
    explicit BestSellers(QWidget* parent = nullptr);
    ~BestSellers() override;

    // The best five of the quantities, named from the product names (an id
    // without a name is "منتج غير معروف"); none at all shows the empty text.
    void setQuantities(const std::vector<std::pair<QString, double>>& quantities, const QHash<QString, QString>& names);
    // Shows nothing, while the product names are not there.
    void clear();
    // The lines shown, as "name|quantity text".
    QStringList lines() const { return m_lines; }

private:
    QVBoxLayout* m_layout;
    std::unique_ptr<KeyedRows> m_rows;
    QLabel* m_empty;
    QStringList m_lines;
};

} // namespace norvelle
