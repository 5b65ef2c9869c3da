/*
 * Draws the top bar: a round avatar, the signed-in name and role, the shift badge with its
 * open/close button, and the back and sign-out buttons. The constructor wires each button to a
 * coroutine started with fireAndForget. Each coroutine gets a QPointer to the bar and checks it
 * after every await, since the bar can be destroyed while a dialog is open. Changes to the user or
 * shift provider cells schedule refresh(). refresh() rereads the user and moves the connection to
 * whichever shift notifier is current, whose changed signal drives showShift(). Width changes
 * switch compact mode, and the back button is rechecked whenever the bar is shown.
 */
#include "widgets/status_bar.h"

#include "providers/app_providers.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/input_dialog.h"
#include "ui/snack_bar_host.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"
#include "ui/painted_icon.h"
#include "ui/elided_label.h"
#include "ui/focus_kept_while_off.h"
#include "widgets/shift_badge.h"
#include "widgets/shift_close_dialog.h"
#include "widgets/shift_texts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int barHeight = 60;
constexpr int avatarSize = 40;
// Sizes used below StatusBar::compactBelow; setCompact swaps them with avatarSize and
// ThemeSize::toolIcon.
constexpr int compactAvatarSize = 30;
constexpr int compactToolIcon = 20;

// The round person mark beside the signed-in name.
class Avatar final : public QWidget {
public:
    explicit Avatar(QWidget* parent = nullptr) : QWidget(parent) { setDiameter(avatarSize); }

    // The fixed square keeps the ellipse drawn over rect() a circle.
    void setDiameter(int diameter) { setFixedSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor accent = QColor::fromRgba(AppColors::primary);
        QColor fill = accent;
        // The disc is a translucent tint of the accent at twice the theme's fill alpha, and the
        // glyph is drawn in the full accent.
        fill.setAlpha(AppColors::fillAlpha * 2);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        // The glyph takes 60% of the diameter and is centred: at 40 px it is 24 px wide, inset by
        // 8.
        const qreal icon = width() * 0.6;
        paintGlyph(painter, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), IconGlyph::Person,
                      accent);
    }
};

void showError(AppContext& context, const QString& prefix, const std::exception& e)
{
    // The exception's text follows the prefix in one error snack.
    context.snackBar.showMessage(prefix + QString::fromUtf8(e.what()), SnackBarHost::Kind::Error);
}

// Opening asks for the cash in the drawer; closing is the close dialog's.
// The bar may be gone by the time a dialog answers.
QCoro::Task<void> toggleShift(QPointer<StatusBar> bar, AppContext& context)
{
    // Off while its work runs, so that a second press cannot start it twice.
    const FocusKeptWhileOff off({bar->shiftButton()});
    ProviderGraph& providers = context.providers;
    // The shift state is read when the button is pressed: an open shift goes to the close dialog,
    // and the coroutine ends when that dialog ends.
    const std::optional<LocalShift> open = providers.currentShift.read()->state();
    if (open) {
        co_await runDialog(new ShiftCloseDialog(context, open->id, bar));
        co_return;
    }
    InputOptions options;
    options.title = QStringLiteral("فتح وردية");
    options.label = QStringLiteral("الرصيد الافتتاحي");
    options.text = QStringLiteral("0");
    options.confirmText = QStringLiteral("فتح");
    options.cancelText = QStringLiteral("إلغاء");
    options.dismissal = AppDialog::Dismissal::OutsideTapOrEsc;
    // An empty result means the dialog was dismissed; a null bar means the bar was destroyed while
    // the dialog was open.
    const std::optional<double> balance = co_await InputDialog::askNumber(bar, options);
    if (!balance || !bar)
        co_return;
    // With nobody signed in there is no employee to open the shift for, so nothing happens.
    const std::optional<LocalEmployee> user = providers.currentUser.read();
    if (!user)
        co_return;
    // The graph may have made a new notifier while the dialog was open.
    const std::shared_ptr<CurrentShiftNotifier> shift = providers.currentShift.read();
    try {
        // A refused opening (a shift was opened meanwhile) shows in the badge.
        if (co_await shift->open(user->id, *balance))
            context.snackBar.showMessage(shiftOpenedText(*balance), SnackBarHost::Kind::Success);
    } catch (const std::exception& e) {
        if (bar)
            showError(context, QStringLiteral("تعذّر فتح الوردية: "), e);
    }
}

// Signing out leaves the shift open: the next cashier carries on with it.
QCoro::Task<void> signOut(QPointer<StatusBar> bar, AppContext& context, StatusBar::LeaveCheck mayLeave)
{
    const FocusKeptWhileOff off({bar->signOutButton()});
    // Without a leave check, signing out goes ahead at once.
    if (mayLeave) {
        // Bound before awaited: g++ 12 destroys a temporary of a co_await expression twice.
        QCoro::Task<bool> asked = mayLeave();
        const bool leaving = co_await std::move(asked);
        if (!bar || !leaving)
            co_return;
    }
    const std::shared_ptr<AuthService> auth = context.providers.authService.read();
    try {
        co_await auth->logout();
    } catch (const std::exception& e) {
        if (bar)
            showError(context, QStringLiteral("تعذّر تسجيل الخروج: "), e);
        // A failed logout keeps the user set and the page in place.
        co_return;
    }
    // The user is cleared even if the bar is gone; clearing it fires cellChanged, which refreshes
    // any bar still alive.
    context.providers.currentUser.set(std::nullopt);
    if (bar)
        context.router.go(QStringLiteral("/login"));
}

} // namespace

// The child widgets are created without parents and are reparented when their layouts are
// installed on widgets.
StatusBar::StatusBar(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_avatar(new Avatar), m_name(new ElidedLabel), m_role(new QLabel),
      m_badge(new ShiftBadge), m_shiftButton(makeIconButton(IconGlyph::Lock, QString())),
      m_back(makeIconButton(IconGlyph::Back, QStringLiteral("رجوع"))),
      m_signOut(makeIconButton(IconGlyph::Lock, QStringLiteral("تسجيل الخروج")))
{
    setFixedHeight(barHeight);
    // The button is built with the Lock glyph, and its icon is then replaced by the SignOut glyph
    // in the text colour.
    m_signOut->setIcon(paintedIcon(IconGlyph::SignOut, QColor::fromRgba(AppColors::text)));
    m_name->setProperty(ThemeProperty::role, ThemeRole::barName);
    m_role->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    m_role->setTextFormat(Qt::PlainText);

    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // Stretches above and below centre the name and role vertically in the bar's 60 px.
    names->addStretch(1);
    names->addWidget(m_name);
    names->addWidget(m_role);
    names->addStretch(1);
    auto* user = new QWidget;
    auto* userRow = new QHBoxLayout(user);
    userRow->setContentsMargins(0, 0, 0, 0);
    userRow->setSpacing(10);
    userRow->addWidget(m_avatar);
    // The names take the row's spare width, so a long name is shortened by the ElidedLabel instead
    // of widening the bar.
    userRow->addLayout(names, 1);

    auto* shift = new QWidget;
    auto* shiftRow = new QHBoxLayout(shift);
    shiftRow->setContentsMargins(0, 0, 0, 0);
    shiftRow->setSpacing(4);
    shiftRow->addStretch(1);
    shiftRow->addWidget(m_badge);
    shiftRow->addWidget(m_shiftButton);
    shiftRow->addStretch(1);

    auto* frame = new QFrame;
    frame->setProperty(ThemeProperty::role, ThemeRole::appBar);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    // After the back and sign-out buttons take their size, the user and shift columns share the
    // rest about 3:2, e.g. 500 px gives 300 and 200.
    row->addWidget(user, 3);
    row->addWidget(shift, 2);
    row->addWidget(m_back);
    row->addWidget(m_signOut);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        // A page's own way back takes precedence over popping the router.
        if (m_wayBack)
            m_wayBack();
        else if (m_context.router.canPop())
            m_context.router.pop();
    });
    connect(m_shiftButton, &QToolButton::clicked, this,
            [this] { fireAndForget(toggleShift(this, m_context), QStringLiteral("Shift toggle error")); });
    connect(m_signOut, &QToolButton::clicked, this,
            [this] { fireAndForget(signOut(this, m_context, m_mayLeave), QStringLiteral("Sign-out error")); });
    // A sign-in, a sign-out or a rebuild of the graph brings another user or
    // another shift notifier; the graph is looked at again once it has settled.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        // Changes to any other cell are ignored.
        if (cell == &m_context.providers.currentUser || cell == &m_context.providers.currentShift)
            scheduleRefresh();
    });
    // Example: a width of 479 turns compact mode on, and 480 turns it off.
    watchWidth(this, this, [this](int width) { setCompact(width < compactBelow); });
    // Fills the labels and badge from the state as it is at construction.
    refresh();
}

StatusBar::~StatusBar() = default;

void StatusBar::scheduleRefresh()
{
    // Defers the work to m_refreshCall, which the header builds to call refresh().
    m_refreshCall.schedule();
}

void StatusBar::refresh()
{
    ProviderGraph& providers = m_context.providers;
    const std::optional<LocalEmployee>& user = providers.currentUser.read();
    m_name->setFullText(user ? user->fullName : QStringLiteral("غير مسجل"));
    // Only the role "admin" shows the admin label; any other role, or no user, shows the cashier
    // label.
    m_role->setText(user && user->role == QStringLiteral("admin") ? QStringLiteral("مدير النظام")
                                                                  : QStringLiteral("موظف كاشير"));
    std::shared_ptr<CurrentShiftNotifier> notifier = providers.currentShift.read();
    // The notifiers are compared by pointer, so an unchanged notifier keeps its single connection
    // and changed is not connected twice.
    if (notifier != m_shift) {
        if (m_shift)
            disconnect(m_shift.get(), nullptr, this, nullptr);
        m_shift = std::move(notifier);
        connect(m_shift.get(), &CurrentShiftNotifier::changed, this, &StatusBar::showShift);
    }
    // Runs in every case, so the badge matches the state even when the notifier did not change.
    showShift();
}

void StatusBar::showShift()
{
    // A missing notifier counts as a closed shift.
    const bool open = m_shift && m_shift->state().has_value();
    m_badge->setOpen(open);
    const QString tip = open ? QStringLiteral("إغلاق الوردية") : QStringLiteral("فتح وردية");
    m_shiftButton->setToolTip(tip);
    m_shiftButton->setAccessibleName(tip);
    // An open shift shows a red lock, meaning a press closes it; a closed shift shows a green open
    // lock.
    m_shiftButton->setIcon(open ? paintedIcon(IconGlyph::Lock, QColor::fromRgba(AppColors::error))
                                : paintedIcon(IconGlyph::LockOpen, QColor::fromRgba(AppColors::success)));
}

void StatusBar::setCompact(bool compact)
{
    m_compact = compact;
    m_role->setVisible(!compact);
    m_badge->setCompact(compact);
    // m_avatar is stored as a QWidget but is always the Avatar built in the constructor, so the
    // cast holds.
    static_cast<Avatar*>(m_avatar)->setDiameter(compact ? compactAvatarSize : avatarSize);
    const int icon = compact ? compactToolIcon : ThemeSize::toolIcon;
    for (QToolButton* button : {m_shiftButton, m_back, m_signOut})
        button->setIconSize(QSize(icon, icon));
}

void StatusBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page is shown before the router counts it on its stack: look again
    // once the navigation that showed it has finished.
    updateBackButton();
    // A zero-delay timer runs after the current event processing, when the router has counted the
    // page.
    QTimer::singleShot(0, this, &StatusBar::updateBackButton);
}

void StatusBar::updateBackButton()
{
    // The button is shown when the page has its own way back or the router has a page below.
    m_back->setVisible(m_wayBack || m_context.router.canPop());
}

void StatusBar::setWayBack(std::function<void()> wayBack)
{
    m_wayBack = std::move(wayBack);
    // Visibility updates at once, so clearing the way back hides the button when the router cannot
    // pop.
    updateBackButton();
}

void StatusBar::setLeaveCheck(LeaveCheck mayLeave)
{
    // signOut takes the check by value when the button is pressed, so replacing it here does not
    // affect a sign-out already running.
    m_mayLeave = std::move(mayLeave);
}

} // namespace norvelle
