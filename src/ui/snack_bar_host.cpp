#include "ui/snack_bar_host.h"

#include "ui/accessibility/named_accessible.h"
#include "ui/accessibility/reader_lull.h"
#include "ui/app_dialog.h"
#include "ui/app_theme.h"
#include "ui/wrap_anywhere_label.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include <utility>

namespace norvelle {

SnackBarHost::SnackBarHost(QWidget* parent)
    : QWidget(parent), m_label(new WrapAnywhereLabel({}, this)), m_timer(new QTimer(this))
{
    // A path or a number in the message breaks where it must rather than
    // running past the bar's edge.
    m_label->setAlignment(Qt::AlignCenter);
    // The theme paints the bar in the colour of its kind.
    setAttribute(Qt::WA_StyledBackground);
    setProperty(ThemeProperty::role, ThemeRole::snackBar);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        sayNameChanged(); // no message any more
    });
    parent->installEventFilter(this);
    // The bar as a screen reader meets it: a notification named by its
    // message, which a reader speaks by itself when it shows.
    readAsNamed<SnackBarHost>(this, QAccessible::Notification,
                              [](const SnackBarHost& bar) { return bar.shownText(); });
    // Over a dialog it keeps off the panel's buttons wherever the panel goes.
    if (auto* dialog = qobject_cast<AppDialog*>(parent))
        dialog->panel()->installEventFilter(this);
    hide();
}

SnackBarHost* SnackBarHost::near(const QWidget* widget)
{
    for (const QWidget* around = widget; around; around = around->parentWidget())
        if (auto* bar = around->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return bar;
    return nullptr;
}

void SnackBarHost::showMessage(const QString& text, Kind kind, int durationMs)
{
    take(text, kind, durationMs);
    // It shows once a screen reader has taken in what came before it (a
    // page that comes on top right after it, say): shown among that, it
    // would go unheard. A message that comes meanwhile shows in its place.
    if (!m_appearing) {
        m_appearing = true;
        ReaderLull::after(this, [this] { appear(); });
    }
}

void SnackBarHost::take(const QString& text, Kind kind, int durationMs)
{
    // It waits aside: the bar goes on showing what it shows (a reader is
    // told of a text once it shows), and its time runs from when it shows,
    // so that a message that waits for a reader longer than it lasts still
    // shows, whole.
    m_due = Due{text, kind, durationMs};
    // A new message: it shows where it belongs now, not where the last one went.
    forgetDialog();
    m_placed = false;
}

void SnackBarHost::appear()
{
    m_appearing = false;
    if (!m_due)
        return;
    const Due due = *std::exchange(m_due, std::nullopt);
    m_kind = due.kind;
    setProperty(ThemeProperty::kind, due.kind == Kind::Success ? "success"
                                     : due.kind == Kind::Error ? "error"
                                                               : "warning");
    style()->unpolish(this);
    style()->polish(this);
    m_label->setText(due.text);
    m_timer->start(due.durationMs);
    if (coveringDialog()) {
        // Drawn here it would sit under the dialog's window, unseen: it goes
        // to the dialog, once this turn is over. A dialog that closes in this
        // turn (a success said just before it closes) is gone by then, and
        // the message shows here instead: a reader hears it once, not from a
        // sheet that goes at once and then again from here.
        hide();
        m_placement.schedule();
        return;
    }
    showHere();
}

void SnackBarHost::placeMessage()
{
    // A message still waiting for a reader shows when the wait is over
    // (appear): shown now as well, the reader would hear it twice.
    if (m_placed || m_appearing || !m_timer->isActive())
        return;
    if (QWidget* dialog = coveringDialog())
        showOn(dialog, m_timer->remainingTime());
    else
        showHere();
}

void SnackBarHost::showHere()
{
    m_placed = true;
    // The bar is named by its message: a client that keeps the names it read
    // (a reader's library does while it listens) reads it again. Said only
    // when this bar shows it: a message that went to a dialog is named there.
    sayNameChanged();
    place();
    if (isVisible()) {
        // A reader hears a message as it shows: one that takes the place
        // of another, or says the same again, shows anew.
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    show();
    raise();
}

QWidget* SnackBarHost::coveringDialog() const
{
    QWidget* covered = window();
    QWidget* top = nullptr;
    // A dialog may be opened from a dialog: follow the sheets up to the last.
    for (;;) {
        QWidget* next = nullptr;
        for (AppDialog* dialog : covered->findChildren<AppDialog*>())
            if (dialog->isVisible() && dialog->coveredWindow() == covered)
                next = dialog;
        if (!next)
            return top;
        top = covered = next;
    }
}

void SnackBarHost::showOn(QWidget* dialog, int durationMs)
{
    auto* bar = dialog->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new SnackBarHost(dialog); // goes with the dialog
    m_placed = true;
    m_shownOn = dialog;
    dialog->installEventFilter(this);
    // This bar waited for a reader already: the dialog's shows it at once,
    // unless a message of its own waits there (which then shows this one).
    bar->take(m_label->text(), m_kind, durationMs);
    if (!bar->m_appearing)
        bar->appear();
}

void SnackBarHost::forgetDialog()
{
    if (m_shownOn)
        m_shownOn->removeEventFilter(this);
    m_shownOn = nullptr;
}

void SnackBarHost::sayNameChanged()
{
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

QString SnackBarHost::currentText() const
{
    return m_due ? m_due->text : shownText();
}

SnackBarHost::Kind SnackBarHost::currentKind() const
{
    return m_due ? m_due->kind : m_kind;
}

QString SnackBarHost::shownText() const
{
    return m_timer->isActive() ? m_label->text() : QString();
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (auto* dialog = qobject_cast<AppDialog*>(parentWidget()); dialog && watched == dialog->panel()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        place();
    if (watched == m_shownOn && event->type() == QEvent::Hide) {
        // The dialog closed with the message still due: what is under it
        // shows the rest. On the next turn: the dialog may be hiding because
        // its window is being destroyed. A message given meanwhile (an
        // outcome said once the dialog is gone) takes its place, and is not
        // shown twice.
        forgetDialog();
        m_placed = false;
        m_placement.schedule();
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    QWidget* host = parentWidget();
    const int width = qMin(560, host->width() - 32);
    m_label->setFixedWidth(width - 32);
    adjustSize();
    const auto* dialog = qobject_cast<const AppDialog*>(host);
    const int top = dialog ? dialog->messageTop(height()) : host->height() - height() - 24;
    setGeometry((host->width() - width) / 2, top, width, height());
}

} // namespace norvelle
