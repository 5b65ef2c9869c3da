/*
 * Builds a horizontally scrolling row of checkable chips: favourites, all, then one per category,
 * ahead of a trailing stretch. It keeps their checked state in step with m_favoritesOnly and
 * m_categoryId. Each chip is passed to followCheckState with a lambda saying whether it should be
 * checked and a lambda emitting its tap signal with what the user wants. setSelection records the
 * screen's decision and re-checks every chip.
 */
#include "screens/sale/filter_bar.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/check_state.h"
#include "ui/painted_icon.h"
#include "ui/tab_stops.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>


namespace norvelle {

FilterBar::FilterBar(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    auto* line = new QWidget;
    m_row = new QHBoxLayout(line);
    m_row->setContentsMargins(0, 2, 0, 2);
    m_row->setSpacing(8);
    m_favorites = makeChip(QStringLiteral("المفضلة"));
    m_all = makeChip(QStringLiteral("الكل"));
    m_row->addWidget(m_favorites);
    m_row->addWidget(m_all);
    // The stretch stays last, because category chips are inserted at count() - 1, just before it.
    m_row->addStretch(1);
    setWidget(line);
    followCheckState(
        m_favorites, [this] { return m_favoritesOnly; }, [this](bool wanted) { Q_EMIT favoritesTapped(wanted); });
    followCheckState(
        m_all, [this] { return !m_favoritesOnly && !m_categoryId; },
        [this](bool wanted) {
            if (wanted) // "الكل" is left only by choosing something else
                Q_EMIT allTapped();
        });
    setNarrow(false);
    setSelection(false, std::nullopt);
}

QPushButton* FilterBar::makeChip(const QString& text)
{
    auto* chip = new QPushButton(text);
    chip->setProperty(ThemeProperty::role, ThemeRole::chip);
    chip->setFocusPolicy(Qt::TabFocus);
    return chip;
}

void FilterBar::setCategories(const std::vector<LocalCategory>& categories)
{
    // Old category chips are deleted outright before the new ones are made; the favourites and all
    // chips stay.
    for (auto& [id, chip] : m_categories)
        delete chip;
    m_categories.clear();
    QList<QWidget*> chips;
    for (const LocalCategory& category : categories) {
        QPushButton* chip = makeChip(category.name);
        const QString id = category.id;
        followCheckState(
            chip, [this, id] { return !m_favoritesOnly && m_categoryId == id; },
            [this, id](bool wanted) { Q_EMIT categoryTapped(id, wanted); });
        m_row->insertWidget(m_row->count() - 1, chip);
        m_categories.emplace_back(id, chip);
        chips.append(chip);
    }
    // Read after "الكل", before the products they choose.
    placeTabStopsAfter(m_all, chips);
    // The selection is re-applied so the new chips show it. If the kept category id has no chip
    // any more, no category chip is checked and "all" stays unchecked too.
    setSelection(m_favoritesOnly, m_categoryId);
}

void FilterBar::setSelection(bool favoritesOnly, const std::optional<QString>& categoryId)
{
    m_favoritesOnly = favoritesOnly;
    m_categoryId = categoryId;
    m_favorites->setChecked(favoritesOnly);
    m_favorites->setIcon(paintedIcon(favoritesOnly ? IconGlyph::StarFilled : IconGlyph::Star,
                                  QColor::fromRgba(favoritesOnly ? AppColors::warning : AppColors::text)));
    // Favourites overrides a category: with both set, only the favourites chip is checked.
    m_all->setChecked(!favoritesOnly && !categoryId);
    for (auto& [id, chip] : m_categories)
        chip->setChecked(!favoritesOnly && categoryId == id);
}

QPushButton* FilterBar::categoryChip(const QString& categoryId) const
{
    for (const auto& [id, chip] : m_categories)
        if (id == categoryId)
            return chip;
    return nullptr;
}

void FilterBar::setNarrow(bool narrow)
{
    setHorizontalScrollBarPolicy(narrow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

} // namespace norvelle
