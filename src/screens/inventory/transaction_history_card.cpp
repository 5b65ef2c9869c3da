#include "screens/inventory/transaction_history_card.h"

#include "screens/inventory/items_card.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "util/bidi_text.h"

#include <QFrame>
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
    return QChar(0x200F) + ledgerMoney(quantity) + QStringLiteral(" × ") + ledgerMoney(unitPrice);
}

} // namespace

TransactionHistoryCard::TransactionHistoryCard(QWidget* parent)
    : Card(QStringLiteral("سجل معاملات الوردية الحالية"), parent),
      m_empty(plainLabel(QStringLiteral("لا توجد معاملات بعد لهذا الصنف ضمن الوردية"), ThemeRole::mutedText)),
      m_rows(new QVBoxLayout)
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

void TransactionHistoryCard::setHistory(const std::vector<InventoryPosSaleLine>& lines,
                                        const std::vector<LocalRawSale>& sales,
                                        const std::vector<LocalRawExpense>& expenses)
{
    for (const Row& row : m_shown)
        delete row.widget;
    m_shown.clear();
    m_empty->setVisible(lines.empty() && sales.empty() && expenses.empty());
    for (const InventoryPosSaleLine& line : lines)
        addRow(IconGlyph::PointOfSale, AppColors::secondary,
               QStringLiteral("فاتورة ") + isolateLeftToRight(line.invoiceNumber) + QStringLiteral(": ")
                   + ledgerMoney(line.lineTotal),
               times(line.quantity, line.unitPrice), {});
    for (const LocalRawSale& sale : sales) {
        const QString id = sale.id;
        addRow(IconGlyph::Plus, AppColors::success, QStringLiteral("بيع: ") + ledgerMoney(sale.totalRevenue),
               times(sale.quantity, sale.unitPrice), [this, id] { Q_EMIT deleteSaleRequested(id); });
    }
    for (const LocalRawExpense& expense : expenses) {
        const QString id = expense.id;
        addRow(IconGlyph::Minus, AppColors::error, QStringLiteral("مصروف: ") + ledgerMoney(expense.totalCost),
               QStringLiteral("الكمية: ") + ledgerMoney(expense.quantity),
               [this, id] { Q_EMIT deleteExpenseRequested(id); });
    }
}

void TransactionHistoryCard::addRow(IconGlyph glyph, QRgb colour, const QString& title, const QString& subtitle,
                                    std::function<void()> onDelete)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(paintedIcon(glyph, QColor::fromRgba(colour))
                        .pixmap(QSize(ThemeSize::statusIcon, ThemeSize::statusIcon), devicePixelRatio()));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* titleLabel = plainLabel(title, ThemeRole::strongText);
    texts->addWidget(titleLabel);
    texts->addWidget(plainLabel(subtitle, ThemeRole::mutedText));
    layout->addLayout(texts, 1);
    QToolButton* remove = nullptr;
    if (onDelete) {
        remove = makeIconButton(IconGlyph::Delete, QStringLiteral("حذف"), widget);
        remove->setIcon(paintedIcon(IconGlyph::Delete, QColor::fromRgba(AppColors::error)));
        connect(remove, &QToolButton::clicked, this, std::move(onDelete));
        layout->addWidget(remove);
    }
    m_rows->addWidget(widget);
    m_shown.push_back({widget, titleLabel, remove});
}

QStringList TransactionHistoryCard::titles() const
{
    QStringList titles;
    for (const Row& row : m_shown)
        titles << row.title->text();
    return titles;
}

QToolButton* TransactionHistoryCard::deleteButton(int row) const
{
    return row >= 0 && size_t(row) < m_shown.size() ? m_shown[size_t(row)].remove : nullptr;
}

} // namespace norvelle
