/*
 * Shows a table session's final statement: each line with its total, cancelled lines struck
 * through and counted in a note, a discount field, a payment choice and the net due. The due
 * counts only lines whose status is "active", less the discount, and each discount edit recomputes
 * it and announces the new figure. ask() runs the dialog and returns the arguments read at
 * acceptance, or nothing when it is rejected.
 */
#include "screens/tables/close_table_dialog.h"

#include "models/sale_amounts.h"
#include "screens/tables/table_texts.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/choice_row.h"
#include "ui/live_announcement.h"
#include "ui/number_field.h"
#include "ui/reachable_figure.h"
#include "util/decimal_parse.h"
#include "widgets/cart_announcements.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace norvelle {

namespace {

bool isActive(const LocalTableOrderItem& line)
{
    // An exact match only: any other status, empty included, counts as cancelled.
    return line.status == u"active";
}

} // namespace

// Cancelled lines are dropped before saleAmountsOf, so they never reach the total; with no active
// line the total is taken over an empty list with the discount alone.
double CloseTableDialog::amountDue(const std::vector<LocalTableOrderItem>& lines, double discount)
{
    std::vector<LocalTableOrderItem> active;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(active), isActive);
    return saleAmountsOf(active, discount).total;
}

// The announcement is parented to the page under the dialog when there is one, which is why the
// destructor deletes it by hand.
CloseTableDialog::CloseTableDialog(QWidget* parent, std::vector<LocalTableOrderItem> lines, ProductsById products)
    : AppDialog(parent, QStringLiteral("كشف حساب الطاولة النهائي"), Dismissal::OutsideTapOrEsc),
      m_items(std::move(lines)), m_discount(new NumberField),
      m_payment(new ChoiceRow({{QStringLiteral("نقدي"), QStringLiteral("cash")},
                               {QStringLiteral("تحويل بنكي"), QStringLiteral("bank_transfer")}})),
      m_dueCaption(new QLabel(QStringLiteral("الصافي المستحق:"))), m_due(new QLabel),
      // On the page under the dialog: a reader says a message inside a
      // dialog after the whole dialog read out again, at every discount.
      m_announcement(new LiveAnnouncement(parent ? parent : this))
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    auto* heading = new QLabel(QStringLiteral("بنود الجلسة (من الفتح وحتى الآن):"));
    heading->setProperty(ThemeProperty::role, ThemeRole::strongText);
    layout->addWidget(heading);

    auto* rows = new QGridLayout;
    rows->setColumnStretch(0, 1);
    int cancelled = 0;
    for (const LocalTableOrderItem& line : m_items) {
        const bool active = isActive(line);
        cancelled += active ? 0 : 1;
        auto* name = new QLabel(quantityText(line.quantity) + QStringLiteral(" × ") + productNameIn(products, line.productId));
        // The line total is shown with two decimals for cancelled lines too; only the styling and
        // the spoken text mark them as not counted.
        auto* amount = new QLabel(QString::number(saleLineTotal(line.quantity, line.unitPrice), 'f', 2));
        // The strike through is not read: a cancelled line says so.
        reachFigure(amount, name->text() + QStringLiteral(": ") + amount->text()
                                + (active ? QString() : QStringLiteral("، ملغى")),
                    name);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        // Both the name and the amount are struck through for a line that is not active.
        for (QLabel* label : {name, amount}) {
            QFont font = label->font();
            font.setStrikeOut(!active);
            label->setFont(font);
        }
        name->setProperty(ThemeProperty::role, active ? ThemeRole::strongText : ThemeRole::secondaryText);
        amount->setProperty(ThemeProperty::role, active ? ThemeRole::successText : ThemeRole::secondaryText);
        const int row = rows->rowCount();
        rows->addWidget(name, row, 0);
        rows->addWidget(amount, row, 1);
        // The label pairs are kept in the same order as m_items.
        m_lineLabels.emplace_back(name, amount);
    }
    layout->addLayout(rows);
    // The note appears only when at least one line is cancelled, e.g. "(2 ...)" for two such
    // lines.
    if (cancelled > 0) {
        m_note = new QLabel(QStringLiteral("(") + QString::number(cancelled) + QStringLiteral(" صنف ملغى لن يُحتسب)"));
        m_note->setProperty(ThemeProperty::role, ThemeRole::dangerText);
        layout->addWidget(m_note);
    }

    auto* discountRow = new QHBoxLayout;
    auto* discountLabel = new QLabel(QStringLiteral("الخصم"));
    // Starting at "0" makes the first updateDue use no discount.
    m_discount->setText(QStringLiteral("0"));
    m_discount->setAccessibleName(QStringLiteral("الخصم"));
    discountRow->addWidget(discountLabel);
    discountRow->addWidget(m_discount, 1);
    layout->addLayout(discountRow);

    layout->addWidget(new QLabel(QStringLiteral("طريقة الدفع:")));
    layout->addWidget(m_payment);

    auto* dueRow = new QHBoxLayout;
    m_dueCaption->setProperty(ThemeProperty::role, ThemeRole::strongText);
    m_due->setProperty(ThemeProperty::role, ThemeRole::figureTotal);
    m_due->setProperty(ThemeProperty::tone, "success");
    dueRow->addWidget(m_dueCaption, 1);
    dueRow->addWidget(m_due);
    layout->addLayout(dueRow);

    // The panel is at most a dialog wide; the statement takes its width and
    // scrolls down with the dialog's content, never sideways.
    body()->addWidget(content);

    m_cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_confirm = addButton(QStringLiteral("تأكيد وإغلاق"), ButtonKind::Filled);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // The due is recomputed before announcing, so the message carries the new total rather than
    // the previous one.
    connect(m_discount, &QLineEdit::textChanged, this, [this] {
        updateDue();
        m_announcement->announce(CartAnnouncements::discount(tableAmountText(discount()), m_due->text()));
    });
    updateDue();
}

// When there was no parent, the announcement is a child of this dialog and Qt deletes it;
// otherwise it lives on the page and would outlast the dialog.
CloseTableDialog::~CloseTableDialog()
{
    // What it did not say yet goes with the dialog.
    if (m_announcement && m_announcement->parent() != this)
        delete m_announcement;
}

double CloseTableDialog::discount() const
{
    // Text that does not parse, or an empty field, counts as no discount, so the due is then the
    // full active total.
    return parseDecimal(m_discount->text()).value_or(0.0);
}

QString CloseTableDialog::paymentMethod() const
{
    return m_payment->value();
}

QPushButton* CloseTableDialog::cashChip() const
{
    // The indices follow the construction order of the choices: 0 is "cash", 1 is "bank_transfer".
    return m_payment->button(0);
}

QPushButton* CloseTableDialog::bankChip() const
{
    return m_payment->button(1);
}

void CloseTableDialog::updateDue()
{
    // The spoken figure is rebuilt from the caption and the new amount each time the amount
    // changes.
    m_due->setText(tableAmountText(amountDue(m_items, discount())));
    reachFigure(m_due, m_dueCaption->text() + u' ' + m_due->text(), m_dueCaption);
}

QCoro::Task<std::optional<CloseTableArgs>> CloseTableDialog::ask(QWidget* parent, std::vector<LocalTableOrderItem> lines,
                                                                 ProductsById products)
{
    auto* dialog = new CloseTableDialog(parent, std::move(lines), std::move(products));
    // Read while the dialog still exists; it is gone when the wait is over.
    auto answer = std::make_shared<std::optional<CloseTableArgs>>();
    // The arguments are read in the accepted handler, while the dialog still exists; after
    // runDialog only the shared copy is used.
    connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->args(); });
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace norvelle
