/*
 * Lays out the sale screen's product side: a top line with a back button, a currency box and a
 * search field, the FilterBar under it, and a stack showing either the ProductGrid or an
 * empty-state icon and text. It emits backRequested and currencyChosen and offers setters. The
 * caller picks the stack's page through showGrid and showEmpty.
 */
#include "screens/sale/product_area.h"

#include "ui/harmless_controls.h"
#include "screens/sale/filter_bar.h"
#include "screens/sale/product_grid.h"
#include "ui/choice_box.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/field_buttons.h"
#include "ui/icon_button.h"
#include "ui/painted_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

ProductArea::ProductArea(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_back = makeIconButton(IconGlyph::Back, QStringLiteral("العودة للرئيسية (ESC)"));
    m_back->setFocusPolicy(Qt::TabFocus);
    markHarmless(m_back);
    m_currency = new ChoiceBox;
    m_currency->setObjectName(QStringLiteral("sale_currency_dropdown"));
    m_currency->setAccessibleName(QStringLiteral("عملة البيع"));
    m_currency->setFocusPolicy(Qt::TabFocus);
    m_search = new QLineEdit;
    const QString searchLabel = QStringLiteral("البحث باسم المنتج أو قارئ الباركود 📷");
    m_search->setPlaceholderText(searchLabel);
    m_search->setAccessibleName(searchLabel);
    m_search->setClearButtonEnabled(true);
    addFieldIcon(m_search, paintedIcon(IconGlyph::Search, QColor::fromRgba(AppColors::mutedText)));
    nameClearButton(m_search);
    top->addWidget(m_back);
    top->addWidget(m_currency);
    top->addWidget(m_search, 1);
    layout->addLayout(top);

    m_filters = new FilterBar;
    layout->addWidget(m_filters);

    m_body = new QStackedWidget;
    m_grid = new ProductGrid;
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    m_emptyIcon = new QLabel;
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel;
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyIcon);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(1);
    m_body->addWidget(m_grid);
    // Page order matters: index 0 is the grid and index 1 the empty state, as showGrid, showEmpty
    // and emptyText assume.
    m_body->addWidget(empty);
    layout->addWidget(m_body, 1);

    connect(m_back, &QToolButton::clicked, this, &ProductArea::backRequested);
    // activated fires only on a user's pick, so refilling the box in setCurrencies emits nothing;
    // an item with an empty code is ignored.
    connect(m_currency, &QComboBox::activated, this, [this](int index) {
        const QString code = m_currency->itemData(index).toString();
        if (!code.isEmpty())
            Q_EMIT currencyChosen(code);
    });
}

void ProductArea::setCurrencies(const std::vector<AppCurrency>& currencies, const QString& activeCode)
{
    // Example: currencies A and B with active code B select index 1. If no code matches, the first
    // item, selected when the emptied box got its first entry, stays current.
    m_currency->clear();
    for (const AppCurrency& currency : currencies) {
        m_currency->addItem(currency.name, currency.code);
        if (currency.code == activeCode)
            m_currency->setCurrentIndex(m_currency->count() - 1);
    }
    // With fewer than two currencies there is nothing to switch to, so the box is disabled.
    m_currency->setEnabled(currencies.size() >= 2);
}

void ProductArea::showGrid()
{
    m_body->setCurrentIndex(0);
}

void ProductArea::showEmpty(bool favoritesOnly)
{
    m_emptyIcon->setPixmap(paintedIcon(favoritesOnly ? IconGlyph::Star : IconGlyph::Category,
                                    QColor::fromRgba(AppColors::mutedText))
                               .pixmap(56, 56));
    m_emptyText->setText(favoritesOnly
                             ? QStringLiteral("لا توجد أصناف مفضلة بعد. اضغط على النجمة ☆ على أي صنف لإضافته للمفضلة")
                             : QStringLiteral("لا توجد أصناف مطابقة للبحث أو الفلتر المختار"));
    m_body->setCurrentIndex(1);
}

// The text is empty while the grid is shown, so a caller gets the message only when the empty page
// is current.
QString ProductArea::emptyText() const
{
    return m_body->currentIndex() == 1 ? m_emptyText->text() : QString();
}

void ProductArea::setFontScale(double scale)
{
    m_grid->setFontScale(scale);
    QFont font = m_emptyText->font();
    // Example: scale 1.25 gives round(20) = 20 px, and scale 1.1 gives round(17.6) = 18 px.
    font.setPixelSize(int(std::lround(16 * scale)));
    m_emptyText->setFont(font);
}

} // namespace norvelle
