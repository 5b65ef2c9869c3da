#pragma once

#include "models/app_currency.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace norvelle {

class FilterBar;
class ProductGrid;

// The product side of the sale screen: the way back, the sale currency and
// the search field on one row, the filter chips under it, and the grid of
// product cards (or a message when none is shown). It reports what is
// asked of it; the screen keeps the state.
class ProductArea : public QWidget {
    Q_OBJECT
public:
    explicit ProductArea(QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }
    QComboBox* currencyBox() const { return m_currency; }
    QLineEdit* searchField() const { return m_search; }
    FilterBar* filterBar() const { return m_filters; }
    ProductGrid* grid() const { return m_grid; }
    // The message shown in place of the grid, empty while the grid shows.
    QString emptyText() const;

    // One entry per currency, named and standing for its code; disabled
    // while there is only one to choose.
    void setCurrencies(const std::vector<AppCurrency>& currencies, const QString& activeCode);
    void showGrid();
    // The favourites message when the favourites filter is on, else the
    // no-match one.
    void showEmpty(bool favoritesOnly);
    void setFontScale(double scale);

Q_SIGNALS:
    void backRequested();
    void currencyChosen(const QString& code);

private:
    QToolButton* m_back;
    QComboBox* m_currency;
    QLineEdit* m_search;
    FilterBar* m_filters;
    QStackedWidget* m_body;
    ProductGrid* m_grid;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
};

} // namespace norvelle
