#pragma once

#include "ui/painted_icon.h"

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace norvelle {

// Two panes of a working page: side by side from 600 pixels wide, the first
// at the start side (the right in a right-to-left layout) behind a thin
// divider, sharing the width 2 to 3 below 1000 pixels and 3 to 7 from there;
// below 600 a bar of two toggles (the second pane's first) and one pane at a
// time. The page decides when to arrange them and keeps the toggles' texts.
// Side by side, the first pane (a cart, an order) never gets less than the
// width its content needs while the page has it: the second gives way first.
class SplitPanes : public QWidget {
    Q_OBJECT
public:
    enum class Band { Narrow, Medium, Wide };
    static Band bandFor(int width);

    struct Toggle {
        IconGlyph glyph;
        QString text;
    };
    SplitPanes(QWidget* first, Toggle firstToggle, QWidget* second, Toggle secondToggle, QWidget* parent = nullptr);

    // Arranges the panes for a page of this width.
    void arrange(int width);
    Band band() const { return m_band; }
    // Which pane a narrow page shows; remembered for when it turns narrow.
    void showFirst(bool first);
    bool isFirstChosen() const { return m_showFirst; }

    QPushButton* firstToggle() const { return m_firstToggle; }
    QPushButton* secondToggle() const { return m_secondToggle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepFirstWhole();

    QWidget* m_first;
    QWidget* m_second;
    QWidget* m_toggleBar;
    QPushButton* m_firstToggle;
    QPushButton* m_secondToggle;
    QWidget* m_divider;
    QHBoxLayout* m_panes;
    Band m_band = Band::Wide;
    bool m_showFirst = false;
};

} // namespace norvelle
