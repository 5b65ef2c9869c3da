#include "screens/tables/order_line_row.h"

#include "screens/tables/table_texts.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace norvelle {

OrderLineRow::OrderLineRow(const View& view, const QString& dropTooltip, QWidget* parent)
    : QFrame(parent), m_name(new QLabel(view.name)), m_sum(new QLabel(lineSumText(view.quantity, view.unitPrice))),
      m_quantity(new QLabel(quantityText(view.quantity))), m_minus(makeIconButton(IconGlyph::Minus, QStringLiteral("إنقاص"))),
      m_plus(makeIconButton(IconGlyph::Plus, QStringLiteral("زيادة")))
{
    setProperty(ThemeProperty::role, ThemeRole::card);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setProperty(ThemeProperty::role, ThemeRole::strongText);
    m_sum->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setMinimumWidth(28);

    auto* layout = new QGridLayout(this);
    // Compact, as the cart's lines: a small screen shows four of them.
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_name, 0, 0, 1, 3);
    if (!dropTooltip.isEmpty()) {
        auto* drop = makeIconButton(IconGlyph::Close, dropTooltip);
        drop->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error)));
        m_drop = drop;
        drop->setIconSize(QSize(ThemeSize::lineDropIcon, ThemeSize::lineDropIcon));
        layout->addWidget(drop, 0, 3, 1, 1, Qt::AlignTop);
        connect(drop, &QToolButton::clicked, this, &OrderLineRow::dropClicked);
    }
    for (QAbstractButton* button : {m_minus, m_plus})
        button->setIconSize(QSize(ThemeSize::lineIcon, ThemeSize::lineIcon));
    layout->addWidget(m_sum, 1, 0);
    layout->setColumnStretch(0, 1);
    layout->addWidget(m_minus, 1, 1);
    layout->addWidget(m_quantity, 1, 2);
    layout->addWidget(m_plus, 1, 3);
    connect(m_minus, &QAbstractButton::clicked, this, &OrderLineRow::minusClicked);
    connect(m_plus, &QAbstractButton::clicked, this, &OrderLineRow::plusClicked);
}

} // namespace norvelle
