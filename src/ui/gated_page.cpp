/*
 * Shows a page's content or a lock card inside a PageFrame, depending on a yes/no answer that is
 * taken again after each change of one watched cell of the provider graph. The three public
 * constructors each reduce their input to a watched cell and a function that gives the answer, and
 * pass both to the private one. The private constructor lays out the frame, listens to the scope's
 * cellChanged signal and takes the first answer at once. showAllowed builds the content or the
 * lock card only when the answer differs from what is already shown.
 */
#include "ui/gated_page.h"

#include "models/app_permissions.h"
#include "providers/app_providers.h"
#include "ui/lock_card.h"
#include "ui/page_frame.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace norvelle {

// A single code becomes a list of one, so it follows the anyOf path.
GatedPage::GatedPage(ProviderGraph& providers, QWidget* topBar, const QString& permission, LockTexts lock,
                     BuildContent build, QWidget* parent, PageFrame::Scrolling scrolling)
    : GatedPage(providers, topBar, QStringList{permission}, std::move(lock), std::move(build), parent, scrolling)
{
}

// The watched cell is the current user. The answer reads the user once and is true when any code
// in anyOf is held, so an empty list always shows the lock card. providers is captured by
// reference, so the graph has to outlive the page.
GatedPage::GatedPage(ProviderGraph& providers, QWidget* topBar, const QStringList& anyOf, LockTexts lock,
                     BuildContent build, QWidget* parent, PageFrame::Scrolling scrolling)
    : GatedPage(providers, topBar, &providers.currentUser,
                [&providers, anyOf] {
                    const std::optional<LocalEmployee> user = providers.currentUser.read();
                    return std::any_of(anyOf.begin(), anyOf.end(),
                                       [&user](const QString& code) { return hasPermission(user, code); });
                },
                std::move(lock), std::move(build), parent, scrolling)
{
}

// The watched cell is the provider itself, and the answer is its own value.
GatedPage::GatedPage(ProviderGraph& providers, QWidget* topBar, Provider<bool>& access, LockTexts lock,
                     BuildContent build, QWidget* parent, PageFrame::Scrolling scrolling)
    : GatedPage(providers, topBar, &access, [&access] { return access.read(); }, std::move(lock), std::move(build),
                parent, scrolling)
{
}

GatedPage::GatedPage(ProviderGraph& providers, QWidget* topBar, const CellBase* watched, std::function<bool()> allowed,
                     LockTexts lock, BuildContent build, QWidget* parent, PageFrame::Scrolling scrolling)
    : QWidget(parent), m_frame(new PageFrame), m_lockTexts(std::move(lock)), m_build(std::move(build)),
      m_scrolling(scrolling)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setTopBar(topBar);

    // The connection's context is the page, so it ends with the page. watched is only compared
    // against cell and is never dereferenced.
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this, watched, allowed](const CellBase* cell) {
        if (cell != watched)
            return;
        // Read once the change has settled, not inside its announcement.
        QTimer::singleShot(0, this, [this, allowed] { showAllowed(allowed()); });
    });
    // The first answer is taken synchronously, so the frame holds content or a lock card as soon
    // as construction ends.
    showAllowed(allowed());
}

LockCard* GatedPage::lockCard() const
{
    return m_lock;
}

QWidget* GatedPage::content() const
{
    return m_content;
}

void GatedPage::showAllowed(bool allowed)
{
    // This check relies on the QPointer members turning null once the widget they track is
    // destroyed. If a replaced widget were kept alive, a later change of answer would be ignored.
    if (allowed ? bool(m_content) : bool(m_lock))
        return; // the same answer: the page keeps what was typed into it
    if (allowed) {
        // m_build runs only when access is granted, and again each time it is granted anew, so
        // each grant gets freshly built content.
        m_content = m_build(m_frame);
        m_frame->setContent(m_content, m_scrolling);
    } else {
        // Each time access is lost, a new lock card is made and its button is forwarded as the
        // page's lockButtonClicked.
        m_lock = new LockCard(m_lockTexts.title, m_lockTexts.text, m_lockTexts.buttonText);
        connect(m_lock, &LockCard::buttonClicked, this, &GatedPage::lockButtonClicked);
        m_frame->setContent(m_lock, PageFrame::Scrolling::None);
    }
}

} // namespace norvelle
