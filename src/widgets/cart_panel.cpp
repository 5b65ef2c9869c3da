#include "widgets/cart_panel.h"

#include "models/sale_amounts.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/check_state.h"
#include "ui/icon_text_button.h"
#include "ui/keyed_rows.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/progress_button.h"
#include "ui/scroll_into_view.h"
#include "ui/vertical_scroll.h"
#include "util/bidi_text.h"
#include "util/decimal_parse.h"
#include "util/real_text.h"
#include "widgets/cart_line.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace norvelle {

namespace {

const QString cash = QStringLiteral("cash");
const QString bankTransfer = QStringLiteral("bank_transfer");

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
    m_lines = std::make_unique<KeyedRows>(m_linesLayout);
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
    layout->addWidget(cartDivider());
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
    // The methods exclude each other: one group of choices of their own, so
    // that a reader hears them as such ("1 of 2"), not as boxes to tick.
    auto* methodBox = new QWidget;
    methodBox->setAccessibleName(QStringLiteral("طريقة الدفع"));
    auto* methods = new QHBoxLayout(methodBox);
    methods->setContentsMargins(0, 0, 0, 0);
    auto* methodGroup = new QButtonGroup(methodBox);
    const auto option = [&](IconGlyph glyph, const QString& text, const char* tone) {
        auto* button = new IconTextButton(paintedIcon(glyph, light), text);
        button->setCheckable(true);
        button->setProperty(ThemeProperty::role, ThemeRole::choice);
        button->setProperty(ThemeProperty::tone, tone);
        button->setFocusPolicy(Qt::TabFocus);
        methods->addWidget(button, 1);
        methodGroup->addButton(button);
        return button;
    };
    m_cash = option(IconGlyph::Money, QStringLiteral("نقدي"), "primary");
    m_bank = option(IconGlyph::Card, QStringLiteral("تحويل بنكي"), "secondary");
    layout->addWidget(methodBox);

    layout->addWidget(cartDivider());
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
    const int followed = lineAddedOrChanged(m_view.items, view.items);
    const bool rescaled = view.fontScale != m_view.fontScale;
    m_view = std::move(view);
    showLines();
    // Lines of another height: the list starts again from its first line
    // rather than somewhere across two.
    if (rescaled)
        m_scroll->verticalScrollBar()->setValue(0);
    // The line just added, or whose quantity changed, comes into view.
    if (followed >= 0 && followed < m_lines->count())
        scrollIntoViewOnceLaidOut(m_lines->row(followed));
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

void CartPanel::showLines()
{
    // A line stays the same widgets while its product stays in the cart:
    // a reader on one of its buttons keeps it whatever else changes.
    QStringList products;
    for (const CartItem& item : m_view.items)
        products.append(item.productId);
    m_lines->show(
        products,
        [this](int) {
            auto* line = new CartLine;
            connect(line, &CartLine::removeClicked, this, [this, line] { Q_EMIT removeItem(line->item().productId); });
            connect(line, &CartLine::quantityChosen, this,
                    [this, line](double quantity) { Q_EMIT quantityChanged(line->item().productId, quantity); });
            return line;
        },
        [this](QWidget* line, int index) {
            static_cast<CartLine*>(line)->setItem(m_view.items[size_t(index)], m_view.saleCurrencySymbol,
                                                  m_view.fontScale);
        });
    const bool empty = m_view.items.empty();
    m_scroll->setVisible(!empty);
    m_emptyBox->setVisible(empty);
}

int CartPanel::lineCount() const
{
    return m_lines->count();
}

CartPanel::LineControls CartPanel::line(int row) const
{
    const auto* line = static_cast<const CartLine*>(m_lines->row(row));
    return {line->computation(), line->removeButton(), line->minusButton(), line->plusButton()};
}

void CartPanel::applyFontScale()
{
    const double scale = m_view.fontScale;
    setCartFont(m_title, 16 * scale, true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_discountLabel, m_paymentLabel, m_receipt})
        setCartFont(w, 14 * scale, false);
    setCartFont(m_subtotalLabel, 14 * scale, false);
    setCartFont(m_subtotal, 14 * scale, false);
    setCartFont(m_discountRowLabel, 14 * scale, false);
    setCartFont(m_discountAmount, 14 * scale, true);
    setCartFont(m_netLabel, 24 * scale, true);
    setCartFont(m_net, 24 * scale, true);
}

void CartPanel::updateAmounts()
{
    const QString& symbol = m_view.saleCurrencySymbol;
    m_subtotal->setText(cartMoney(subtotalOf(m_view.items), symbol));
    m_discountRow->setVisible(m_view.discount > 0);
    // The minus stays in front of the amount it takes off.
    m_discountAmount->setText(keepSignInFront(u'-' + QString::number(m_view.discount, 'f', 2)) + u' ' + symbol);
    m_net->setText(cartMoney(netOf(m_view.items, m_view.discount), symbol));
}

CartPanel::~CartPanel() = default;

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
