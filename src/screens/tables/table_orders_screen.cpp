/*
 * Shows one table's order: the saved lines of the table's open session and the unsaved drafts,
 * beside a product grid for picking dishes. refresh() rebuilds the whole view from the provider
 * lists, the session's live item query and the drafts, and it runs after almost every change. Each
 * coroutine holds a QPointer to the screen and checks it after every co_await, because the screen
 * may be gone by then. m_sessionId stays empty until the first save opens a visit. m_busy keeps a
 * save from overlapping another save or a change of visit.
 */
#include "screens/tables/table_orders_screen.h"

#include "models/app_permissions.h"
#include "providers/app_providers.h"
#include "screens/reports/watched_list.h"
#include "screens/sale/filter_bar.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/tables/close_table_dialog.h"
#include "screens/tables/order_panel.h"
#include "screens/tables/table_texts.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/confirm_dialog.h"
#include "ui/live_announcement.h"
#include "ui/page_entry.h"
#include "ui/page_frame.h"
#include "ui/painted_icon.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"
#include "documents/table_ticket_document.h"
#include "widgets/cart_announcements.h"
#include "widgets/product_card.h"
#include "widgets/split_panes.h"
#include "widgets/status_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace norvelle {

namespace {

const QString tablesRoute = QStringLiteral("/tables");

} // namespace

std::optional<QString> TableOrdersScreen::receiptPrinter(const PreferencesStore& preferences)
{
    try {
        // Any std::exception from the store gives nullopt, so a failed read never stops a print.
        return preferences.getString(QStringLiteral("customer_receipt_printer"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TableOrdersScreen::TableOrdersScreen(AppContext& context, TableOrderArgs args, QWidget* parent)
    : QWidget(parent), m_context(context), m_args(std::move(args)), m_sessionId(m_args.sessionId),
      m_frame(new PageFrame), m_panel(new OrderPanel), m_area(new ProductArea)
{
    // The status bar's check hands back draftsMayGo's task, with wording for signing out.
    auto* bar = new StatusBar(context);
    // The bar's way back leads to the floor as the screen's own does, asking
    // first while drafts would be lost.
    bar->setWayBack([this] { leave(); });
    bar->setLeaveCheck([this] {
        return draftsMayGo(QStringLiteral("وتضيع عند تسجيل الخروج. هل تخرج دون حفظها؟"),
                           QStringLiteral("الخروج دون حفظ"));
    });
    m_frame->setTopBar(bar);

    // The order panel is the first pane and the products are the second, which is why orderToggle
    // and productsToggle map to firstToggle and secondToggle.
    m_split = new SplitPanes(m_panel, {IconGlyph::Table, QStringLiteral("الطلب")}, m_area,
                             {IconGlyph::Grid, QStringLiteral("الأصناف")});
    // StateView shows loading, error, empty or the split panes; refresh shows its empty text when
    // the table is not among the listed tables.
    m_state = new StateView(m_split, QStringLiteral("الطاولة غير موجودة"));
    m_frame->setContent(m_state, PageFrame::Scrolling::None);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_announcement = new LiveAnnouncement(this);

    // The products side, as the counter has it, without currencies or favourites.
    m_area->currencyBox()->hide();
    m_area->filterBar()->favoritesChip()->hide();
    m_area->backButton()->setToolTip(QStringLiteral("العودة للطاولات"));
    m_area->backButton()->setAccessibleName(QStringLiteral("العودة للطاولات"));
    m_area->searchField()->setPlaceholderText(QStringLiteral("البحث باسم المنتج"));
    m_area->searchField()->setAccessibleName(QStringLiteral("البحث باسم المنتج"));
    // The keys start on the search: a stray Space there neither adds a dish
    // nor cancels a line sent to the kitchen.
    setPageStart(this, m_area->searchField());

    connect(m_area, &ProductArea::backRequested, this, &TableOrdersScreen::leave);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape fires only while focus is inside this screen.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TableOrdersScreen::leave);
    connect(m_area->searchField(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text.trimmed();
        refilter();
    });
    connect(m_area->filterBar(), &FilterBar::allTapped, this, [this] {
        m_filter.categoryId.reset();
        refilter();
    });
    connect(m_area->filterBar(), &FilterBar::categoryTapped, this, [this](const QString& id, bool selected) {
        // A category that is tapped off clears the filter, just like the all chip.
        m_filter.categoryId = selected ? std::optional<QString>(id) : std::nullopt;
        refilter();
    });
    // A product tile tap and the panel's plus both add one unit of the product as a draft.
    const auto addDraft = [this](const QString& id) {
        m_drafts.add(id);
        refresh();
        announceDraft(id);
    };
    connect(m_area->grid()->card(), &ProductCard::tapped, this, addDraft);
    connect(m_panel, &OrderPanel::draftPlus, this, addDraft);
    connect(m_panel, &OrderPanel::draftMinus, this, [this](const QString& id) {
        m_drafts.takeOne(id);
        refresh();
        announceDraft(id);
    });
    connect(m_panel, &OrderPanel::draftRemove, this, [this](const QString& id) {
        m_drafts.remove(id);
        refresh();
        announceDraft(id);
    });
    // The change a press asks of a saved line, to be told once it shows.
    const auto awaitLine = [this](const QString& lineId, double step) {
        for (const LocalTableOrderItem& line : m_saved)
            if (line.id == lineId) {
                // Step 0 means cancelling, so 0 is awaited. Otherwise the new absolute quantity is
                // awaited and returned for changeLine; for example, a line of 2 with step -1 gives
                // 1.
                const double quantity = step == 0 ? 0.0 : line.quantity + step;
                m_awaitedLine = AwaitedLine{lineId, productNameIn(productsById(), line.productId), quantity};
                return quantity;
            }
        // A line that is not among the saved ones leaves nothing awaited.
        m_awaitedLine.reset();
        return step;
    };
    connect(m_panel, &OrderPanel::savedPlus, this, [this, awaitLine](const QString& id) {
        fireAndForget(changeLine(id, awaitLine(id, 1)), QStringLiteral("Order line change error"));
    });
    connect(m_panel, &OrderPanel::savedMinus, this, [this, awaitLine](const QString& id) {
        fireAndForget(changeLine(id, awaitLine(id, -1)), QStringLiteral("Order line change error"));
    });
    connect(m_panel, &OrderPanel::savedCancel, this, [this, awaitLine](const QString& id) {
        // Only the awaited value matters here: at quantity 0, announceSavedLine tells of the
        // cancel once the line leaves the saved lines.
        awaitLine(id, 0);
        fireAndForget(cancelLine(id), QStringLiteral("Order line cancel error"));
    });
    connect(m_panel, &OrderPanel::printOnSaveChanged, this, [this](bool on) {
        m_printOnSave = on;
        refresh();
    });
    connect(m_panel, &OrderPanel::saveClicked, this,
            [this] { fireAndForget(saveDrafts(), QStringLiteral("Table order save error")); });
    connect(m_panel, &OrderPanel::interimClicked, this,
            [this] { fireAndForget(printInterim(), QStringLiteral("Table interim print error")); });
    connect(m_panel, &OrderPanel::closeClicked, this,
            [this] { fireAndForget(closeTable(), QStringLiteral("Table closing error")); });

    // Each change in the frame's width arranges the panes anew.
    watchWidth(m_frame, this, [this](int width) { arrange(width); });
    followLists();
    followSession();
    fireAndForget(load(), QStringLiteral("Table order load error"));
}

// --- Following the data ----------------------------------------------------

void TableOrdersScreen::followLists()
{
    ProviderGraph& providers = m_context.providers;
    // Any change to tables or products rebuilds the view.
    watchList(this, providers.scope, providers.tables, [this] { refresh(); });
    watchList(this, providers.scope, providers.products, [this] { refresh(); });
    watchList(this, providers.scope, providers.categories, [this] {
        const ListSnapshot<LocalCategory> categories = snapshotOf(m_context.providers.categories.read());
        m_area->filterBar()->setCategories(categories.rows);
        refilter();
    });
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this, &providers](const CellBase* cell) {
        // A rebuilt table service gives a new live list; another user other buttons.
        if (cell == &providers.tableSessionItems || cell == &providers.currentUser)
            m_follow.schedule();
    });
    // Fills the filter bar with the categories as they stand now rather than waiting for the first
    // change.
    m_area->filterBar()->setCategories(snapshotOf(providers.categories.read()).rows);
}

void TableOrdersScreen::followSession()
{
    // Cuts the previous live query loose so that its later updates no longer refresh this screen.
    if (m_items)
        disconnect(m_items.get(), nullptr, this, nullptr);
    // The provider's value is called with the session id to get that session's live item query.
    // Without a session there is no query, and refresh shows no saved lines.
    m_items = m_sessionId ? m_context.providers.tableSessionItems.read()(*m_sessionId) : nullptr;
    if (m_items) {
        connect(m_items.get(), &db::LiveQueryBase::updated, this, &TableOrdersScreen::refresh);
        connect(m_items.get(), &db::LiveQueryBase::failed, this, &TableOrdersScreen::refresh);
        // Lines that leave the session may have gone to another session of the table.
        connect(m_items.get(), &db::LiveQueryBase::updated, this, [this] { m_visitCheck.schedule(); });
    }
    refresh();
}

void TableOrdersScreen::checkTableVisit()
{
    fireAndForget(followTableVisit(), QStringLiteral("Table visit follow error"));
}

QCoro::Task<void> TableOrdersScreen::followTableVisit()
{
    // Nothing is followed before a visit exists, or while a save is running and may itself be
    // changing the visit.
    if (!m_sessionId || m_busy)
        co_return;
    QPointer<TableOrdersScreen> self(this);
    ProviderGraph& providers = m_context.providers;
    const QString shown = *m_sessionId;
    const std::shared_ptr<AppDatabase> database = providers.database.read();
    const std::shared_ptr<TableService> tables = providers.tableService.read();
    LocalTableSessionsTable& sessions = database->localTableSessions();
    const auto query = db::select(sessions).where(sessions.id.equals(shown));
    const std::optional<LocalTableSession> session = co_await database->getSingleOrNull(query);
    // It goes on only while the shown session still exists and is no longer open.
    if (!self || !session || session->status == u"open")
        co_return;
    std::optional<LocalTableSession> current = co_await tables->getOpenSessionForTable(m_args.tableId);
    // Every condition is checked again after the await: the screen must still exist, the table
    // must have another open session, and m_sessionId must not have changed nor a save begun in
    // the meantime.
    if (!self || !current || current->id == shown || m_sessionId != shown || m_busy)
        co_return;
    LocalEmployeesTable& staff = database->localEmployees();
    const auto waiterQuery = db::select(staff).where(staff.id.equals(current->waiterId));
    std::optional<LocalEmployee> waiter = co_await database->getSingleOrNull(waiterQuery);
    if (!self || m_sessionId != shown || m_busy)
        co_return;
    // The screen moves to the table's current visit, with its waiter, and watches that visit's
    // lines.
    m_sessionId = current->id;
    m_session = std::move(current);
    m_waiter = std::move(waiter);
    followSession();
}

QCoro::Task<void> TableOrdersScreen::load()
{
    QPointer<TableOrdersScreen> self(this);
    ProviderGraph& providers = m_context.providers;
    // A screen opened without a session has no visit to read until the first save.
    if (m_sessionId) {
        const std::shared_ptr<AppDatabase> database = providers.database.read();
        // Queries are bound before they are awaited: g++ 12 may destroy a
        // temporary inside a co_await expression twice.
        LocalTableSessionsTable& sessions = database->localTableSessions();
        const auto sessionQuery = db::select(sessions).where(sessions.id.equals(*m_sessionId));
        std::optional<LocalTableSession> session = co_await database->getSingleOrNull(sessionQuery);
        std::optional<LocalEmployee> waiter;
        if (session) {
            LocalEmployeesTable& staff = database->localEmployees();
            const auto waiterQuery = db::select(staff).where(staff.id.equals(session->waiterId));
            waiter = co_await database->getSingleOrNull(waiterQuery);
        }
        // m_session and m_waiter are set only if the screen survived both queries.
        if (!self)
            co_return;
        m_session = std::move(session);
        m_waiter = std::move(waiter);
    }
    // Until this point refresh shows only the loading state.
    m_loading = false;
    refresh();
}

// --- What the screen shows -------------------------------------------------

const LocalProduct* TableOrdersScreen::listedProduct(const QString& productId) const
{
    // The pointer stays valid only until refresh replaces m_products.
    for (const LocalProduct& product : m_products)
        if (product.id == productId)
            return &product;
    return nullptr;
}

ProductsById TableOrdersScreen::productsById() const
{
    ProductsById products;
    for (const LocalProduct& product : m_products)
        products.insert(product.id, product);
    return products;
}

double TableOrdersScreen::total() const
{
    // Saved lines count at their own unit price, drafts at the product's listed price, and a draft
    // for an unlisted product counts 0. For example, a saved line of 2 × 3.5 plus a draft of 1 × 4
    // gives 11.
    double sum = 0;
    for (const LocalTableOrderItem& line : m_saved)
        sum += line.quantity * line.unitPrice;
    for (const auto& [productId, quantity] : m_drafts.items()) {
        const LocalProduct* product = listedProduct(productId);
        sum += quantity * (product ? product->price : 0.0);
    }
    return sum;
}

void TableOrdersScreen::refresh()
{
    ProviderGraph& providers = m_context.providers;
    const ListSnapshot<LocalTable> tables = snapshotOf(providers.tables.read());
    const ListSnapshot<LocalProduct> products = snapshotOf(providers.products.read());
    // The live query counts as loading while it has neither a value nor an error.
    const bool itemsLoading = m_items && !m_items->value() && m_items->lastError().isEmpty();
    // Loading comes before errors, and errors come before a missing table.
    if (m_loading || tables.state == ListSnapshot<LocalTable>::State::Loading
        || products.state == ListSnapshot<LocalProduct>::State::Loading || itemsLoading) {
        m_state->showLoading();
        return;
    }
    // The first non-empty error among tables, products and items is shown.
    for (const QString& error : {tables.error, products.error, m_items ? m_items->lastError() : QString()}) {
        if (!error.isEmpty()) {
            m_state->showError(error);
            return;
        }
    }
    const LocalTable* table = nullptr;
    for (const LocalTable& row : tables.rows)
        if (row.id == m_args.tableId)
            table = &row;
    if (!table) {
        m_state->showEmpty();
        return;
    }

    // The products' tiles are made anew only when the products change: a
    // reader on the tile just pressed stays on it while the order changes.
    const bool productsChanged = !m_productsShown || products.rows != m_products;
    if (productsChanged)
        m_products = products.rows;
    // By this point the items query, if any, has a value, because the loading and error cases have
    // already returned.
    m_saved = m_items ? *m_items->value() : std::vector<LocalTableOrderItem>{};
    const ProductsById byId = productsById();
    const std::optional<LocalEmployee> user = providers.currentUser.read();

    OrderPanelView view;
    view.tableNumber = table->number;
    if (m_waiter)
        view.waiterName = m_waiter->fullName;
    if (m_session)
        view.openedAt = m_session->openedAt;
    for (const auto& [productId, quantity] : m_drafts.items()) {
        const LocalProduct* product = listedProduct(productId);
        view.drafts.push_back({productId, {productNameIn(byId, productId), quantity, product ? product->price : 0.0}});
    }
    for (const LocalTableOrderItem& line : m_saved)
        view.saved.push_back({line.id, {productNameIn(byId, line.productId), line.quantity, line.unitPrice}});
    view.total = total();
    view.busy = m_busy;
    view.printOnSave = m_printOnSave;
    // Both permissions are read from the current user on every refresh, so a change of user
    // changes the buttons.
    view.mayCancel = hasPermission(user, QStringLiteral("pos.table.order.cancel"));
    view.mayClose = hasPermission(user, QStringLiteral("pos.table.session.close"));
    m_panel->setView(std::move(view));

    const int count = m_drafts.size() + int(m_saved.size());
    // The count adds the draft entries to the saved lines; it does not add up quantities.
    orderToggle()->setText(count == 0 ? QStringLiteral("الطلب") : QStringLiteral("الطلب (%1)").arg(count));
    // refilter hands the grid a pointer into m_products, so it has to run after m_products is
    // replaced.
    if (productsChanged)
        refilter();
    m_state->showContent();
    announceContents();
    announceSavedLine();
}

void TableOrdersScreen::announceContents()
{
    // Once per opening, as the table first shows: a save or a refresh later
    // tells its own change. A reader comes to the search; the saved lines
    // and the total stand in the order beside it, unheard.
    if (m_contentsTold)
        return;
    m_contentsTold = true;
    // An empty table announces nothing, but it still counts as told.
    if (!m_saved.empty())
        m_announcement->announceOnceCaughtUp(tableContentsText(int(m_saved.size()), total()));
}

void TableOrdersScreen::announceDraft(const QString& productId)
{
    const QString name = productNameIn(productsById(), productId);
    const QString due = tableAmountText(total());
    const double quantity = m_drafts.quantityOf(productId);
    // A draft with quantity 0 or less is no longer in the order, so its removal is told instead.
    m_announcement->announce(quantity > 0 ? CartAnnouncements::line(name, quantity, due)
                                          : CartAnnouncements::removed(name, due));
}

void TableOrdersScreen::announceSavedLine()
{
    if (!m_awaitedLine)
        return;
    // The awaited line is looked up among the saved lines as the last refresh left them.
    const auto shown = std::find_if(m_saved.begin(), m_saved.end(),
                                    [&](const LocalTableOrderItem& line) { return line.id == m_awaitedLine->lineId; });
    const QString due = tableAmountText(total());
    // A quantity lowered to nothing cancels the line.
    if (m_awaitedLine->quantity <= 0 && shown == m_saved.end())
        m_announcement->announce(CartAnnouncements::cancelled(m_awaitedLine->name, due));
    else if (shown != m_saved.end() && shown->quantity == m_awaitedLine->quantity)
        m_announcement->announce(CartAnnouncements::line(m_awaitedLine->name, shown->quantity, due));
    else
        return; // not shown yet
    // The awaited change is cleared only once it has been told.
    m_awaitedLine.reset();
}

void TableOrdersScreen::refilter()
{
    static const QSet<QString> noFavorites; // the filter's; the tiles carry no star
    m_area->filterBar()->setSelection(false, m_filter.categoryId);
    std::vector<int> shown = shownProducts(m_products, m_filter, noFavorites);
    const bool empty = shown.empty();
    // The grid keeps the pointer to m_products along with the indices that pass the filter.
    m_area->grid()->gridModel()->setShown(&m_products, std::move(shown), nullptr);
    // Until this first runs, refresh treats the products as changed.
    m_productsShown = true;
    if (empty)
        m_area->showEmpty(false);
    else
        m_area->showGrid();
}

void TableOrdersScreen::arrange(int width)
{
    m_split->arrange(width);
    // The filter bar narrows whenever the split panes fall into their narrow band.
    m_area->filterBar()->setNarrow(isNarrow());
}

bool TableOrdersScreen::isNarrow() const
{
    return m_split->band() == SplitPanes::Band::Narrow;
}

bool TableOrdersScreen::isOrderShown() const
{
    // This asks whether the panel is visible within this screen, whatever the window's own
    // visibility.
    return m_panel->isVisibleTo(this);
}

QPushButton* TableOrdersScreen::productsToggle() const
{
    return m_split->secondToggle();
}

QPushButton* TableOrdersScreen::orderToggle() const
{
    return m_split->firstToggle();
}

void TableOrdersScreen::setBusy(bool busy)
{
    m_busy = busy;
    // The panel shows the busy state through the view that refresh builds.
    refresh();
}

void TableOrdersScreen::leave()
{
    fireAndForget(leaveAsked(), QStringLiteral("Table leave error"));
}

QCoro::Task<void> TableOrdersScreen::leaveAsked()
{
    QPointer<TableOrdersScreen> self(this);
    const bool leaving = co_await draftsMayGo(QStringLiteral("وتضيع عند المغادرة. هل تغادر الطاولة دون حفظها؟"),
                                              QStringLiteral("المغادرة دون حفظ"));
    // The router moves only if the screen still exists and the user agreed, or there were no
    // drafts.
    if (self && leaving)
        m_context.router.go(tablesRoute);
}

QCoro::Task<bool> TableOrdersScreen::draftsMayGo(QString whatBecomesOfThem, QString goAnyway)
{
    // With no drafts there is nothing to lose, so no question is asked.
    if (m_drafts.isEmpty())
        co_return true;
    // While a question is already open, a second leave request is refused and does not open
    // another dialog.
    if (m_askingAboutDrafts)
        co_return false;
    QPointer<TableOrdersScreen> self(this);
    m_askingAboutDrafts = true;
    ConfirmOptions options;
    options.title = QStringLiteral("أصناف غير محفوظة");
    options.text = QStringLiteral("في سلة الطلب أصناف لم تُحفظ بعد، ") + whatBecomesOfThem;
    options.confirmText = goAnyway;
    options.cancelText = QStringLiteral("البقاء");
    options.destructive = true;
    const bool going = co_await ConfirmDialog::ask(this, options);
    // A screen destroyed during the dialog answers false, so nothing that depends on it goes on.
    if (!self)
        co_return false;
    m_askingAboutDrafts = false;
    co_return going;
}

// --- Saved lines -----------------------------------------------------------

QCoro::Task<void> TableOrdersScreen::changeLine(QString lineId, double quantity)
{
    const std::shared_ptr<TableService> tables = m_context.providers.tableService.read();
    // Bound before awaited: g++ 12 destroys a temporary of a co_await expression twice.
    QCoro::Task<void> write = tables->updateOrderItemQuantity(lineId, quantity);
    // The written change is announced or cleared before any failure goes on to fireAndForget.
    QCoro::Task<void> told = tellLineWritten(lineId, std::move(write));
    co_await std::move(told);
}

QCoro::Task<void> TableOrdersScreen::cancelLine(QString lineId)
{
    const std::optional<LocalEmployee> user = m_context.providers.currentUser.read();
    const std::shared_ptr<TableService> tables = m_context.providers.tableService.read();
    // Bound before awaited: g++ 12 destroys a temporary of a co_await expression twice.
    std::optional<QString> employeeId;
    // Without a current user the cancel is written without an employee id.
    if (user)
        employeeId = user->id;
    QCoro::Task<void> write = tables->cancelOrderItem(lineId, employeeId);
    QCoro::Task<void> told = tellLineWritten(lineId, std::move(write));
    co_await std::move(told);
}

QCoro::Task<void> TableOrdersScreen::tellLineWritten(QString lineId, QCoro::Task<void> write)
{
    QPointer<TableOrdersScreen> self(this);
    // The failure is held back so that the awaited line is dealt with first; it is then rethrown
    // for the caller to log.
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a press still awaited for this line is settled, since a later press may have replaced
    // it.
    if (self && m_awaitedLine && m_awaitedLine->lineId == lineId) {
        // A failed write changes nothing to tell (the failure is logged);
        // the watched lines may have come back before the write's end.
        if (failure)
            m_awaitedLine.reset();
        else
            announceSavedLine();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// --- Saving the drafts -----------------------------------------------------

QCoro::Task<void> TableOrdersScreen::saveDrafts()
{
    // Nothing is saved without drafts or a signed-in user. While busy, a second save does not
    // start.
    if (m_drafts.isEmpty() || !m_context.providers.currentUser.read() || m_busy)
        co_return;
    QPointer<TableOrdersScreen> self(this);
    // The context reference stays usable after the await, when the screen itself may be gone.
    AppContext& context = m_context;
    setBusy(true);
    // The writing runs apart, so that any failure of it is told here, once.
    std::optional<QString> failure;
    try {
        co_await writeDrafts();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    // Busy ends here on every path that returns, including failures and a missing shift.
    setBusy(false);
    // The lines added before a failure stay saved; the drafts left are the ones not saved.
    if (failure)
        context.snackBar.showMessage(QStringLiteral("تعذّر حفظ الطلب: ") + *failure, SnackBarHost::Kind::Error);
}

QCoro::Task<void> TableOrdersScreen::writeDrafts()
{
    ProviderGraph& providers = m_context.providers;
    QPointer<TableOrdersScreen> self(this);
    AppContext& context = m_context;
    // saveDrafts has already checked that a user is signed in.
    const QString userId = providers.currentUser.read()->id;
    const std::shared_ptr<TableService> tables = providers.tableService.read();
    const std::shared_ptr<AppDatabase> database = providers.database.read();

    if (m_sessionId) {
        LocalTableSessionsTable& sessions = database->localTableSessions();
        const auto query = db::select(sessions).where(sessions.id.equals(*m_sessionId));
        const std::optional<LocalTableSession> session = co_await database->getSingleOrNull(query);
        if (!self)
            co_return;
        if (!session || session->status != u"open") {
            // Closed meanwhile (on another device, say): the next lines start a new visit.
            m_sessionId.reset();
            m_session.reset();
            followSession();
        }
    }
    if (!m_sessionId) {
        const std::optional<LocalShift> shift = providers.currentShift.read()->state();
        if (!shift) {
            // With no open shift, the drafts stay and no exception is raised, so only this message
            // is shown.
            context.snackBar.showMessage(QStringLiteral("الرجاء فتح وردية أولاً"), SnackBarHost::Kind::Error);
            co_return;
        }
        const QString shiftId = shift->id;
        // A client first learns of a visit another device opened meanwhile,
        // so that its lines join that visit rather than start a second one.
        if (const std::shared_ptr<LanLinkClient> link = providers.lanLinkClient.read()) {
            co_await link->requestSnapshot();
            if (!self)
                co_return;
        }
        // The new session becomes the shown one, with the current user as its waiter, and its
        // lines are watched.
        const LocalTableSession session = co_await tables->openSession(m_args.tableId, userId, shiftId);
        if (!self)
            co_return;
        m_sessionId = session.id;
        m_session = session;
        m_waiter = providers.currentUser.read();
        followSession();
    }
    const QString sessionId = *m_sessionId;
    // The ids already in the session are recorded so that the lines written by this save can be
    // picked out later.
    const std::vector<LocalTableOrderItem> earlier = co_await tables->getAllSessionItems(sessionId);
    QSet<QString> before;
    for (const LocalTableOrderItem& line : earlier)
        before.insert(line.id);
    if (!self)
        co_return;

    // The drafts as they stand now; picks made while the save runs stay drafts.
    const std::vector<OrderDrafts::Draft> saving = m_drafts.items();
    for (const OrderDrafts::Draft& draft : saving) {
        // A draft whose product is no longer listed writes no line, yet it is still subtracted
        // below.
        if (const LocalProduct* listed = listedProduct(draft.first)) {
            // The product is copied before the await, because a refresh during the await may
            // replace m_products and leave the pointer dangling.
            const LocalProduct product = *listed;
            co_await tables->addOrderItem(sessionId, product, draft.second, userId);
        }
        if (!self)
            co_return;
        // Only the quantity that was saved is subtracted. For example, a draft of 2 that grows to
        // 3 during the save leaves 1. A failure partway through leaves the drafts not yet written.
        m_drafts.subtract(draft.first, draft.second);
    }

    std::vector<LocalTableOrderItem> added = co_await tables->getAllSessionItems(sessionId);
    // Left are the session's lines that were not there before this save.
    std::erase_if(added, [&before](const LocalTableOrderItem& line) { return before.contains(line.id); });
    if (!self)
        co_return;
    // Busy ends before printing, so the panel is usable while the ticket goes out.
    setBusy(false);

    // A ticket is printed only when printing on save is on and the save added lines.
    if (m_printOnSave && !added.empty()) {
        const bool printed = co_await printTicket(std::move(added));
        if (!self)
            co_return;
        if (printed)
            context.snackBar.showMessage(QStringLiteral("تم حفظ الطلب وطباعته"), SnackBarHost::Kind::Success);
        else
            context.snackBar.showMessage(QStringLiteral("تم حفظ الطلب وتعذرت الطباعة"), SnackBarHost::Kind::Warning);
    } else {
        context.snackBar.showMessage(QStringLiteral("تم حفظ الطلب"), SnackBarHost::Kind::Success);
    }
}

// --- Printing --------------------------------------------------------------

QCoro::Task<bool> TableOrdersScreen::printTicket(std::vector<LocalTableOrderItem> lines)
{
    ProviderGraph& providers = m_context.providers;
    // A client's tickets come out of the main cashier's printer, which knows
    // the table, the visit and the waiter by the lines' ids.
    if (const std::shared_ptr<LanLinkClient> link = providers.lanLinkClient.read()) {
        // Without a session there is no visit for the host to print.
        if (!m_sessionId)
            co_return false;
        QStringList itemIds;
        for (const LocalTableOrderItem& line : lines)
            itemIds << line.id;
        try {
            co_return co_await link->printTableOrderOnHost(std::move(itemIds), *m_sessionId);
        } catch (const std::exception&) {
            co_return false; // the request could not be sent: the ticket did not go out
        }
    }
    const LocalTable* table = nullptr;
    // The table is looked up in the provider's current list.
    const std::vector<LocalTable> tables = rowsOf(providers.tables.read());
    for (const LocalTable& row : tables)
        if (row.id == m_args.tableId)
            table = &row;
    // A ticket names its table, session and waiter.
    if (!table || !m_session || !m_waiter)
        co_return false;
    TableTicketPrintout ticket{*table, *m_session, std::move(lines), productsById(), *m_waiter, providers.companyName.read()};
    // The customer receipt printer from the preferences is passed along, or nullopt when it cannot
    // be read.
    const std::optional<QString> printer = receiptPrinter(*providers.platform().preferences);
    const std::shared_ptr<PrinterService> printing = providers.printerService.read();
    try {
        co_return co_await printing->printTableOrderTicket(std::move(ticket), printer);
    } catch (const std::exception&) {
        co_return false; // a font that would not load: the ticket did not go out
    }
}

QCoro::Task<void> TableOrdersScreen::printInterim()
{
    // Without a session and its waiter there is nothing to print, and nothing is shown.
    if (!m_session || !m_waiter)
        co_return;
    QPointer<TableOrdersScreen> self(this);
    AppContext& context = m_context;
    if (m_saved.empty()) {
        context.snackBar.showMessage(QStringLiteral("لا توجد أصناف في الطلب الحالي"), SnackBarHost::Kind::Error);
        co_return;
    }
    // The interim ticket covers every saved line; drafts are left out.
    const bool printed = co_await printTicket(m_saved);
    if (!self)
        co_return;
    if (printed)
        context.snackBar.showMessage(QStringLiteral("تم إرسال الكشف المؤقت للطباعة"), SnackBarHost::Kind::Success);
    else
        context.snackBar.showMessage(QStringLiteral("تعذّرت الطباعة"), SnackBarHost::Kind::Error);
}

} // namespace norvelle
