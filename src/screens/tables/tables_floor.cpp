/*
 * Builds the dining floor page: a header with an add button for managers, a colour legend, and a
 * stack that shows either the grid of table cards or an empty-floor page, all inside a StateView
 * that also covers loading and errors. refresh() is the one path from data to screen. It reads the
 * watched tables list, sorts it by number and hands the ids to the grid, and it runs at
 * construction, on every list change and when the current user changes. Card presses start
 * coroutines: openTable finds the table's open session and routes to the order screen, with
 * m_opening letting only one opening run at a time. toggleReservation and addTable go through the
 * table service and report through the snack bar.
 */
#include "screens/tables/tables_floor.h"

#include "models/app_permissions.h"
#include "models/table_number_order.h"
#include "models/table_order_args.h"
#include "providers/app_providers.h"
#include "screens/reports/watched_list.h"
#include "screens/tables/add_table_dialog.h"
#include "screens/tables/table_card.h"
#include "screens/tables/table_grid.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/escape_key.h"
#include "ui/icon_text_button.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/painted_icon.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Below this width the add button reads "إضافة" and the cells are narrower.
constexpr int narrowWidth = 700;
// Side in pixels of each legend dot; the pixmap is this square and the circle fills it.
constexpr int legendDotSide = 10;

// Paints a filled, antialiased circle in the colour onto a transparent square pixmap and returns
// it in a new label with no parent, which the caller's layout takes over when it adds it.
QLabel* legendDot(const QColor& colour)
{
    QPixmap dot(legendDotSide, legendDotSide);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(dot.rect());
    auto* label = new QLabel;
    label->setPixmap(dot);
    return label;
}

} // namespace

// The header, stack and grid are made here, so their accessors are valid at once; m_add and
// m_addFirst stay null unless mayManage() holds at construction.
TablesFloor::TablesFloor(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_header(new PageHeader(QStringLiteral("الطاولات"), IconGlyph::Back, QStringLiteral("العودة للرئيسية (ESC)"))),
      m_body(new QStackedWidget), m_grid(new TableGrid)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    // The manage permission is checked only once, here. A later change of user refreshes the
    // cards' buttons but never adds or removes this button or the empty page's one.
    if (mayManage()) {
        m_add = new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                                   QStringLiteral("إضافة طاولة"));
        top->addWidget(m_add);
        connect(m_add, &QPushButton::clicked, this, [this] { fireAndForget(addTable(), QStringLiteral("Add table error")); });
    }
    layout->addLayout(top);
    layout->addWidget(legend());

    // The empty floor: an icon, a line and, for managers, the first table's button.
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(paintedIcon(IconGlyph::Table, QColor::fromRgba(AppColors::mutedText)).pixmap(64, 64));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel(QStringLiteral("لا توجد طاولات مضافة بعد"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyIcon);
    emptyLayout->addWidget(emptyText);
    if (mayManage()) {
        m_addFirst = new QPushButton(QStringLiteral("إضافة أول طاولة"));
        emptyLayout->addWidget(m_addFirst, 0, Qt::AlignCenter);
        connect(m_addFirst, &QPushButton::clicked, this,
                [this] { fireAndForget(addTable(), QStringLiteral("Add table error")); });
    }
    emptyLayout->addStretch(1);

    auto* gridPage = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid);
    gridLayout->addStretch(1);
    // The order matters: refresh() and isEmptyShown() take page 0 as the grid and page 1 as the
    // empty floor.
    m_body->addWidget(gridPage);
    m_body->addWidget(empty);
    // The StateView wraps the whole stack, so loading and errors cover both pages; content shows
    // only after refresh() has picked a page.
    m_state = new StateView(m_body);
    layout->addWidget(m_state, 1);

    // Below narrowWidth the add button takes the short text and cells are capped at 175 pixels,
    // otherwise at 200. For example, a width of 650 gives the short text and 175.
    watchWidth(frame, this, [this](int width) {
        m_header->setPageWidth(width);
        if (m_add)
            m_add->setText(width < narrowWidth ? QStringLiteral("إضافة") : QStringLiteral("إضافة طاولة"));
        m_grid->setMaxCellWidth(width < narrowWidth ? 175 : 200);
    });

    const auto home = [&context] { context.router.go(QStringLiteral("/home")); };
    connect(m_header, &PageHeader::backClicked, this, home);
    backOnEscape(this, m_header->backButton());

    ProviderGraph& providers = context.providers;
    // Every change to the tables list redraws through refresh().
    watchList(this, providers.scope, providers.tables, [this] { refresh(); });
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this, &providers](const CellBase* cell) {
        // Another user may manage more or less: the cards' buttons follow.
        if (cell == &providers.currentUser)
            QTimer::singleShot(0, this, [this] { refresh(); });
    });
    // An initial refresh, so the page shows the list's present state without waiting for a change.
    refresh();
}

bool TablesFloor::mayManage() const
{
    // The current user is read on each call, so the answer follows a change of user; refresh()
    // passes it to every card.
    return hasPermission(m_context.providers.currentUser.read(), QStringLiteral("pos.table.manage"));
}

bool TablesFloor::isEmptyShown() const
{
    // True only while content is shown and the stack rests on the empty page. During loading or an
    // error it is false, even if page 1 is current underneath.
    return m_state->state() == StateView::State::Content && m_body->currentIndex() == 1;
}

std::vector<TableCard*> TablesFloor::cards() const
{
    std::vector<TableCard*> cards;
    // Each grid widget is cast back to TableCard, which holds because refresh() builds only
    // TableCards for the grid.
    for (QWidget* card : m_grid->cards())
        cards.push_back(static_cast<TableCard*>(card));
    return cards;
}

QWidget* TablesFloor::legend()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // One dot and one badge text per status, in this fixed order, taking colour and badge from
    // tableStatusLook.
    for (const char* status : {"available", "reserved", "occupied"}) {
        const TableStatusLook look = tableStatusLook(QString::fromLatin1(status));
        layout->addWidget(legendDot(look.colour));
        auto* label = new QLabel(look.badge);
        label->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
        layout->addWidget(label);
        layout->addSpacing(12);
    }
    layout->addStretch(1);
    return row;
}

void TablesFloor::refresh()
{
    const ListSnapshot<LocalTable> tables = snapshotOf(m_context.providers.tables.read());
    switch (tables.state) {
    // Loading and error return early and leave the cards and page from the last ready pass in
    // place under the state view.
    case ListSnapshot<LocalTable>::State::Loading:
        m_state->showLoading();
        return;
    case ListSnapshot<LocalTable>::State::Error:
        m_state->showError(tables.error);
        return;
    case ListSnapshot<LocalTable>::State::Ready:
        break;
    }
    // Read once per pass, so every card built or updated here gets the same manage flag.
    const bool manage = mayManage();
    // The rows are copied and then sorted. The card lambdas capture them by reference and index
    // into them, so they must run within showCards, before rows goes out of scope.
    std::vector<LocalTable> rows = tables.rows;
    sortTablesByNumber(rows);
    // A table's card stays while the table does, showing its changes: a
    // reader on it (or on its reservation button) stays on it while other
    // tables open, close and are reserved.
    QStringList ids;
    for (const LocalTable& table : rows)
        ids.append(table.id);
    m_grid->showCards(
        ids,
        [this, &rows, manage](int index) {
            auto* card = new TableCard(rows[size_t(index)], manage);
            // A press acts on the table as the card shows it then.
            connect(card, &QAbstractButton::clicked, this,
                    [this, card] { fireAndForget(openTable(card->table()), QStringLiteral("Open table error")); });
            connect(card, &TableCard::reserveClicked, this, [this, card] {
                fireAndForget(toggleReservation(card->table().id), QStringLiteral("Table reservation error"));
            });
            return card;
        },
        [&rows, manage](QWidget* card, int index) { static_cast<TableCard*>(card)->setTable(rows[size_t(index)], manage); });
    // An empty list picks page 1, the empty floor; any table picks page 0, the grid.
    m_body->setCurrentIndex(rows.empty() ? 1 : 0);
    m_state->showContent();
}

QCoro::Task<void> TablesFloor::openTable(LocalTable table)
{
    // A second tap while an opening is under way is dropped.
    if (m_opening)
        co_return;
    ProviderGraph& providers = m_context.providers;
    // Without an open shift the user is told and nothing opens.
    if (!providers.currentShift.read()->state()) {
        m_context.snackBar.showMessage(QStringLiteral("الرجاء فتح وردية أولاً قبل فتح طاولة"), SnackBarHost::Kind::Error);
        co_return;
    }
    // Without a signed-in user it returns quietly.
    if (!providers.currentUser.read())
        co_return;

    // The page may be deleted during any co_await. self then turns null, and the context is held
    // as a reference of its own, so later steps need no member of the floor.
    QPointer<TablesFloor> self(this);
    AppContext& context = m_context;
    m_opening = true;
    // Every way out, a failure included, lets the next tap through.
    struct Release {
        QPointer<TablesFloor> floor;
        ~Release()
        {
            if (floor)
                floor->m_opening = false;
        }
    } release{self};

    // A client first brings its copy of the main cashier's tables up to date,
    // so that a visit opened on another device is found and joined.
    if (const std::shared_ptr<LanLinkClient> link = providers.lanLinkClient.read()) {
        co_await link->requestSnapshot();
        if (!self)
            co_return;
    }
    const std::shared_ptr<TableService> tables = context.providers.tableService.read();
    // The session found decides the arguments: a busy table passes its session id, and a free one
    // passes none, so the order screen opens a session only on its first save.
    const std::optional<LocalTableSession> session = co_await tables->getOpenSessionForTable(table.id);
    if (!self)
        co_return;
    const TableOrderArgs args{table.id, session ? std::optional(session->id) : std::nullopt};
    // m_opening stays set until the push completes, so taps made during the navigation are
    // ignored.
    co_await context.router.push(QStringLiteral("/tables/orders"), args);
}

QCoro::Task<void> TablesFloor::toggleReservation(QString tableId)
{
    QPointer<TablesFloor> self(this);
    AppContext& context = m_context;
    const std::shared_ptr<TableService> tables = context.providers.tableService.read();
    // A false result means the service left the status unchanged; the user is then told that an
    // occupied table's status can't be changed.
    const bool changed = co_await tables->toggleReservation(tableId);
    if (!changed && self)
        context.snackBar.showMessage(QStringLiteral("لا يمكن تغيير حالة طاولة مشغولة حالياً"), SnackBarHost::Kind::Error);
}

QCoro::Task<void> TablesFloor::addTable()
{
    QPointer<TablesFloor> self(this);
    AppContext& context = m_context;
    const std::optional<QString> number = co_await askTableNumber(this);
    // A cancelled dialog gives no number, and nothing is added.
    if (!number || !self)
        co_return;
    const std::shared_ptr<TableService> tables = context.providers.tableService.read();
    // The call's outcome is not checked: the success message follows whenever it returns, and the
    // new card arrives through the watched list.
    co_await tables->addTable(*number);
    if (self)
        context.snackBar.showMessage(QStringLiteral("تم إضافة الطاولة بنجاح"), SnackBarHost::Kind::Success);
}

} // namespace norvelle
