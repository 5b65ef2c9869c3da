#pragma once

#include "ui/next_turn_call.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace norvelle {

// The frame of a working page: a bar across the top (the status bar, given
// by the screen, so the kit knows nothing of it) and the content below it,
// inside the page margin that Responsive::pagePadding gives for the page's
// width. The content scrolls when it is taller than the room there is; a
// page that fills the room itself (a grid, a table that scrolls within
// itself) asks to fill it.
// Tab meets the bar's stops before the content's, those the bar gains later
// (a button it makes anew) included.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    // Vertical: the content scrolls up and down as a whole. Fill: the
    // content fills the room as it is (a page whose lists scroll within
    // themselves) and never scrolls as a whole, however short the window,
    // which never outgrows the screen for it. None: the content fills the
    // room as it is.
    enum class Scrolling { Vertical, Fill, None };
    // How the content meets the frame: inside the page margin, or reaching
    // the frame's edges (panes side by side that keep margins of their own,
    // where the page margin would only take room from them).
    enum class Margin { Page, None };

    explicit PageFrame(QWidget* parent = nullptr);

    // Puts the bar at the top, replacing (and deleting) the one there was.
    void setTopBar(QWidget* bar);
    // Puts the content below the bar, replacing (and deleting) the one there was.
    void setContent(QWidget* content, Scrolling scrolling = Scrolling::Vertical, Margin margin = Margin::Page);

    QWidget* topBar() const { return m_topBar; }
    QWidget* content() const { return m_content; }
    // The scroll area around the content, or nullptr when it does not scroll.
    QScrollArea* scrollArea() const { return m_scroll; }
    // The margin around the content now.
    int padding() const { return m_padding; }

Q_SIGNALS:
    // The page's width changed; the margin has been set for it.
    void widthChanged(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPadding(int width);
    void readBarFirst();
    void watchBar(QWidget* part);

    QVBoxLayout* m_layout;
    QWidget* m_topBar = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_body = nullptr; // what holds the content in the layout
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_padded = nullptr; // the layout whose margin is the page padding
    int m_padding = 0;
    Margin m_margin = Margin::Page;
    NextTurnCall m_barGrew{this, [this] { readBarFirst(); }};
};

} // namespace norvelle
