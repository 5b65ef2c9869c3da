#pragma once

#include "ui/page_frame.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace norvelle {

class LockCard;
class CellBase;
class ProviderGraph;
template <typename T>
class Provider;

// A working page that only holders of a permission may use. Under its top
// bar it shows its content while the signed-in user holds the code and the
// lock card in its place otherwise; nothing of the content is built for a
// user who lacks the code. The answer is taken again whenever the signed-in
// user changes (a sign-in, a sign-out, a refreshed account), and a content
// that is taken away is deleted.
class GatedPage : public QWidget {
    Q_OBJECT
public:
    struct LockTexts {
        QString title;
        QString text;
        QString buttonText;
    };
    // Builds the content into the frame (the page's width is the frame's).
    using BuildContent = std::function<QWidget*(PageFrame* frame)>;

    // A content that keeps its head in place and scrolls only its body asks
    // the frame for no scrolling.
    GatedPage(ProviderGraph& providers, QWidget* topBar, const QString& permission, LockTexts lock,
              BuildContent build, QWidget* parent = nullptr,
              PageFrame::Scrolling scrolling = PageFrame::Scrolling::Vertical);
    // Open to holders of any one of the codes.
    GatedPage(ProviderGraph& providers, QWidget* topBar, const QStringList& anyOf, LockTexts lock, BuildContent build,
              QWidget* parent = nullptr, PageFrame::Scrolling scrolling = PageFrame::Scrolling::Vertical);
    // The same for a page whose access is a value of the graph (a module
    // that also depends on the device's role); taken again whenever it changes.
    GatedPage(ProviderGraph& providers, QWidget* topBar, Provider<bool>& access, LockTexts lock, BuildContent build,
              QWidget* parent = nullptr, PageFrame::Scrolling scrolling = PageFrame::Scrolling::Vertical);

    PageFrame* frame() const { return m_frame; }
    // The lock card while the user lacks the permission, else null.
    LockCard* lockCard() const;
    // The content while the user holds the permission, else null.
    QWidget* content() const;

Q_SIGNALS:
    void lockButtonClicked();

private:
    GatedPage(ProviderGraph& providers, QWidget* topBar, const CellBase* watched, std::function<bool()> allowed,
              LockTexts lock, BuildContent build, QWidget* parent, PageFrame::Scrolling scrolling);
    void showAllowed(bool allowed);

    PageFrame* m_frame;
    LockTexts m_lockTexts;
    BuildContent m_build;
    PageFrame::Scrolling m_scrolling;
    QPointer<LockCard> m_lock;
    QPointer<QWidget> m_content;
};

} // namespace norvelle
