#pragma once

#include "database/tables.h"
#include "documents/item_names.h"
#include "models/table_order_args.h"
#include "screens/sale/product_filter.h"
#include "screens/tables/order_drafts.h"
#include "services/tables/table_service.h"
#include "ui/next_turn_call.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QPushButton;

namespace norvelle {

struct AppContext;
class LiveAnnouncement;
class PreferencesStore;
class OrderPanel;
class PageFrame;
class ProductArea;
class SplitPanes;
class StateView;

// One dining table's order: products are picked into unsaved drafts, a save
// writes them as lines of the table's session (opening it on the first save)
// and prints the new lines as a ticket, saved lines are changed or
// cancelled, the whole order prints as an interim statement, and the
// account is closed into one sale. The order and the products stand side by
// side from 600 pixels wide, one at a time below that. The way back always
// leads to the floor, and asks first while unsaved drafts would be lost.
//
// A screen reader hears each change to the order once, as the sale screen's
// cart tells it: the line with its new quantity, or the line gone, and the
// running total; and, once as a busy table opens, how many lines it holds
// and the amount due.
class TableOrdersScreen : public QWidget {
    Q_OBJECT
public:
    TableOrdersScreen(AppContext& context, TableOrderArgs args, QWidget* parent = nullptr);

    // For tests and people: what the screen holds and shows.
    const OrderDrafts& drafts() const { return m_drafts; }
    const std::optional<QString>& sessionId() const { return m_sessionId; }
    bool isBusy() const { return m_busy; }
    bool isLoading() const { return m_loading; }
    bool isOrderShown() const;
    bool isNarrow() const;
    OrderPanel* orderPanel() const { return m_panel; }
    ProductArea* productArea() const { return m_area; }
    StateView* stateView() const { return m_state; }
    LiveAnnouncement* announcement() const { return m_announcement; }
    QPushButton* productsToggle() const;
    QPushButton* orderToggle() const;
    // The active saved lines as the screen shows them.
    const std::vector<LocalTableOrderItem>& savedLines() const { return m_saved; }
    // The running total: saved lines at their stored price, drafts at the
    // product's current price (0 for a product no longer listed).
    double total() const;

private:
    void followLists();
    void followSession();
    void refresh();
    void refilter();
    void arrange(int width);
    void setBusy(bool busy);
    ProductsById productsById() const;
    const LocalProduct* listedProduct(const QString& productId) const;

    QCoro::Task<void> load();
    // When the session shown was closed without this screen (a client
    // device's session that the main cashier joined to the table's other
    // session), the table's open session, if it has another, is shown instead.
    QCoro::Task<void> followTableVisit();
    void checkTableVisit();
    QCoro::Task<void> saveDrafts();
    QCoro::Task<void> writeDrafts();
    QCoro::Task<void> printInterim();
    QCoro::Task<void> closeTable();
    QCoro::Task<void> changeLine(QString lineId, double quantity);
    QCoro::Task<void> cancelLine(QString lineId);
    // Prints the lines as one provisional ticket; false when it did not go out.
    QCoro::Task<bool> printTicket(std::vector<LocalTableOrderItem> lines);
    // Back to the floor; with unsaved drafts only once the user agrees.
    void leave();
    QCoro::Task<void> leaveAsked();
    // Unsaved drafts would be lost: true once the user agrees, or when there
    // are none. The question says what becomes of them and how to go on.
    QCoro::Task<bool> draftsMayGo(QString whatBecomesOfThem, QString goAnyway);
    // Tells a reader, once the table first shows, how many saved lines it
    // holds and the amount due; nothing when it holds none.
    void announceContents();
    // Tells a reader what a change to the drafts did.
    void announceDraft(const QString& productId);
    // Tells a reader what a change to a saved line did once the screen
    // shows it: its write comes back through the watched lines.
    void announceSavedLine();
    // Awaits a saved line's write, then tells what it did once it shows.
    QCoro::Task<void> tellLineWritten(QString lineId, QCoro::Task<void> write);
    // The printer named for customer receipts; none (the system's choice)
    // when unset or not a text.
    static std::optional<QString> receiptPrinter(const PreferencesStore& preferences);

    AppContext& m_context;
    TableOrderArgs m_args;
    std::optional<QString> m_sessionId;
    std::optional<LocalTableSession> m_session;
    std::optional<LocalEmployee> m_waiter;
    OrderDrafts m_drafts;
    ProductFilter m_filter;
    bool m_printOnSave = true;
    bool m_busy = false;
    bool m_loading = true;
    bool m_askingAboutDrafts = false;
    bool m_contentsTold = false;
    // The saved line whose change waits to be told, and the quantity it is
    // to show (0: the line is cancelled).
    struct AwaitedLine {
        QString lineId;
        QString name;
        double quantity = 0;
    };
    std::optional<AwaitedLine> m_awaitedLine;

    std::vector<LocalProduct> m_products;
    bool m_productsShown = false; // the tiles show m_products
    std::vector<LocalTableOrderItem> m_saved;
    SessionItemsList m_items;
    NextTurnCall m_follow{this, [this] { followSession(); }};
    NextTurnCall m_visitCheck{this, [this] { checkTableVisit(); }};

    PageFrame* m_frame;
    StateView* m_state;
    OrderPanel* m_panel;
    ProductArea* m_area;
    SplitPanes* m_split;
    LiveAnnouncement* m_announcement;
};

} // namespace norvelle
