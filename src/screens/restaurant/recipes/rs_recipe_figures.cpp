/*
 * Shows a recipe's cost against its product's price as a warning notice above five figure cards,
 * placed in a grid that reflows with the widget's width. show() deletes and rebuilds all five
 * cards on each call and resets the remembered column count, so arrange() is sure to place the new
 * cards. resizeEvent() also calls arrange(), which resizes the cards every time but moves them
 * between grid cells only when the number of columns changes. values() reads the figure text back
 * from each card, in the order show() built them.
 */
#include "screens/restaurant/recipes/rs_recipe_figures.h"

#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_format.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/plain_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace norvelle {

namespace {

// The widest a card ever gets. It is also the width used when five narrower cards would not fit on
// one row.
constexpr int kRsFigureWidth = 170;
// Narrower than that, the five stay on one row down to this width each:
// a row of figures fewer is room for more ingredients above them.
constexpr int kRsFigureLeast = 130;
constexpr int kRsFigureCount = 5;

} // namespace

RsRecipeFigures::RsRecipeFigures(QWidget* parent)
    : QWidget(parent), m_notice(wrappedLabel()), m_cards(new QWidget), m_grid(new QGridLayout(m_cards))
{
    // The notice uses the warning colour for its text and the same colour at alpha 38 of 255 as a
    // faint background behind it.
    const QColor amber = QColor::fromRgba(AppColors::warning);
    m_notice->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; background-color: rgba(%2, %3, %4, 38); "
                                           "border-radius: 8px; padding: 8px;")
                                .arg(amber.name())
                                .arg(amber.red())
                                .arg(amber.green())
                                .arg(amber.blue()));
    // Stays hidden until show() receives a cost that lists materials without a cost.
    m_notice->hide();
    // The row never asks for the width of all five: they wrap instead.
    m_cards->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(ThemeSize::cardSpacing);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);
    column->addWidget(m_notice);
    column->addWidget(m_cards);
    // The starting state is price 0 and no cost. The cost, margin and food-cost cards show a dash,
    // and the price and profit cards show zero money.
    show(0.0, std::nullopt);
}

void RsRecipeFigures::show(double price, const std::optional<RsRecipeCost>& cost, bool refused)
{
    // Incomplete only when a cost exists and it names at least one material without a cost; no
    // cost at all is not incomplete.
    const bool incomplete = cost && !cost->missing.isEmpty();
    const double total = cost ? cost->total : 0.0;
    const double profit = price - total;
    // Percentages need a nonzero price to divide by, and a cost that is complete and accepted.
    // Example: price 20 and total 8 give profit 12, a margin of 60% and a food cost of 40%.
    const bool percents = !incomplete && !refused && price != 0.0;
    m_notice->setVisible(incomplete);
    if (incomplete) {
        m_notice->setText(QStringLiteral("التكلفة غير مكتملة (INCOMPLETE) - مواد بلا تكلفة: ") +
                          cost->missing.join(QStringLiteral("، ")));
    }

    // The cards are rebuilt rather than updated, and m_figures keeps them in display order, which
    // values() and figure() index into.
    for (Card* card : std::as_const(m_figures))
        delete card;
    m_figures = {
        rsKpi(QStringLiteral("تكلفة الوصفة (للحصة)"), cost ? rsMoney(total) : QStringLiteral("—"),
              incomplete ? AppColors::warning : AppColors::text),
        rsKpi(QStringLiteral("سعر البيع"), rsMoney(price)),
        rsKpi(QStringLiteral("الربح الإجمالي"), incomplete || refused ? QStringLiteral("—") : rsMoney(profit),
              profit >= 0 ? AppColors::success : AppColors::error),
        rsKpi(QStringLiteral("هامش الربح %"),
              percents ? rsPct(profit / price * 100.0) : QStringLiteral("—")),
        rsKpi(QStringLiteral("نسبة تكلفة الطعام %"),
              percents ? rsPct(total / price * 100.0) : QStringLiteral("—")),
    };
    // Zeroing the count makes arrange() place the fresh cards even when the column count has not
    // changed; without it the new cards would never enter the grid.
    m_columns = 0;
    arrange();
}

QStringList RsRecipeFigures::values() const
{
    QStringList texts;
    for (const Card* card : m_figures) {
        QString value;
        // Takes the text of the last child label with the figure role; a card without such a label
        // gives an empty string.
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            if (label->property(ThemeProperty::role).toString() == QLatin1String(ThemeRole::figure))
                value = label->text();
        }
        texts << value;
    }
    return texts;
}

void RsRecipeFigures::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void RsRecipeFigures::arrange()
{
    const int spacing = ThemeSize::cardSpacing;
    // Example, taking a spacing of 10: at width 700, oneRow = (700 − 40) / 5 = 132 ≥ 130, so the
    // cards are 132 wide and the columns are 710 / 142 = 5. At width 500, oneRow = 92, so the
    // cards are 170 wide and the columns are 510 / 180 = 2.
    const int oneRow = (width() - (kRsFigureCount - 1) * spacing) / kRsFigureCount;
    const int figureWidth = oneRow >= kRsFigureLeast ? std::min(oneRow, kRsFigureWidth) : kRsFigureWidth;
    const int columns = std::clamp((width() + spacing) / (figureWidth + spacing), 1, kRsFigureCount);
    for (Card* card : std::as_const(m_figures))
        card->setFixedWidth(figureWidth);
    // The widths are set on every call because figureWidth changes within a single column count;
    // cards are re-placed only when the count itself changes.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (Card* card : std::as_const(m_figures))
        m_grid->removeWidget(card);
    for (int i = 0; i < m_figures.size(); ++i)
        m_grid->addWidget(m_figures.at(i), i / columns, i % columns);
    // The column after the last card takes the spare width, so the fixed-width cards stay packed
    // at the start of the row.
    m_grid->setColumnStretch(columns, 1);
}

} // namespace norvelle
