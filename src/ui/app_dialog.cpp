#include "ui/app_dialog.h"

#include "platform/dialog_wait.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/button_row.h"
#include "ui/window_keys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int panelPadding = 24;
// A message's distance from the window's foot, as on a page, and from the
// panel's edge.
constexpr int kMessageMargin = 24;
constexpr int kMessageGap = 8;

// The content of a dialog: as tall as the content at the width it is given
// while the window has room, scrolling up and down when it has not.
class DialogBodyScroll : public QScrollArea {
public:
    DialogBodyScroll()
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false); // the panel shows through
    }

    QSize sizeHint() const override
    {
        // The toolkit caps a scroll area's wish at a few lines; a dialog's
        // content asks for all it needs, which the panel bounds by the window.
        QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return {content->sizeHint().width(), height};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content laid out anew (a font from the theme, a line shown or
        // hidden) may want another height.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        const int before = viewport()->width();
        QScrollArea::resizeEvent(event);
        // Wrapped lines take another height at another width.
        if (viewport()->width() != before)
            updateGeometry();
    }
};

} // namespace

AppDialog::AppDialog(QWidget* parent, const QString& title, Dismissal dismissal)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_dismissal(dismissal), m_panel(new QFrame(this)),
      m_title(new QLabel(title)), m_body(new QVBoxLayout), m_bodyScroll(new DialogBodyScroll),
      m_buttons(new ButtonRow)
{
    setProperty(ThemeProperty::role, ThemeRole::dialogSheet);
    setWindowTitle(title); // what a screen reader calls the dialog
    setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setProperty(ThemeProperty::role, ThemeRole::dialogPanel);
    m_panel->setMaximumWidth(ThemeSize::dialogWidth);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setProperty(ThemeProperty::role, ThemeRole::dialogTitle);
    auto* content = new QWidget;
    content->setLayout(m_body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_bodyScroll->setWidget(content);
    content->setAutoFillBackground(false); // the panel shows through
    // The dialog's content takes the focus where no field does (Enter then
    // presses the dialog's primary button, never another): a reader meeting
    // it hears whose content it is.
    m_bodyScroll->setAccessibleName(title);

    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    panelLayout->setSpacing(16);
    panelLayout->addWidget(m_title);
    panelLayout->addWidget(m_bodyScroll, 1);
    panelLayout->addWidget(m_buttons);

    // The panel in the middle of the sheet, as wide as it may be.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_panel, 1000);
    row->addStretch(1);
    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(16, 16, 16, 16);
    sheet->addStretch(1);
    sheet->addLayout(row);
    sheet->addStretch(1);

    if (parent) {
        m_host = parent->window();
        m_host->installEventFilter(this);
    }
    // Closed, it gives the keys back to the window it covered.
    giveKeysBackAfterDialogs();
}

QPushButton* AppDialog::addButton(const QString& text, ButtonKind kind)
{
    auto* button = new QPushButton(text, m_panel);
    button->setAutoDefault(false);
    if (kind == ButtonKind::Text)
        button->setFlat(true);
    else if (kind == ButtonKind::Destructive)
        button->setProperty(ThemeProperty::role, ThemeRole::destructiveButton);
    else
        m_primaries.append(button);
    m_buttons->addButton(button);
    return button;
}

void AppDialog::addFooter(QWidget* widget)
{
    auto* layout = static_cast<QVBoxLayout*>(m_panel->layout());
    layout->insertWidget(layout->indexOf(m_buttons), widget);
}

int AppDialog::messageTop(int height) const
{
    const int underPanel = this->height() - height - kMessageMargin;
    if (underPanel >= m_panel->geometry().bottom() + kMessageGap)
        return underPanel;
    // Over the title, as nearly centred on it as the panel's top allows.
    const int titleMiddle = m_panel->geometry().top() + m_title->geometry().center().y();
    return qMax(m_panel->geometry().top() + kMessageGap, titleMiddle - height / 2);
}

void AppDialog::coverHost()
{
    if (m_host)
        setGeometry(m_host->geometry());
}

void AppDialog::showEvent(QShowEvent* event)
{
    coverHost();
    QDialog::showEvent(event);
}

bool AppDialog::focusNextPrevChild(bool next)
{
    return handKeysOnSafely(this) || QDialog::focusNextPrevChild(next);
}

void AppDialog::paintEvent(QPaintEvent*)
{
    QColor scrim = QColor::fromRgba(AppColors::background);
    scrim.setAlpha(AppColors::scrimAlpha);
    QPainter(this).fillRect(rect(), scrim);
}

void AppDialog::mousePressEvent(QMouseEvent* event)
{
    if (isDismissible() && !m_panel->geometry().contains(event->position().toPoint()))
        reject();
    event->accept();
}

void AppDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !isDismissible()) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Not the toolkit's default button, which is the first button of the
        // content or the last one focused ("إضافة بند" in an invoice).
        event->accept();
        pressForEnter();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppDialog::pressForEnter()
{
    QWidget* focus = focusWidget();
    if (qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus)) {
        auto* button = static_cast<QAbstractButton*>(focus);
        if (button->isEnabled())
            button->click();
        return;
    }
    for (QPushButton* primary : std::as_const(m_primaries))
        if (primary && primary->isVisible() && primary->isEnabled()) {
            primary->click();
            return;
        }
}

void AppDialog::closeEvent(QCloseEvent* event)
{
    if (isDismissible())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        coverHost();
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<int> runDialog(AppDialog* dialog)
{
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    co_return co_await openAndWait(dialog);
}

} // namespace norvelle
