/*
 * Lays out one order line in a grid and keeps its widgets across refreshes. The name spans the top
 * row's first three columns, the drop button (when there is one) takes the fourth, and the second
 * row holds sum, minus, quantity and plus. setView and setDropTooltip change only what differs,
 * and the three presses are re-emitted as the row's own signals.
 */
#include "screens/tables/order_line_row.h"

#include "screens/tables/table_texts.h"
#include "ui/accessibility/row_naming.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/text_in_place.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace norvelle {

OrderLineRow::OrderLineRow(const View& view, const QString& dropTooltip, QWidget* parent)
    : QFrame(parent), m_layout(new QGridLayout(this)), m_name(new QLabel), m_sum(new QLabel), m_quantity(new QLabel),
      m_minus(makeIconButton(IconGlyph::Minus, QStringLiteral("إنقاص"))),
      m_plus(makeIconButton(IconGlyph::Plus, QStringLiteral("زيادة")))
{
    setProperty(ThemeProperty::role, ThemeRole::card);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setProperty(ThemeProperty::role, ThemeRole::strongText);
    m_sum->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setMinimumWidth(28);

    // Compact, as the cart's lines: a small screen shows four of them.
    m_layout->setContentsMargins(10, 4, 10, 4);
    m_layout->setHorizontalSpacing(4);
    m_layout->setVerticalSpacing(2);
    m_layout->addWidget(m_name, 0, 0, 1, 3);
    // The drop button first: the keys meet it before the quantity's.
    setDropTooltip(dropTooltip);
    for (QAbstractButton* button : {m_minus, m_plus})
        button->setIconSize(QSize(ThemeSize::lineIcon, ThemeSize::lineIcon));
    m_layout->addWidget(m_sum, 1, 0);
    // Only column 0 stretches, so the sum takes the spare width and the buttons keep their size.
    m_layout->setColumnStretch(0, 1);
    m_layout->addWidget(m_minus, 1, 1);
    m_layout->addWidget(m_quantity, 1, 2);
    m_layout->addWidget(m_plus, 1, 3);
    connect(m_minus, &QAbstractButton::clicked, this, &OrderLineRow::minusClicked);
    connect(m_plus, &QAbstractButton::clicked, this, &OrderLineRow::plusClicked);
    setView(view);
}

void OrderLineRow::setView(const View& view)
{
    // Its buttons say which product they act on, as a table row's do.
    if (m_name->text() != view.name) {
        m_name->setText(view.name);
        nameButtonsForRow(this, view.name);
    }
    showTextInPlace(m_sum, lineSumText(view.quantity, view.unitPrice));
    showTextInPlace(m_quantity, quantityText(view.quantity));
}

void OrderLineRow::setDropTooltip(const QString& dropTooltip)
{
    // An unchanged tooltip, including an empty one with no button, keeps the present button so
    // focus on it survives.
    if ((m_drop ? m_drop->toolTip() : QString()) == dropTooltip)
        return;
    if (m_drop) {
        m_drop->hide();
        // deleteLater, so the button is freed only after the events in progress have returned.
        m_drop->deleteLater();
        m_drop = nullptr;
    }
    if (dropTooltip.isEmpty())
        return;
    auto* drop = makeIconButton(IconGlyph::Close, dropTooltip);
    // The icon makeIconButton set is replaced with one painted in the error colour.
    drop->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error)));
    drop->setIconSize(QSize(ThemeSize::lineDropIcon, ThemeSize::lineDropIcon));
    m_drop = drop;
    // Named here because setView names the row's buttons only when the name changes, which a new
    // button would otherwise miss.
    nameButtonsForRow(drop, m_name->text());
    m_layout->addWidget(drop, 0, 3, 1, 1, Qt::AlignTop);
    connect(drop, &QToolButton::clicked, this, &OrderLineRow::dropClicked);
}

} // namespace norvelle
