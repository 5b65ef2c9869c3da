/*
 * Switches between the no-shift card and the transactions panel as the current shift changes.
 * follow reads the notifier from the currentShift cell and reconnects when the graph hands out a
 * different one, then calls showShift. showShift picks the panel while the notifier has a state.
 */
#include "screens/inventory/transactions_page.h"

#include "providers/app_providers.h"
#include "screens/inventory/transactions_panel.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/lock_card.h"

namespace norvelle {

TransactionsPage::TransactionsPage(AppContext& context, PageFrame* frame, QWidget* parent)
    : QStackedWidget(parent),
      m_context(context),
      m_noShift(new LockCard(QStringLiteral("لا توجد وردية مفتوحة حالياً"),
                             QStringLiteral("افتح وردية من الشريط العلوي أولاً لتسجيل معاملات المخزن."),
                             QStringLiteral("العودة للرئيسية"))),
      m_panel(new TransactionsPanel(context, frame)),
      m_followCall(this, [this] { follow(); })
{
    m_noShift->setIcon(IconGlyph::LockClock, QColor::fromRgba(AppColors::warning));
    addWidget(m_noShift);
    addWidget(m_panel);
    connect(m_noShift, &LockCard::buttonClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    // A sign-in or a rebuild of the graph brings another shift notifier.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        // Only this cell matters; the follow runs through m_followCall instead of inside the
        // scope's change signal.
        if (cell == &m_context.providers.currentShift)
            m_followCall.schedule();
    });
    follow();
}

TransactionsPage::~TransactionsPage() = default;

bool TransactionsPage::showsPanel() const
{
    return currentWidget() == m_panel;
}

void TransactionsPage::follow()
{
    std::shared_ptr<CurrentShiftNotifier> notifier = m_context.providers.currentShift.read();
    // Only a different notifier is rewired. The old one's connections to this page are dropped
    // first, so a stale shift cannot switch the page.
    if (notifier != m_shift) {
        if (m_shift)
            disconnect(m_shift.get(), nullptr, this, nullptr);
        m_shift = std::move(notifier);
        connect(m_shift.get(), &CurrentShiftNotifier::changed, this, &TransactionsPage::showShift);
    }
    showShift();
}

void TransactionsPage::showShift()
{
    // A null notifier, or one with no state, picks the no-shift card. The page not shown gets the
    // Ignored vertical policy, so its size hint stops counting.
    QWidget* shown = m_shift && m_shift->state() ? static_cast<QWidget*>(m_panel) : m_noShift;
    // The page is as tall as what it shows, not as the taller of the two.
    for (QWidget* page : {static_cast<QWidget*>(m_noShift), static_cast<QWidget*>(m_panel)})
        page->setSizePolicy(QSizePolicy::Preferred, page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    setCurrentWidget(shown);
}

} // namespace norvelle
