/*
 * Shows the current stock and the movement ledger of the chosen warehouse, and runs the adjust and
 * transfer operations. Each reload takes a new ticket, puts both tables into loading and starts
 * two independent reads; a read that returns after a newer ticket was taken is dropped. The rows
 * of each read are kept, so the low-only chip and a new material list can redraw without reading
 * again. Both operation buttons share one RsOneAtATime; after a success the operation reloads and
 * shows a snack.
 */
#include "screens/restaurant/inventory/rs_inventory_tab.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_answer_table.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/inventory/rs_adjust_dialog.h"
#include "screens/restaurant/inventory/rs_ledger_rows.h"
#include "screens/restaurant/inventory/rs_stock_rows.h"
#include "screens/restaurant/inventory/rs_transfer_dialog.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/icon_text_button.h"
#include "ui/painted_icon.h"
#include "ui/panes.h"
#include "util/fire_and_forget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// From this width the ledger stands beside the stock: a window 600 tall
// then shows rows of both, and the stock's figures stay in view.
constexpr int kRsLedgerBesideFrom = 1100;

// Flat header actions with an icon painted in the primary colour.
IconTextButton* inventoryAction(IconGlyph glyph, const QString& text)
{
    auto* button = new IconTextButton(paintedIcon(glyph, QColor::fromRgba(AppColors::primary)), text);
    button->setFlat(true);
    return button;
}

} // namespace

RsInventoryTab::RsInventoryTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_warehouse(new RsWarehouseDropdown(context.providers, QStringLiteral("المخزن"), true)),
      m_lowOnly(new QPushButton(QStringLiteral("الناقص فقط"))),
      m_refresh(makeIconButton(IconGlyph::Refresh, QStringLiteral("تحديث"))),
      m_adjust(inventoryAction(IconGlyph::Edit, QStringLiteral("تعديل"))),
      m_transfer(inventoryAction(IconGlyph::Swap, QStringLiteral("تحويل"))),
      m_stock(new RsAnswerTable(rsStockHeaders(), QStringLiteral("تعذر تحميل المخزون"))),
      m_ledger(new RsAnswerTable(rsLedgerHeaders(), QStringLiteral("تعذر تحميل حركات المخزون"))),
      m_operations(new RsOneAtATime(this))
{
    // A checkable chip; its toggled signal refilters the stock rows already held, without a new
    // read.
    m_lowOnly->setCheckable(true);
    m_lowOnly->setProperty(ThemeProperty::role, ThemeRole::chip);

    auto* filters = new QWidget;
    auto* filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(ThemeSize::cardSpacing);
    filterRow->addWidget(m_warehouse, 1);
    filterRow->addWidget(m_lowOnly, 0, Qt::AlignBottom);

    auto* stockColumn = new QWidget;
    auto* stockLayout = new QVBoxLayout(stockColumn);
    stockLayout->setContentsMargins(0, 0, 0, 0);
    stockLayout->setSpacing(ThemeSize::cardSpacing);
    stockLayout->addWidget(filters);
    // Long names and notes give way before the figures leave the card.
    m_stock->setYieldingColumns({0});
    m_ledger->setYieldingColumns({1, 5});
    stockLayout->addWidget(m_stock);

    // The stock beside the ledger where both have room for their figures,
    // else over it, sharing the room: each table scrolls within itself.
    // Where the window is too short for the two, one shows at a time.
    auto* panes = new Panes(kRsLedgerBesideFrom, {QStringLiteral("المخزون الحالي"), QStringLiteral("دفتر الحركة")});
    panes->addPart(rsCard(QStringLiteral("المخزون الحالي (نظري - بعد خصم المبيعات)"), stockColumn,
                          {m_refresh, m_adjust, m_transfer}));
    panes->addPart(rsCard(QStringLiteral("دفتر حركة المخزون (آخر 100)"), m_ledger));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panes);

    // Both operation buttons are registered with the same RsOneAtATime, and their clicks start
    // through it.
    m_operations->addButton(m_adjust);
    m_operations->addButton(m_transfer);
    connect(m_adjust, &QPushButton::clicked, this, [this] { m_operations->start([this] { return adjust(); }); });
    connect(m_transfer, &QPushButton::clicked, this, [this] { m_operations->start([this] { return transfer(); }); });
    connect(m_refresh, &QToolButton::clicked, this, &RsInventoryTab::reload);
    connect(m_lowOnly, &QPushButton::toggled, this, &RsInventoryTab::showStock);
    connect(m_warehouse, &RsListDropdown::changed, this, [this](const std::optional<QString>& id) {
        // Choosing the same warehouse again does not reload. A different one, including none, is
        // stored first so that both reads use it.
        if (id == m_warehouseId)
            return;
        m_warehouseId = id;
        reload();
    });
    // Material names are kept by id for the ledger cells. A new material list redraws the held
    // movements only, since stock rows do not use it.
    rsFollowRows<LocalRsMaterial>(context.providers, context.providers.rsMaterials, this, [this](const auto& rows) {
        m_materials.clear();
        for (const LocalRsMaterial& material : rows)
            m_materials.insert(material.id, material);
        showLedger();
    });
    // Another tenant's service: its stock, not the last one's.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        if (cell == &m_context.providers.restaurantService)
            QTimer::singleShot(0, this, &RsInventoryTab::reload);
    });
    reload();
}

void RsInventoryTab::reload()
{
    // Both reads of one reload share this ticket and compare it against m_ticket when their answer
    // arrives.
    const int ticket = ++m_ticket;
    // The held rows are dropped, so a chip toggle or a material change during loading cannot
    // redraw old data.
    m_stockRows.reset();
    m_movements.reset();
    m_stock->showLoading();
    m_ledger->showLoading();
    fireAndForget(readStock(ticket), QStringLiteral("Inventory stock read"));
    fireAndForget(readLedger(ticket), QStringLiteral("Inventory ledger read"));
}

QCoro::Task<void> RsInventoryTab::readStock(int ticket)
{
    QPointer<RsInventoryTab> self(this);
    // The service is held for the whole read, even if the provider swaps it meanwhile.
    const std::shared_ptr<RestaurantService> service = m_context.providers.restaurantService.read();
    std::optional<std::vector<RsStockRow>> rows;
    // Only standard exceptions are caught. After one, rows stays empty and the failure text is
    // shown; other exceptions leave the coroutine.
    try {
        rows = co_await service->stockReport(m_warehouseId);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Inventory stock read failed:" << error.what();
    }
    // Only the answer of the latest reading is shown.
    if (!self || ticket != m_ticket)
        co_return;
    if (!rows) {
        m_stock->showFailure();
        co_return;
    }
    m_stockRows = std::move(rows);
    showStock();
}

QCoro::Task<void> RsInventoryTab::readLedger(int ticket)
{
    QPointer<RsInventoryTab> self(this);
    const std::shared_ptr<RestaurantService> service = m_context.providers.restaurantService.read();
    // Holds the movement rows and whether the service stopped at its cap.
    std::optional<RsCappedList<LocalRsMovement>> movements;
    try {
        RsMovementQuery query;
        query.warehouseId = m_warehouseId;
        movements = co_await service->movements(query);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Inventory ledger read failed:" << error.what();
    }
    if (!self || ticket != m_ticket)
        co_return;
    if (!movements) {
        m_ledger->showFailure();
        co_return;
    }
    m_movements = std::move(movements);
    showLedger();
}

void RsInventoryTab::showStock()
{
    if (!m_stockRows)
        return;
    // With the chip checked, only the rows rsStockRowsShown keeps are drawn. The value line is
    // built from those same shown rows under the service's costing method.
    const std::vector<RsStockRow> shown = rsStockRowsShown(*m_stockRows, m_lowOnly->isChecked());
    std::vector<std::vector<RsCell>> cells;
    cells.reserve(shown.size());
    for (const RsStockRow& row : shown)
        cells.push_back(rsStockCells(row));
    // The costing method is read from the current service each time the stock is drawn.
    const QString method = m_context.providers.restaurantService.read()->costingMethod();
    m_stock->showRows(cells, rsStockValueLine(shown, method), TextTone::Success);
}

void RsInventoryTab::showLedger()
{
    if (!m_movements)
        return;
    std::vector<std::vector<RsCell>> cells;
    cells.reserve(m_movements->rows.size());
    for (const LocalRsMovement& movement : m_movements->rows)
        cells.push_back(rsLedgerCells(movement, m_materials));
    std::optional<QString> footer;
    if (m_movements->capped)
        footer = QStringLiteral("تظهر أحدث %1 حركة فقط؛ الأقدم منها لا تظهر هنا.").arg(cells.size());
    m_ledger->showRows(cells, footer);
}

QCoro::Task<void> RsInventoryTab::transfer()
{
    QPointer<RsInventoryTab> self(this);
    auto asking = RsTransferDialog::ask(m_context.providers, this);
    const std::optional<RsTransferRequest> asked = co_await std::move(asking);
    // A cancel, a deleted tab, or a missing material or either missing warehouse ends here
    // silently. The quantity is passed on unchecked.
    if (!self || !asked || !asked->materialId || !asked->fromWarehouseId || !asked->toWarehouseId)
        co_return;
    const RsTransferRequest request = *asked;
    const std::optional<QString> userId = rsUserId(m_context.providers);
    // The operation captures copies of the request and the user id, so it needs nothing from the
    // tab when it runs.
    RsOperation move = [request, userId](RestaurantService& service) {
        return service.transfer(*request.fromWarehouseId, *request.materialId, *request.toWarehouseId, userId,
                                request.quantity);
    };
    // rsAttempt runs the operation against the service and yields whether it succeeded; only a
    // success reloads and confirms.
    auto moving = rsAttempt(m_context, std::move(move));
    const bool moved = co_await std::move(moving);
    if (!self || !moved)
        co_return;
    reload();
    rsSnack(m_context.snackBar, QStringLiteral("تم التحويل"));
}

QCoro::Task<void> RsInventoryTab::adjust()
{
    QPointer<RsInventoryTab> self(this);
    auto asking = RsAdjustDialog::ask(m_context.providers, m_warehouseId, this);
    const std::optional<RsAdjustRequest> asked = co_await std::move(asking);
    // Only the material is required here; a missing warehouse is resolved inside the operation.
    if (!self || !asked || !asked->materialId)
        co_return;
    const RsAdjustRequest request = *asked;
    const std::optional<QString> userId = rsUserId(m_context.providers);
    RsOperation correct = [request, userId](RestaurantService& service) -> QCoro::Task<void> {
        QString warehouseId;
        // With no warehouse chosen, the adjustment goes to the service's default warehouse, asked
        // for when the operation runs.
        if (request.warehouseId)
            warehouseId = *request.warehouseId;
        else
            warehouseId = co_await service.defaultWarehouseId();
        co_await service.adjustStock(request.increase, *request.materialId, request.reason, userId, warehouseId,
                                     request.quantity);
    };
    auto correcting = rsAttempt(m_context, std::move(correct));
    const bool corrected = co_await std::move(correcting);
    if (!self || !corrected)
        co_return;
    // Reloads after a success so that both the stock and the ledger show the new movement.
    reload();
    rsSnack(m_context.snackBar, QStringLiteral("تم تسجيل التعديل"));
}

} // namespace norvelle
