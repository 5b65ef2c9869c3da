#include "widgets/cart_panel.h"

#include "models/sale_amounts.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/check_state.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icon_text_button.h"
#include "ui/number_field.h"
#include "ui/progress_button.h"
#include "ui/scroll_into_view.h"
#include "ui/vertical_scroll.h"
#include "util/decimal_parse.h"
#include "util/real_text.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

const QString cash = QStringLiteral("cash");
const QString bankTransfer = QStringLiteral("bank_transfer");

QString money(double amount, const QString& symbol)
{
    return QString::number(amount, 'f', 2) + u' ' + symbol;
}

void setPixelFont(QWidget* widget, double pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(qMax(1, int(std::lround(pixels))));
    font.setBold(bold);
    widget->setFont(font);
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setProperty(ThemeProperty::role, ThemeRole::divider);
    line->setFixedHeight(1);
    return line;
}

// The lines the list keeps room for however short the window is: the pay
// area around it does not give way to them.
constexpr int kLinesAlwaysShown = 1;

// The first line that is new or holds another quantity than before; -1
// when none is (a line removed from the end, another currency).
int lineAddedOrChanged(const std::vector<CartItem>& before, const std::vector<CartItem>& after)
{
    for (size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || after[i].productId != before[i].productId || after[i].quantity != before[i].quantity)
            return int(i);
    return -1;
}

QToolButton* smallButton(QToolButton* button)
{
    button->setFocusPolicy(Qt::TabFocus);
    button->setIconSize(QSize(ThemeSize::lineIcon, ThemeSize::lineIcon));
    return button;
}

} // namespace

double CartPanel::subtotalOf(const std::vector<CartItem>& items)
{
    return saleAmountsOf(items, 0.0).subtotal;
}

double CartPanel::netOf(const std::vector<CartItem>& items, double discount)
{
    return saleAmountsOf(items, discount).total;
}

double CartPanel::discountOf(const QString& text)
{
    // The strict reader gives only finite numbers.
    return parseDecimal(text).value_or(0.0);
}

CartPanel::CartPanel(QWidget* parent) : QWidget(parent)
{
    const QColor light = QColor::fromRgba(AppColors::text);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(6);
    // The header and the pay area (the discount, the payment method, the
    // customer's invoice, the amounts and the pay button) stay in view: only
    // the lines scroll, in the room that is left, which holds four of them
    // on an 800×600 screen. On a window too short even for one line beside
    // them, everything above the amount due scrolls as one, the amount due
    // and the pay button still in view: the panel never asks for more
    // height than the window has.
    // The panel is as wide as its figures and its lines' buttons need: on
    // a small screen the products give way, not the cart.
    const PanelSheet sheet = panelSheet(6);
    QVBoxLayout* layout = sheet.column;
    outer->addWidget(sheet.area, 1);

    // Header.
    auto* header = new QHBoxLayout;
    auto* cartIcon = new QLabel;
    cartIcon->setPixmap(paintedIcon(IconGlyph::Cart, light).pixmap(22, 22));
    m_title = plainLabel(QStringLiteral("سلة البيع"));
    m_clear = new QPushButton(paintedIcon(IconGlyph::Sweep, QColor::fromRgba(AppColors::error)), QStringLiteral("مسح"));
    m_clear->setFlat(true);
    m_clear->setProperty(ThemeProperty::role, ThemeRole::destructiveText);
    m_clear->setFocusPolicy(Qt::TabFocus);
    header->addWidget(cartIcon);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_clear);
    layout->addLayout(header);

    // Lines, or the empty-cart text.
    m_linesBox = new QWidget;
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(2);
    m_linesLayout->addStretch(1);
    m_scroll = new VerticalScroll(m_linesBox);
    m_scroll->setFillsHeight(true);
    m_scroll->setMinimumRows(kLinesAlwaysShown);
    m_scroll->setKeepsContentWidth(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_emptyBox = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_emptyBox);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(paintedIcon(IconGlyph::Cart, QColor::fromRgba(AppColors::mutedText)).pixmap(48, 48));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = plainLabel(QStringLiteral("السلة فارغة. اضغط على الأصناف لإضافتها."), ThemeRole::secondaryText);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyIcon);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_emptyBox, 1);

    // Discount.
    layout->addWidget(divider());
    auto* discountRow = new QHBoxLayout;
    m_discountLabel = plainLabel({});
    m_discount = new NumberField;
    m_discount->setPlaceholderText(QStringLiteral("قيمة الخصم"));
    m_discount->setAccessibleName(m_discount->placeholderText());
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    discountRow->addWidget(m_discountLabel);
    discountRow->addWidget(m_discount, 1);
    layout->addLayout(discountRow);

    // Payment method.
    m_paymentLabel = plainLabel(QStringLiteral("طريقة الدفع:"));
    layout->addWidget(m_paymentLabel);
    auto* methods = new QHBoxLayout;
    const auto option = [&](IconGlyph glyph, const QString& text, const char* tone) {
        auto* button = new IconTextButton(paintedIcon(glyph, light), text);
        button->setCheckable(true);
        button->setProperty(ThemeProperty::role, ThemeRole::choice);
        button->setProperty(ThemeProperty::tone, tone);
        button->setFocusPolicy(Qt::TabFocus);
        methods->addWidget(button, 1);
        return button;
    };
    m_cash = option(IconGlyph::Money, QStringLiteral("نقدي"), "primary");
    m_bank = option(IconGlyph::Card, QStringLiteral("تحويل بنكي"), "secondary");
    layout->addLayout(methods);

    layout->addWidget(divider());
    m_receipt = new QCheckBox(QStringLiteral("طباعة فاتورة للزبون"));
    m_receipt->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_receipt);

    // Amounts.
    const auto amountRow = [](QBoxLayout* into, QLabel*& name, QLabel*& amount, const QString& text) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        name = plainLabel(text);
        amount = plainLabel({});
        rowLayout->addWidget(name);
        rowLayout->addStretch(1);
        rowLayout->addWidget(amount);
        into->addWidget(row);
        return row;
    };
    amountRow(layout, m_subtotalLabel, m_subtotal, QStringLiteral("المجموع:"));
    m_discountRow = amountRow(layout, m_discountRowLabel, m_discountAmount, QStringLiteral("الخصم:"));
    amountRow(outer, m_netLabel, m_net, QStringLiteral("الصافي المستحق:"));
    m_subtotalLabel->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
    m_discountRowLabel->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
    m_discountAmount->setProperty(ThemeProperty::role, ThemeRole::dangerText);
    m_net->setProperty(ThemeProperty::role, ThemeRole::successText);

    m_pay = new ProgressButton(paintedIcon(IconGlyph::Check, QColor::fromRgba(AppColors::background)),
                               QStringLiteral("إتمام عملية البيع"), QStringLiteral("إتمام عملية البيع"));
    m_pay->setFocusPolicy(Qt::TabFocus);
    outer->addWidget(m_pay);

    connect(m_clear, &QPushButton::clicked, this, &CartPanel::clearCart);
    connect(m_discount, &QLineEdit::textEdited, this,
            [this](const QString& text) { Q_EMIT discountChanged(discountOf(text)); });
    // The screen's answer decides what the options and the box show.
    for (auto [button, method] : {std::pair{static_cast<QAbstractButton*>(m_cash), cash}, {m_bank, bankTransfer}})
        followCheckState(
            button, [this, method] { return m_view.paymentMethod == method; },
            [this, method](bool wanted) {
                if (wanted)
                    Q_EMIT paymentMethodChanged(method);
            });
    followCheckState(
        m_receipt, [this] { return m_view.printCustomerReceipt; },
        [this](bool wanted) { Q_EMIT printCustomerReceiptChanged(wanted); });
    connect(m_pay, &QPushButton::clicked, this, &CartPanel::submit);

    setView(CartPanelView{});
}

void CartPanel::setView(CartPanelView view)
{
    const bool linesChanged = view.items != m_view.items || view.saleCurrencySymbol != m_view.saleCurrencySymbol
        || view.fontScale != m_view.fontScale || m_lines.size() != view.items.size();
    const int followed = lineAddedOrChanged(m_view.items, view.items);
    m_view = std::move(view);
    if (linesChanged || m_lines.empty())
        rebuildLines();
    // The line just added, or whose quantity changed, comes into view.
    if (followed >= 0 && followed < int(m_lines.size()))
        scrollIntoViewOnceLaidOut(m_lines[size_t(followed)].computation->parentWidget());
    applyFontScale();
    m_discountLabel->setText(QStringLiteral("تطبيق خصم (") + m_view.saleCurrencySymbol + QStringLiteral("):"));
    syncDiscountField();
    m_cash->setChecked(m_view.paymentMethod == cash);
    m_bank->setChecked(m_view.paymentMethod == bankTransfer);
    m_receipt->setChecked(m_view.printCustomerReceipt);
    m_clear->setEnabled(!m_view.items.empty());
    m_pay->setBusy(m_view.isSubmitting);
    m_pay->setEnabled(!m_view.items.empty() && !m_view.isSubmitting);
    updateAmounts();
}

void CartPanel::syncDiscountField()
{
    // What the cashier is typing stays; a discount set from outside (a reset
    // to 0, say) replaces it.
    if (discountOf(m_discount->text()) == m_view.discount)
        return;
    m_discount->setText(m_view.discount > 0 ? formatReal(m_view.discount) : QString());
}

void CartPanel::rebuildLines()
{
    for (const LineControls& line : m_lines)
        delete line.computation->parentWidget();
    m_lines.clear();
    for (const CartItem& item : m_view.items)
        m_linesLayout->insertWidget(m_linesLayout->count() - 1, buildLine(item));
    const bool empty = m_view.items.empty();
    m_scroll->setVisible(!empty);
    m_emptyBox->setVisible(empty);
}

QWidget* CartPanel::buildLine(const CartItem& item)
{
    const double scale = m_view.fontScale;
    auto* line = new QWidget;
    // A line keeps its height: where the lines do not fit, their list scrolls.
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Its name over its computation, and at the end, beside both, the
    // quantity's controls and the ×: the line is as tall as its two texts,
    // so that four lines and the whole pay area fit an 800×600 screen.
    auto* layout = new QGridLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(1);

    auto* name = new ElidedLabel(item.name);
    setPixelFont(name, 14 * scale, true);
    // Each line's buttons name its product: a screen reader reads them apart.
    auto* remove = smallButton(makeIconButton(IconGlyph::Close, QStringLiteral("حذف الصنف: ") + item.name));
    remove->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error)));
    remove->setIconSize(QSize(ThemeSize::lineDropIcon, ThemeSize::lineDropIcon));

    const double lineTotal = saleLineTotal(item.quantity, item.unitPrice);
    auto* computation = plainLabel(QString::number(item.quantity, 'f', 0) + QStringLiteral(" × ")
                                  + QString::number(item.unitPrice, 'f', 2) + QStringLiteral(" = ")
                                  + money(lineTotal, m_view.saleCurrencySymbol),
                              ThemeRole::secondaryText);
    setPixelFont(computation, 13 * scale, false);
    const QColor light = QColor::fromRgba(AppColors::text);
    auto* minus = smallButton(new QToolButton);
    minus->setIcon(paintedIcon(IconGlyph::Minus, light));
    minus->setToolTip(QStringLiteral("إنقاص الكمية: ") + item.name);
    minus->setAccessibleName(minus->toolTip());
    auto* quantity = plainLabel(QString::number(item.quantity, 'f', 0));
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setMinimumWidth(int(28 * scale));
    setPixelFont(quantity, 14 * scale, true);
    auto* plus = smallButton(new QToolButton);
    plus->setIcon(paintedIcon(IconGlyph::Plus, light));
    plus->setToolTip(QStringLiteral("زيادة الكمية: ") + item.name);
    plus->setAccessibleName(plus->toolTip());

    layout->addWidget(name, 0, 0);
    layout->addWidget(computation, 1, 0);
    int column = 1;
    for (QWidget* control : std::initializer_list<QWidget*>{minus, quantity, plus, remove})
        layout->addWidget(control, 0, column++, 2, 1, Qt::AlignVCenter);
    layout->setColumnStretch(0, 1);
    layout->addWidget(divider(), 2, 0, 1, column);

    const QString id = item.productId;
    const double count = item.quantity;
    connect(remove, &QToolButton::clicked, this, [this, id] { Q_EMIT removeItem(id); });
    connect(plus, &QToolButton::clicked, this, [this, id, count] { Q_EMIT quantityChanged(id, count + 1); });
    connect(minus, &QToolButton::clicked, this, [this, id, count] {
        // A line leaves the cart only through its remove button.
        if (count > 1)
            Q_EMIT quantityChanged(id, count - 1);
    });
    m_lines.push_back({computation, remove, minus, plus});
    return line;
}

void CartPanel::applyFontScale()
{
    const double scale = m_view.fontScale;
    setPixelFont(m_title, 16 * scale, true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_discountLabel, m_paymentLabel, m_receipt})
        setPixelFont(w, 14 * scale, false);
    setPixelFont(m_subtotalLabel, 14 * scale, false);
    setPixelFont(m_subtotal, 14 * scale, false);
    setPixelFont(m_discountRowLabel, 14 * scale, false);
    setPixelFont(m_discountAmount, 14 * scale, true);
    setPixelFont(m_netLabel, 24 * scale, true);
    setPixelFont(m_net, 24 * scale, true);
}

void CartPanel::updateAmounts()
{
    const QString& symbol = m_view.saleCurrencySymbol;
    m_subtotal->setText(money(subtotalOf(m_view.items), symbol));
    m_discountRow->setVisible(m_view.discount > 0);
    m_discountAmount->setText(u'-' + money(m_view.discount, symbol));
    m_net->setText(money(netOf(m_view.items, m_view.discount), symbol));
}

QString CartPanel::subtotalText() const
{
    return m_subtotal->text();
}

QString CartPanel::discountText() const
{
    return m_discountRow->isVisibleTo(this) ? m_discountAmount->text() : QString();
}

QString CartPanel::netText() const
{
    return m_net->text();
}

} // namespace norvelle
