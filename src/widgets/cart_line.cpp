#include "widgets/cart_line.h"

#include "models/sale_amounts.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/text_in_place.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace norvelle {

namespace {

QToolButton* lineButton(QToolButton* button)
{
    // From the keyboard only: a click leaves the focus where a barcode
    // reader types.
    button->setFocusPolicy(Qt::TabFocus);
    button->setIconSize(QSize(ThemeSize::lineIcon, ThemeSize::lineIcon));
    return button;
}

QToolButton* quantityButton(IconGlyph glyph)
{
    auto* button = lineButton(new QToolButton);
    button->setIcon(paintedIcon(glyph, QColor::fromRgba(AppColors::text)));
    return button;
}

// Names the button anew only when the name changes: each naming tells a
// listening reader the name changed.
void nameButton(QToolButton* button, const QString& name)
{
    if (button->accessibleName() == name)
        return;
    button->setToolTip(name);
    button->setAccessibleName(name);
}

} // namespace

void setCartFont(QWidget* widget, double pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(qMax(1, int(std::lround(pixels))));
    font.setBold(bold);
    if (font != widget->font())
        widget->setFont(font);
}

QString cartMoney(double amount, const QString& symbol)
{
    return QString::number(amount, 'f', 2) + u' ' + symbol;
}

QFrame* cartDivider()
{
    auto* line = new QFrame;
    line->setProperty(ThemeProperty::role, ThemeRole::divider);
    line->setFixedHeight(1);
    return line;
}

CartLine::CartLine(QWidget* parent)
    : QWidget(parent),
      m_name(new ElidedLabel),
      m_computation(plainLabel({}, ThemeRole::secondaryText)),
      m_quantity(plainLabel()),
      m_remove(lineButton(makeIconButton(IconGlyph::Close, QString()))),
      m_minus(quantityButton(IconGlyph::Minus)),
      m_plus(quantityButton(IconGlyph::Plus))
{
    // A line keeps its height: where the lines do not fit, their list scrolls.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_remove->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error)));
    m_remove->setIconSize(QSize(ThemeSize::lineDropIcon, ThemeSize::lineDropIcon));
    m_quantity->setAlignment(Qt::AlignCenter);

    // Its name over its computation, and at the end, beside both, the
    // quantity's controls and the ×: the line is as tall as its two texts,
    // so that four lines and the whole pay area fit an 800×600 screen.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(1);
    layout->addWidget(m_name, 0, 0);
    layout->addWidget(m_computation, 1, 0);
    int column = 1;
    for (QWidget* control : std::initializer_list<QWidget*>{m_minus, m_quantity, m_plus, m_remove})
        layout->addWidget(control, 0, column++, 2, 1, Qt::AlignVCenter);
    layout->setColumnStretch(0, 1);
    layout->addWidget(cartDivider(), 2, 0, 1, column);

    // The buttons act on the quantity shown when they are pressed.
    connect(m_remove, &QToolButton::clicked, this, &CartLine::removeClicked);
    connect(m_plus, &QToolButton::clicked, this, [this] { Q_EMIT quantityChosen(m_item.quantity + 1); });
    connect(m_minus, &QToolButton::clicked, this, [this] {
        // A line leaves the cart only through its remove button.
        if (m_item.quantity > 1)
            Q_EMIT quantityChosen(m_item.quantity - 1);
    });
}

void CartLine::setItem(const CartItem& item, const QString& currencySymbol, double fontScale)
{
    m_item = item;
    if (m_name->fullText() != item.name)
        m_name->setFullText(item.name);
    // Each line's buttons name its product: a screen reader reads them apart.
    nameButton(m_remove, QStringLiteral("حذف الصنف: ") + item.name);
    nameButton(m_minus, QStringLiteral("إنقاص الكمية: ") + item.name);
    nameButton(m_plus, QStringLiteral("زيادة الكمية: ") + item.name);
    const double lineTotal = saleLineTotal(item.quantity, item.unitPrice);
    showTextInPlace(m_computation, QString::number(item.quantity, 'f', 0) + QStringLiteral(" × ")
                               + QString::number(item.unitPrice, 'f', 2) + QStringLiteral(" = ")
                               + cartMoney(lineTotal, currencySymbol));
    showTextInPlace(m_quantity, QString::number(item.quantity, 'f', 0));
    setCartFont(m_name, 14 * fontScale, true);
    setCartFont(m_computation, 13 * fontScale, false);
    setCartFont(m_quantity, 14 * fontScale, true);
    m_quantity->setMinimumWidth(int(28 * fontScale));
}

QAbstractButton* CartLine::removeButton() const
{
    return m_remove;
}

QAbstractButton* CartLine::minusButton() const
{
    return m_minus;
}

QAbstractButton* CartLine::plusButton() const
{
    return m_plus;
}

} // namespace norvelle
