/*
 * Lists one item's transactions in the open shift as rows keyed by a stable string, so KeyedRows
 * can keep and update rows while the history is replaced. setHistory turns the three record kinds
 * into Entry values. makeRow builds a HistoryRow for a key not shown yet and wires its delete
 * button to the sale or the expense signal. HistoryRow::show refreshes the texts of a row already
 * shown, and titles and deleteButton read the rows back in their shown order.
 */
#include "screens/inventory/transaction_history_card.h"

#include "screens/inventory/items_card.h"
#include "ui/accessibility/row_naming.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/keyed_rows.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/text_in_place.h"
#include "util/bidi_text.h"

#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Begins with a right-to-left mark: a text of digits alone would otherwise
// read as left-to-right and stand at the far side of the row.
QString times(double quantity, double unitPrice)
{
    // For a quantity of 2 and a unit price of 1.5, the text after the mark is "2.00 × 1.50".
    return QChar(0x200F) + ledgerMoney(quantity) + QStringLiteral(" × ") + ledgerMoney(unitPrice);
}

} // namespace

// One row of the history: its sign, what it was and its figures, and a
// delete button for what can be deleted, named for the row.
class TransactionHistoryCard::HistoryRow : public QWidget {
public:
    // The icon and the delete button are fixed here; show only updates the texts, so an entry
    // whose glyph, colour or removability changes under the same key keeps its old ones.
    explicit HistoryRow(const Entry& entry)
        : m_icon(new QLabel), m_title(plainLabel({}, ThemeRole::strongText)), m_subtitle(plainLabel({}, ThemeRole::mutedText))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_icon->setPixmap(paintedIcon(entry.glyph, QColor::fromRgba(entry.colour))
                              .pixmap(QSize(ThemeSize::statusIcon, ThemeSize::statusIcon), devicePixelRatio()));
        layout->addWidget(m_icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        layout->addLayout(texts, 1);
        if (entry.removable) {
            m_remove = makeIconButton(IconGlyph::Delete, QStringLiteral("حذف"), this);
            m_remove->setIcon(paintedIcon(IconGlyph::Delete, QColor::fromRgba(AppColors::error)));
            layout->addWidget(m_remove);
        }
    }

    void show(const Entry& entry)
    {
        // The buttons are renamed only when the title changes, so an unchanged row is left alone.
        if (m_title->text() != entry.title) {
            m_title->setText(entry.title);
            nameButtonsForRow(this, entry.title);
        }
        showTextInPlace(m_subtitle, entry.subtitle);
    }
    QString title() const { return m_title->text(); }
    QToolButton* removeButton() const { return m_remove; }

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_remove = nullptr;
};

TransactionHistoryCard::TransactionHistoryCard(QWidget* parent)
    : Card(QStringLiteral("سجل معاملات الوردية الحالية"), parent),
      m_empty(plainLabel(QStringLiteral("لا توجد معاملات بعد لهذا الصنف ضمن الوردية"), ThemeRole::mutedText)),
      m_rows(new QVBoxLayout),
      m_shown(std::make_unique<KeyedRows>(m_rows))
{
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    addWidget(divider);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    addWidget(m_empty);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(ThemeSize::fieldSpacing);
    body()->addLayout(m_rows);
}

TransactionHistoryCard::~TransactionHistoryCard() = default;

void TransactionHistoryCard::setHistory(const std::vector<InventoryPosSaleLine>& lines,
                                        const std::vector<LocalRawSale>& sales,
                                        const std::vector<LocalRawExpense>& expenses)
{
    // The empty label shows only when all three lists are empty.
    m_empty->setVisible(lines.empty() && sales.empty() && expenses.empty());
    std::vector<Entry> entries;
    // A point-of-sale line has no id of its own: its invoice and its place
    // among the invoice's lines tell it apart.
    QHash<QString, int> ofInvoice;
    // For example, two lines of invoice 7 get the keys pos:7#0 and pos:7#1; the counter in
    // ofInvoice starts at zero through QHash's default value.
    for (const InventoryPosSaleLine& line : lines)
        entries.push_back({u"pos:"_qs + line.invoiceNumber + u'#' + QString::number(ofInvoice[line.invoiceNumber]++),
                           IconGlyph::PointOfSale, AppColors::secondary,
                           QStringLiteral("فاتورة ") + isolateLeftToRight(line.invoiceNumber) + QStringLiteral(": ")
                               + ledgerMoney(line.lineTotal),
                           times(line.quantity, line.unitPrice), {}});
    // Sales and expenses carry their own id in the key and as the removable id; the prefix keeps a
    // sale and an expense with equal ids apart.
    for (const LocalRawSale& sale : sales)
        entries.push_back({u"sale:"_qs + sale.id, IconGlyph::Plus, AppColors::success,
                           QStringLiteral("بيع: ") + ledgerMoney(sale.totalRevenue), times(sale.quantity, sale.unitPrice),
                           sale.id});
    for (const LocalRawExpense& expense : expenses)
        entries.push_back({u"expense:"_qs + expense.id, IconGlyph::Minus, AppColors::error,
                           QStringLiteral("مصروف: ") + ledgerMoney(expense.totalCost),
                           QStringLiteral("الكمية: ") + ledgerMoney(expense.quantity), expense.id});
    // Entries are pushed in group order (point-of-sale lines, then sales, then expenses), and the
    // keys follow the same order, so index i in the callbacks names entries[i].
    QStringList keys;
    for (const Entry& entry : entries)
        keys.append(entry.key);
    // A row stays while the history changes, where a reader may sit.
    m_shown->show(
        keys, [this, &entries](int index) { return makeRow(entries[size_t(index)]); },
        [&entries](QWidget* row, int index) { static_cast<HistoryRow*>(row)->show(entries[size_t(index)]); });
}

QWidget* TransactionHistoryCard::makeRow(const Entry& entry)
{
    auto* row = new HistoryRow(entry);
    if (row->removeButton()) {
        // The kind is read from the key prefix, since Entry holds no kind of its own. Only sales
        // and expenses have a removable id, so any row here that is not a sale is an expense.
        const bool isSale = entry.key.startsWith(u"sale:"_qs);
        connect(row->removeButton(), &QToolButton::clicked, this, [this, isSale, id = *entry.removable] {
            if (isSale)
                Q_EMIT deleteSaleRequested(id);
            else
                Q_EMIT deleteExpenseRequested(id);
        });
    }
    return row;
}

QStringList TransactionHistoryCard::titles() const
{
    QStringList titles;
    // Every row in m_shown comes from makeRow, so the cast to HistoryRow holds.
    for (int row = 0; row < m_shown->count(); ++row)
        titles << static_cast<HistoryRow*>(m_shown->row(row))->title();
    return titles;
}

QToolButton* TransactionHistoryCard::deleteButton(int row) const
{
    // An index out of range gives null, as does a point-of-sale row, whose button was never made.
    return row >= 0 && row < m_shown->count() ? static_cast<HistoryRow*>(m_shown->row(row))->removeButton() : nullptr;
}

} // namespace norvelle
