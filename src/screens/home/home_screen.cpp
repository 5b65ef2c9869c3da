/*
 * Builds the home page: a header with the title and the phone button above a grid of menu cards,
 * where the cards come from homeMenuEntries and are rebuilt whenever a watched provider cell or
 * the followed shift notifier changes, one turn later. A card press and a key from F1 to F6 both
 * end in open(), which pushes a route without waiting, or in an error snack that shows the
 * refusal. The constructor also starts the phone bridge session and subscribes to its events. Each
 * event that is not a connection event is first stored through the notification service, then
 * shown in an IncomingNotificationDialog. carryOut handles each answer from that dialog while its
 * buttons are locked.
 */
#include "screens/home/home_screen.h"

#include "providers/app_providers.h"
#include "screens/home/incoming_notification_dialog.h"
#include "screens/home/menu_card.h"
#include "screens/home/menu_grid_layout.h"
#include "screens/home/phone_connection_dialog.h"
#include "services/phone/socket_bridge_service.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/icon_button.h"
#include "ui/page_entry.h"
#include "ui/page_frame.h"
#include "ui/page_title.h"
#include "ui/responsive.h"
#include "ui/snack_bar_host.h"
#include "util/fire_and_forget.h"
#include "widgets/status_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace norvelle {

namespace {

// How long the two bridge snacks stay up, in milliseconds; the other messages here pass no
// duration.
constexpr int kBridgeSnackMs = 2000;

using Answer = IncomingNotificationDialog::Answer;

// Takes the route by value so that the coroutine frame owns its copy once open() has returned.
QCoro::Task<void> pushRoute(AppRouter& router, QString route)
{
    // What the area answers when it closes is of no interest here.
    co_await router.push(route);
}

// Carries out one answer to a stored phone event and closes the dialog when
// it is done, if the dialog is still there. A failure leaves the dialog open
// with its reason, ready to be answered again.
QCoro::Task<void> carryOut(QPointer<IncomingNotificationDialog> dialog, Answer answer,
                           std::shared_ptr<NotificationService> notifications, QString notificationId,
                           QString sessionId)
{
    // Locking the buttons keeps a second answer from starting while this one runs, and clearing
    // the error line gives a retry a blank start.
    dialog->setBusy(true);
    dialog->showError({});
    // The message is kept rather than handled in the catch, so the single check below for a
    // vanished dialog covers failure and success alike.
    std::optional<QString> failure;
    try {
        // Each case awaits one call; an exception from any of them lands in the one catch below.
        switch (answer) {
        case Answer::CancelSaving: {
            auto task = notifications->updateStatus(notificationId, QStringLiteral("cancelled"));
            co_await std::move(task);
            break;
        }
        case Answer::ReadAgain: {
            // The phone reads the notification again and sends it anew; the
            // stored row stays pending.
            nlohmann::ordered_json request = nlohmann::ordered_json::object();
            // The request carries the session id of the event being answered, which was captured
            // when the dialog was opened.
            request["type"] = "notification_read_request";
            request["sessionId"] = sessionId.toStdString();
            auto task = SocketBridgeService::instance().broadcastEvent(std::move(request));
            co_await std::move(task);
            break;
        }
        case Answer::ConfirmSaving: {
            auto task = notifications->updateStatus(notificationId, QStringLiteral("confirmed"));
            co_await std::move(task);
            break;
        }
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The awaits can outlast the dialog. The QPointer reads null once the dialog is destroyed, and
    // then nothing is touched, not even to report a failure.
    if (!dialog)
        co_return;
    // The buttons come back and the reason is shown under a fixed prefix, so the same dialog can
    // take another answer.
    if (failure) {
        dialog->setBusy(false);
        dialog->showError(QStringLiteral("تعذّر تنفيذ الطلب: ") + *failure);
        co_return;
    }
    // Only a success closes the dialog, and closing it ends the runDialog that
    // showIncomingNotification is awaiting.
    dialog->accept();
}

// Wraps runDialog in a task that fireAndForget can own; the dialog's result is dropped.
QCoro::Task<void> showDialog(AppDialog* dialog)
{
    co_await runDialog(dialog);
}

// True only for an object whose "event" member is the string "connection_established"; arrays, a
// missing member or a non-string member all count as ordinary events and lead to the store-and-ask
// path.
bool isConnectionEvent(const nlohmann::ordered_json& payload)
{
    if (!payload.is_object())
        return false;
    const auto event = payload.find("event");
    return event != payload.end() && event->is_string() && event->get<std::string>() == "connection_established";
}

} // namespace

HomeScreen::HomeScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_frame(new PageFrame(this)),
      m_title(new QLabel(QStringLiteral("القائمة الرئيسية"))),
      m_phoneButton(makeIconButton(IconGlyph::Phone, QStringLiteral("ربط الهاتف"))), m_grid(new QWidget)
{
    m_title->setTextFormat(Qt::PlainText);
    markPageTitle(m_title);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title, 1);
    header->addWidget(m_phoneButton);
    // The layout takes m_grid as its parent and becomes its layout, so refresh() reaches it later
    // through m_grid->layout() without keeping a pointer.
    new MenuGridLayout(m_grid);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addLayout(header);
    column->addWidget(m_grid);

    m_frame->setTopBar(new StatusBar(context));
    m_frame->setContent(content);
    // The areas are what the page is for: the first card takes the focus
    // when the page comes on top, ahead of the phone's button, so the
    // function keys (which come up to the page from whatever inside has
    // the focus) work from the start.
    setPageStart(this, m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // The font is copied from the label each time, so only the bold weight and the pixel size
    // change, with the size rounded from the width-based title size.
    const auto scaleTitle = [this](int width) {
        QFont font = m_title->font();
        font.setBold(true);
        font.setPixelSize(int(std::lround(Responsive::titleFontSize(width))));
        m_title->setFont(font);
    };
    // Applied once with the page's current width, then again with every width the frame reports.
    scaleTitle(width());
    connect(m_frame, &PageFrame::widthChanged, this, scaleTitle);

    connect(m_phoneButton, &QAbstractButton::clicked, this, &HomeScreen::showPhoneConnectionDialog);

    // Every cell change in the scope arrives here. Only the six cells that readAccess and
    // followShift read lead to a refresh, and even those only schedule one.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        ProviderGraph& p = m_context.providers;
        const CellBase* watched[] = {&p.currentShift, &p.authService, &p.currentUser,
                                     &p.isClientDevice, &p.restaurantAccess, &p.inventoryAccess};
        if (std::find(std::begin(watched), std::end(watched), cell) != std::end(watched))
            scheduleRefresh();
    });
    // Run at once so that the cards exist before the page is first shown, and so that the first
    // shift notifier is already followed.
    refresh();

    // The bridge starts listening with the first home screen and then serves
    // for the rest of the run; nobody waits for it here.
    fireAndForget(startPhoneBridge(), QStringLiteral("Phone bridge error"));
    // The connection is kept so that the destructor can break it by name.
    m_bridgeConnection = connect(&SocketBridgeService::instance(), &SocketBridgeService::incomingEventChanged, this,
                                 &HomeScreen::handleIncomingBridgeEvent);
}

HomeScreen::~HomeScreen()
{
    // Events that come while no home screen exists are neither shown nor stored.
    disconnect(m_bridgeConnection);
}

// Takes a fresh snapshot on every call: the menu and the keys both read it at the moment they need
// it, so a key press never acts on the access the cards were built with.
HomeAccess HomeScreen::readAccess() const
{
    ProviderGraph& p = m_context.providers;
    std::shared_ptr<AuthService> auth = p.authService.read();
    HomeAccess access;
    access.isClientDevice = p.isClientDevice.read();
    // A shift counts as open when the current notifier's state holds a value.
    access.shiftOpen = p.currentShift.read()->state().has_value();
    // The lambda keeps its own share of the auth service, so it stays valid even after the
    // provider hands out a new one.
    access.hasPermission = [auth](const QString& code) { return auth->hasPermission(code); };
    access.restaurantAccess = p.restaurantAccess.read();
    access.inventoryAccess = p.inventoryAccess.read();
    return access;
}

void HomeScreen::scheduleRefresh()
{
    // Changes arrive while the provider graph is still settling (a new
    // tenant drops the shift notifier before the next is made): read after.
    m_refreshCall.schedule();
}

// Reconnects only when the provider hands out a different notifier. If the old one was destroyed
// and a new one lands at the same address, the QPointer already reads null, so the two differ and
// the new one is still followed.
void HomeScreen::followShift()
{
    std::shared_ptr<CurrentShiftNotifier> shift = m_context.providers.currentShift.read();
    if (m_followedShift.data() == shift.get())
        return;
    disconnect(m_shiftConnection);
    m_followedShift = shift.get();
    m_shiftConnection = connect(shift.get(), &CurrentShiftNotifier::changed, this, &HomeScreen::scheduleRefresh);
}

void HomeScreen::refresh()
{
    followShift();
    std::vector<MenuEntry> entries = homeMenuEntries(readAccess());
    // Equal entries leave the existing cards, and the focus among them, untouched. Any difference,
    // even in one refusal text, rebuilds every card.
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    // Deleting a card also makes Qt take its item out of the grid's layout through takeAt, so the
    // layout holds no stale items.
    for (MenuCard* card : m_cards)
        delete card;
    m_cards.clear();
    for (const MenuEntry& entry : m_entries) {
        auto* card = new MenuCard(entry.title, entry.subtitle, m_grid);
        card->setKey(entry.key);
        card->setUnavailable(entry.refusal);
        // Route and refusal are copied into the lambda at build time; since any change in the
        // entries rebuilds the cards, these copies stay current.
        connect(card, &QAbstractButton::clicked, this, [this, route = entry.route, refusal = entry.refusal] {
            if (refusal.isEmpty())
                open(route);
            else
                m_context.snackBar.showMessage(refusal, SnackBarHost::Kind::Error);
        });
        // Cards are added in the order of the entries, and the grid places them row by row in that
        // order.
        m_grid->layout()->addWidget(card);
        m_cards.push_back(card);
    }
}

void HomeScreen::open(const QString& route)
{
    fireAndForget(pushRoute(m_context.router, route), QStringLiteral("Navigation error"));
}

// Relies on Qt's key codes for F1 to F6 being consecutive. Every other key goes to the base class
// and travels on up.
void HomeScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() < Qt::Key_F1 || event->key() > Qt::Key_F6) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys in the range are taken here even when homeKeyOutcome has nothing for them, so they do
    // not travel any further up.
    event->accept();
    if (event->isAutoRepeat())
        return; // a held key opens nothing twice
    // The access is read at the moment of the press, not taken from the cards.
    const std::optional<KeyOutcome> outcome = homeKeyOutcome(event->key(), readAccess());
    if (!outcome)
        return;
    if (!outcome->route.isEmpty())
        open(outcome->route);
    else
        m_context.snackBar.showMessage(outcome->refusal, SnackBarHost::Kind::Error);
}

void HomeScreen::showPhoneConnectionDialog()
{
    // Nothing follows its closing, so nobody waits for it.
    fireAndForget(showDialog(new PhoneConnectionDialog(m_context, this)),
                  QStringLiteral("Phone connection dialog error"));
}

// The bridge gets the platform's preferences before it is asked for a session. The session name is
// a fixed prefix followed by this machine's host name.
QCoro::Task<void> HomeScreen::startPhoneBridge()
{
    SocketBridgeService& bridge = SocketBridgeService::instance();
    const PlatformServices& platform = m_context.providers.platform();
    bridge.usePreferences(platform.preferences);
    auto task = bridge.ensureSession(QStringLiteral("Norvelle-Pos-") + platform.hostInfo->hostName());
    co_await std::move(task);
}

// A connection event only shows a snack. Any other event shows a snack and also starts storing and
// asking without waiting, so several events can be in progress at once, each with its own dialog.
void HomeScreen::handleIncomingBridgeEvent(const BridgeEvent& event)
{
    if (isConnectionEvent(event.payload)) {
        m_context.snackBar.showMessage(QStringLiteral("تم الاتصال بنجاح مع OCR"), SnackBarHost::Kind::Success,
                                       kBridgeSnackMs);
        return;
    }
    m_context.snackBar.showMessage(QStringLiteral("تم استلام حدث من OCR"), SnackBarHost::Kind::Success, kBridgeSnackMs);
    fireAndForget(showIncomingNotification(event), QStringLiteral("Phone event error"));
}

// Takes the event by value, because the signal's reference need not outlive the first suspension.
QCoro::Task<void> HomeScreen::showIncomingNotification(BridgeEvent event)
{
    // References into the context are taken before the await, so that the code after it uses this
    // only once the self check has passed.
    QPointer<HomeScreen> self(this);
    ProviderGraph& providers = m_context.providers;
    SnackBarHost& snackBar = m_context.snackBar;
    std::shared_ptr<NotificationService> notifications = providers.notificationService.read();
    // With no open shift the id stays empty, and the event is still saved.
    std::optional<QString> shiftId;
    if (const std::optional<LocalShift>& shift = providers.currentShift.read()->state())
        shiftId = shift->id;

    LocalReadNotification stored;
    std::optional<QString> failure;
    try {
        auto task = notifications->saveIncoming(event, shiftId);
        stored = co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return; // stored (or not) without a word: nobody is there to ask
    if (failure) {
        snackBar.showMessage(QStringLiteral("تعذّر حفظ بيانات OCR: ") + *failure, SnackBarHost::Kind::Error);
        co_return;
    }

    // The guard lets each carryOut see whether the dialog is still there when its awaits finish.
    auto* dialog = new IncomingNotificationDialog(this, describeIncoming(event.payload));
    QPointer<IncomingNotificationDialog> guard(dialog);
    // With the dialog as context, the lambda dies together with the dialog. Every answer starts
    // its own carryOut, and setBusy keeps a new answer from starting while one is running.
    connect(dialog, &IncomingNotificationDialog::answered, dialog,
            [guard, notifications, id = stored.id, sessionId = event.sessionId](Answer answer) {
                fireAndForget(carryOut(guard, answer, notifications, id, sessionId),
                              QStringLiteral("Phone event answer error"));
            });
    // Waits until the dialog closes, which happens only after a successful answer, since the
    // dialog closes only through its buttons.
    co_await runDialog(dialog);
}

} // namespace norvelle
