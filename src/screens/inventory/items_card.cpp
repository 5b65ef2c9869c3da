/*
 * Shows the ledger's items in a live table that follows the inventoryItems provider, and turns row
 * taps and the per-row buttons into signals for the owner. The chosen item is held as an id, not
 * as a row: setSelectedId stores it, and markSelected finds the id's row again on each state
 * change of the model, so the mark follows the item wherever its row goes.
 */
#include "screens/inventory/items_card.h"

#include "providers/app_providers.h"
#include "ui/card_header.h"
#include "ui/app_colors.h"
#include "ui/icon_text_button.h"
#include "ui/live_list_view.h"
#include "ui/painted_icon.h"
#include "ui/row_actions.h"
#include "util/bidi_text.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>

namespace norvelle {

// Fixed two decimals, then keepSignInFront places the sign: -3.5 becomes "-3.50" before the sign
// is moved. The history card and the transactions panel use it for their figures too.
QString ledgerMoney(double value)
{
    return keepSignInFront(QString::number(value, 'f', 2));
}

// The fourth column has no text getter: its cells are the widgets from rowActions, which is why
// kActionColumn is 3.
ItemsCard::ItemsCard(ProviderGraph& providers, QWidget* parent)
    : Card({}, parent),
      m_items(new LiveTableModel<InventoryItemView>(
          {
              {QStringLiteral("الصنف"), [](const InventoryItemView& i) { return i.name; }, {},
               Qt::AlignVCenter | Qt::AlignLeading, true},
              {QStringLiteral("النوع"),
               [](const InventoryItemView& i) {
                   return i.isPosProduct ? QStringLiteral("من الأصناف") : QStringLiteral("مادة أولية");
               },
               [](const InventoryItemView& i) { return i.isPosProduct ? TextTone::Info : TextTone::Success; }},
              {QStringLiteral("سعر البيع"), [](const InventoryItemView& i) { return ledgerMoney(i.price); }},
              {QStringLiteral("الإجراء"), {}},
          },
          this)),
      m_list(new LiveListView(m_items, QStringLiteral("لا توجد أصناف بعد"))),
      m_add(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)), QStringLiteral("إضافة")))
{
    addCardHeader(this, QStringLiteral("أصناف المواد الأولية"), {m_add});
    addWidget(m_list);
    m_list->setCellWidgets(kActionColumn, [this](int row) { return rowActions(row); });
    m_list->setYieldingColumns({0}); // a long name gives way before the buttons
    QTableView* table = m_list->table();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // An invalid index, as from a click outside any row, emits nothing.
        if (index.isValid())
            Q_EMIT chosen(m_items->rowAt(index.row()));
    });
    connect(m_add, &QPushButton::clicked, this, &ItemsCard::addRequested);
    // The mark is reapplied on every state change, since the chosen item's row may move when the
    // rows change.
    connect(m_items, &LiveTableModelBase::stateChanged, this, &ItemsCard::markSelected);
    m_items->follow(providers.scope, providers.inventoryItems);
}

void ItemsCard::setSelectedId(const std::optional<QString>& id)
{
    m_selected = id;
    markSelected();
}

int ItemsCard::rowOf(const QString& id) const
{
    const auto& rows = m_items->rows();
    // A linear scan by id; if two rows share an id, the first one wins.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return int(i);
    }
    return -1;
}

void ItemsCard::markSelected()
{
    QItemSelectionModel* selection = m_list->table()->selectionModel();
    const int row = m_selected ? rowOf(*m_selected) : -1;
    // No chosen id, or an id no longer among the rows, clears the mark. Otherwise ClearAndSelect
    // with Rows marks the whole row and drops any earlier mark.
    if (row < 0)
        selection->clearSelection();
    else
        selection->select(m_items->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QWidget* ItemsCard::rowActions(int row)
{
    const InventoryItemView item = m_items->rowAt(row);
    QWidget* buttons = makeEditDeleteButtons([this, item] { Q_EMIT editRequested(item); },
                                             [this, item] { Q_EMIT deleteRequested(item); });
    // Products are edited in the catalogue, not here: their cell stays empty,
    // as tall as a raw item's, since the rows take the height of the first.
    if (item.isPosProduct) {
        for (QToolButton* button : buttons->findChildren<QToolButton*>()) {
            QSizePolicy policy = button->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            button->setSizePolicy(policy);
            button->hide();
        }
    }
    return buttons;
}

} // namespace norvelle
