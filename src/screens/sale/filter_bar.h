#pragma once

#include "database/tables.h"

#include <QScrollArea>

#include <optional>
#include <vector>

class QHBoxLayout;
class QPushButton;

namespace norvelle {

// One scrolling line of filter chips: the favourites, all products, then one
// per category. The bar only reports taps; the screen decides what is
// selected and says so with setSelection.
class FilterBar : public QScrollArea {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    // The category chips; none while the categories load or have failed.
    void setCategories(const std::vector<LocalCategory>& categories);
    void setSelection(bool favoritesOnly, const std::optional<QString>& categoryId);
    // Below the narrow breakpoint the scroll bar stays in sight.
    void setNarrow(bool narrow);

    QPushButton* favoritesChip() const { return m_favorites; }
    QPushButton* allChip() const { return m_all; }
    // The chip of the category, or nullptr.
    QPushButton* categoryChip(const QString& categoryId) const;

Q_SIGNALS:
    void favoritesTapped(bool selected);
    void allTapped();
    void categoryTapped(const QString& categoryId, bool selected);

private:
    QPushButton* makeChip(const QString& text);

    QHBoxLayout* m_row;
    QPushButton* m_favorites;
    QPushButton* m_all;
    std::vector<std::pair<QString, QPushButton*>> m_categories;
    bool m_favoritesOnly = false;
    std::optional<QString> m_categoryId;
};

} // namespace norvelle
