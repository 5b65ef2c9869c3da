/*
 * Shows a page saying QR scanning is not supported here, with a button that opens the manual
 * pairing form. The close button leaves the page: it pops with false when there is a page beneath,
 * and goes to the sign-in page when there is none. The page never pairs the device itself; only
 * the pushed form can do that.
 */
#include "screens/link/qr_link_scanner_screen.h"

#include "ui/app_bar.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "util/fire_and_forget.h"
#include "ui/centred_column.h"
#include "ui/harmless_controls.h"
#include "ui/icon_text_button.h"
#include "ui/page_entry.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int cameraIconSize = 72;
constexpr int bodyMaxWidth = 680;

// The pushed form's answer is awaited and dropped. The coroutine runs through fireAndForget, which
// is given a label for its failures.
QCoro::Task<void> openManualEntry(AppRouter& router)
{
    // Whatever the form answers is its own business: a pairing it makes
    // replaces the whole page stack, this page included.
    co_await router.push(QStringLiteral("/link-pairing"));
}

// Plain text keeps the message from being read as rich text. Word wrap lets long lines break
// inside the column's width.
QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

QrLinkScannerScreen::QrLinkScannerScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    auto* bar = new AppBar(IconGlyph::Close, QStringLiteral("إغلاق"), QStringLiteral("مسح رمز ربط الكاشير"), this);
    QToolButton* close = bar->button();
    m_close = close;

    // A plain QWidget paints a stylesheet background only with WA_StyledBackground, so without it
    // the backdrop role would have no visible effect.
    auto* body = new QWidget(this);
    body->setAttribute(Qt::WA_StyledBackground);
    body->setProperty(ThemeProperty::role, ThemeRole::cameraBackdrop);

    auto* column = new QWidget(body);
    auto* camera = new QLabel(column);
    camera->setPixmap(paintedIcon(IconGlyph::Camera, QColor::fromRgba(AppColors::mutedText))
                          .pixmap(QSize(cameraIconSize, cameraIconSize), devicePixelRatio()));
    camera->setAlignment(Qt::AlignCenter);
    auto* notice = centredText(QStringLiteral("مسح رمز QR غير مدعوم على هذا الجهاز"), column);
    notice->setProperty(ThemeProperty::role, ThemeRole::notice);
    auto* hint = centredText(
        QStringLiteral("استخدم هاتف Android أو iOS لمسح الرمز، أو أدخل بيانات الاتصال يدوياً."), column);
    hint->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    auto* manual = new IconTextButton(paintedIcon(IconGlyph::Keyboard, QColor::fromRgba(AppColors::background)),
                                      QStringLiteral("إدخال بيانات الاتصال يدوياً"), column);
    m_manualEntry = manual;
    // It opens the form to type the link in: where the keys start.
    markHarmless(manual);
    setPageStart(this, manual);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 24, 16, 24);
    columnLayout->setSpacing(16);
    columnLayout->addWidget(camera);
    columnLayout->addWidget(notice);
    columnLayout->addWidget(hint);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(manual, 0, Qt::AlignHCenter);
    // The column lays out its own 16/24 margins, so the outer layout adds none.
    QLayout* bodyLayout = centredColumn(column, bodyMaxWidth);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    body->setLayout(bodyLayout);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // A stretch of 1 gives the body all the height left below the bar.
    layout->addWidget(body, 1);

    connect(close, &QToolButton::clicked, this, &QrLinkScannerScreen::dismiss);
    connect(manual, &IconTextButton::clicked, this, [this] {
        fireAndForget(openManualEntry(m_context.router), QStringLiteral("Manual pairing error"));
    });
}

void QrLinkScannerScreen::dismiss()
{
    AppRouter& router = m_context.router;
    // pop(false) answers the push, so a caller that awaits the result, such as the sign-in page's
    // scan, reads false and leaves its device block as it is.
    if (router.canPop())
        router.pop(false);
    else
        router.go(QStringLiteral("/login")); // opened on its own: nothing waits for an answer
}

} // namespace norvelle
