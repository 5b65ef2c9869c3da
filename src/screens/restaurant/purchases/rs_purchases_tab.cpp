/*
 * Lists purchase invoices in a live table with date, invoice number, supplier, total and status,
 * plus a per-row button cell. Supplier names come from a followed provider into m_supplierNames,
 * which the supplier column reads through a pointer at render time. Creating an invoice, viewing a
 * row's items and voiding a posted row are each started through m_operations. Rows arrive from the
 * service's watchPurchases stream, so the table updates from the stream without being reloaded by
 * hand.
 */
#include "screens/restaurant/purchases/rs_purchases_tab.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/purchases/rs_purchase_dialog.h"
#include "screens/restaurant/purchases/rs_purchase_items_dialog.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/confirm_dialog.h"
#include "ui/icon_button.h"
#include "ui/icon_text_button.h"
#include "ui/live_list_view.h"
#include "ui/painted_icon.h"
#include "ui/state_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

// Status is compared to these exact strings. The status column shows anything other than "voided"
// as posted, but only exactly "posted" gets the undo button.
const QString kRsVoided = QStringLiteral("voided");
const QString kRsPosted = QStringLiteral("posted");

// The supplier lambda keeps this pointer and dereferences it only when a cell is rendered, so the
// map must live as long as the model does.
std::vector<TableColumn<LocalRsPurchase>> purchaseColumns(const QHash<QString, QString>* supplierNames)
{
    return {
        {QStringLiteral("التاريخ"), [](const LocalRsPurchase& p) { return rsDate(p.purchaseDate); }},
        {QStringLiteral("الفاتورة"),
         [](const LocalRsPurchase& p) {
             // An invoice number reads left to right within the page.
             return p.invoiceNumber ? QChar(0x2068) + *p.invoiceNumber + QChar(0x2069) : QStringLiteral("-");
         }},
        {QStringLiteral("المورد"),
         [supplierNames](const LocalRsPurchase& p) {
             // An invoice with no supplier, or a supplier no longer in the map, shows "-".
             return p.supplierId ? supplierNames->value(*p.supplierId, QStringLiteral("-")) : QStringLiteral("-");
         }},
        {QStringLiteral("الإجمالي"), [](const LocalRsPurchase& p) { return rsLeftToRight(rsMoney(p.total)); }},
        {QStringLiteral("الحالة"),
         [](const LocalRsPurchase& p) {
             return p.status == kRsVoided ? QStringLiteral("ملغاة") : QStringLiteral("مرحّلة");
         },
         [](const LocalRsPurchase& p) { return p.status == kRsVoided ? TextTone::Error : TextTone::Success; }},
        {QString(), {}},
    };
}

} // namespace

RsPurchasesTab::RsPurchasesTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(new LiveTableModel<LocalRsPurchase>(purchaseColumns(&m_supplierNames), this)),
      m_list(new LiveListView(m_model, kRsNoData)),
      m_new(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                               QStringLiteral("فاتورة شراء"))),
      m_operations(new RsOneAtATime(this))
{
    m_list->stateView()->setFailureText(QStringLiteral("تعذر تحميل الفواتير"));
    // A long supplier's name gives way before the total and a row's buttons.
    m_list->setYieldingColumns({2});
    m_list->setRowNameColumns({1}); // a purchase is told by its invoice
    m_list->setCellWidgets(kActionColumn, [this](int row) { return rowButtons(row); });
    m_operations->addButton(m_new);
    connect(m_new, &QPushButton::clicked, this, [this] { m_operations->start([this] { return enter(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rsCard(QStringLiteral("فواتير المشتريات"), m_list, {m_new}));
    layout->addStretch(1);

    // The map is rebuilt whole on every supplier update, then textsChanged() makes the rows
    // already shown re-render the names.
    rsFollowRows<LocalRsSupplier>(context.providers, context.providers.rsSuppliers, this, [this](const auto& rows) {
        m_supplierNames.clear();
        for (const LocalRsSupplier& supplier : rows)
            m_supplierNames.insert(supplier.id, supplier.name);
        m_model->textsChanged();
    });
    // The items dialog names the materials of this moment: list them from the start.
    context.providers.rsMaterials.read();
    rsFollowServiceList<LocalRsPurchase>(context.providers, m_model,
                                         [](RestaurantService& service) { return service.watchPurchases(); });
}

QWidget* RsPurchasesTab::rowButtons(int row)
{
    // The row is copied once and each lambda captures only its id, so the buttons act on the
    // purchase they were built for even after the model changes.
    const LocalRsPurchase purchase = m_model->rowAt(row);
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view button is not added to m_operations, but its click still starts through
    // m_operations.
    QToolButton* items = makeIconButton(IconGlyph::Eye, QStringLiteral("عرض البنود"), box);
    layout->addWidget(items);
    connect(items, &QToolButton::clicked, this,
            [this, id = purchase.id] { m_operations->start([this, id] { return showItems(id); }); });
    // The undo button is offered only to exactly posted invoices, so voided rows cannot be voided
    // again.
    if (purchase.status == kRsPosted) {
        QToolButton* undo = makeIconButton(IconGlyph::Undo, QStringLiteral("إلغاء (حركة عكسية)"), box);
        undo->setIcon(paintedIcon(IconGlyph::Undo, QColor::fromRgba(AppColors::error)));
        layout->addWidget(undo);
        m_operations->addButton(undo);
        connect(undo, &QToolButton::clicked, this,
                [this, id = purchase.id] { m_operations->start([this, id] { return voidPurchase(id); }); });
    }
    layout->addStretch(1);
    return box;
}

QCoro::Task<void> RsPurchasesTab::enter()
{
    // The dialog's bool result is not used. New rows reach the table through the watched purchase
    // list.
    auto entering = RsPurchaseDialog::ask(m_context, this);
    co_await std::move(entering);
}

QCoro::Task<void> RsPurchasesTab::showItems(QString purchaseId)
{
    // The tab may be destroyed while the read is awaited, and self is checked before this is used
    // again.
    QPointer<RsPurchasesTab> self(this);
    // The result vector is shared so that the operation lambda can fill it and this coroutine can
    // read it after rsAttempt finishes.
    auto items = std::make_shared<std::vector<LocalRsPurchaseItem>>();
    RsOperation read = [purchaseId, items](RestaurantService& service) -> QCoro::Task<void> {
        *items = co_await service.purchaseItems(purchaseId);
    };
    auto reading = rsAttempt(m_context, std::move(read));
    const bool ok = co_await std::move(reading);
    // A failed read or a destroyed tab ends here without opening a dialog.
    if (!self || !ok)
        co_return;
    QHash<QString, LocalRsMaterial> materials;
    // The materials are taken as they are at this moment. An item whose material is absent shows
    // "؟" in the dialog.
    for (const LocalRsMaterial& material : rowsOf(m_context.providers.rsMaterials.read()))
        materials.insert(material.id, material);
    auto shown = RsPurchaseItemsDialog::present(this, std::move(*items), std::move(materials));
    co_await std::move(shown);
}

QCoro::Task<void> RsPurchasesTab::voidPurchase(QString purchaseId)
{
    QPointer<RsPurchasesTab> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("إلغاء فاتورة الشراء");
    question.text = QStringLiteral("ستُنشأ حركات مخزون عكسية ولن تُحذف الفاتورة من السجل.");
    question.confirmText = QStringLiteral("إلغاء الفاتورة");
    question.cancelText = QStringLiteral("رجوع");
    question.destructive = true;
    // Confirmation comes first, and self is checked after it because the dialog can outlive the
    // tab.
    const bool confirmed = co_await ConfirmDialog::ask(this, question);
    if (!self || !confirmed)
        co_return;
    // The user id is read only after confirmation, at the moment the void is sent.
    const std::optional<QString> userId = rsUserId(m_context.providers);
    RsOperation voiding = [purchaseId, userId](RestaurantService& service) {
        return service.voidPurchase(purchaseId, userId);
    };
    auto voided = rsAttempt(m_context, std::move(voiding));
    // The attempt's result is not checked, since nothing follows it here.
    co_await std::move(voided);
}

} // namespace norvelle
