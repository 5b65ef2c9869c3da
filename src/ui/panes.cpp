#include "ui/panes.h"

#include "ui/app_theme.h"
#include "ui/choice_row.h"
#include "ui/pending_layouts.h"
#include "ui/room_shares.h"
#include "ui/vertical_scroll.h"
#include "ui/width_watch.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <utility>
#include <vector>

namespace norvelle {

// Places the parts as the panes describe it. The toolkit's box layout takes
// what is missing equally from every part, so that a short part beside a
// table of thousands of rows would be squeezed to its least; here what a
// part does not need goes to the others.
class Panes::Layout : public QLayout {
public:
    explicit Layout(QWidget* parent) : QLayout(parent) {}

    ~Layout() override
    {
        for (const Part& part : m_parts)
            delete part.item;
        delete m_head;
    }

    // The row above the parts (the choice of the part shown one at a time).
    void setHead(QWidget* widget)
    {
        addChildWidget(widget);
        m_head = new QWidgetItem(widget);
        invalidate();
    }

    void add(QWidget* widget, int stretch, bool scrolls)
    {
        addChildWidget(widget);
        m_parts.push_back({new QWidgetItem(widget), std::max(0, stretch), scrolls});
        invalidate();
    }

    void setSideBySide(bool sideBySide)
    {
        m_sideBySide = sideBySide;
        invalidate();
    }

    int partCount() const { return int(m_parts.size()); }
    QWidget* part(int index) const { return m_parts[size_t(index)].item->widget(); }

    // The height the parts need together, as they are laid out now: each
    // its least, and the widget kept whole down to its end; one under the
    // other all of them, side by side the tallest.
    int heightNeeded(const QWidget* kept) const
    {
        int total = 0;
        int tallest = 0;
        int shown = 0;
        for (const Part& part : m_parts) {
            if (part.item->isEmpty())
                continue;
            int need = part.item->minimumSize().height();
            QWidget* widget = part.item->widget();
            if (kept && widget && (widget == kept || widget->isAncestorOf(kept)))
                need = std::max(need, keptEnd(widget, kept));
            total += need;
            tallest = std::max(tallest, need);
            ++shown;
        }
        const QMargins margins = contentsMargins();
        const int along = m_sideBySide ? tallest : total + spacing() * std::max(0, shown - 1);
        return along + margins.top() + margins.bottom();
    }

    void addItem(QLayoutItem* item) override { m_parts.push_back({item, 1, false}); }
    int count() const override { return int(m_parts.size()) + (m_head ? 1 : 0); }
    QLayoutItem* itemAt(int index) const override
    {
        if (index == int(m_parts.size()))
            return m_head;
        return index >= 0 && index < int(m_parts.size()) ? m_parts[size_t(index)].item : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index == int(m_parts.size()) && m_head)
            return std::exchange(m_head, nullptr);
        if (index < 0 || index >= int(m_parts.size()))
            return nullptr;
        QLayoutItem* item = m_parts[size_t(index)].item;
        m_parts.erase(m_parts.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    QSize sizeHint() const override
    {
        // One under the other, a part whose lines wrap asks for them at the
        // width it was last given, as it is placed.
        const QSize hint = total([this](const QLayoutItem* item) {
            QSize hint = item->sizeHint();
            if (!m_sideBySide && m_width > 0)
                hint.setHeight(heightFor(item, m_width));
            return hint;
        });
        m_askedHeight = hint.height();
        return hint;
    }
    QSize minimumSize() const override
    {
        // No narrower than the widest part's least, even side by side: a
        // window made narrow in one step puts the parts one under the other
        // once it is, rather than being held at the parts' width together.
        QSize least = total([](const QLayoutItem* item) { return item->minimumSize(); });
        if (m_sideBySide) {
            int widest = 0;
            for (const Part& part : m_parts)
                if (!part.item->isEmpty())
                    widest = std::max(widest, part.item->minimumSize().width());
            const QMargins margins = contentsMargins();
            least.setWidth(widest + margins.left() + margins.right());
        }
        return least;
    }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        QRect area = contentsRect();
        if (headHeight() > 0) {
            // The choice of the part across the top, the part under it.
            const int height = m_head->sizeHint().height();
            m_head->setGeometry(QRect(area.left(), area.top(), area.width(), height));
            area.setTop(area.top() + headHeight());
        }
        m_width = area.width();
        std::vector<const Part*> shown;
        for (const Part& part : m_parts)
            if (!part.item->isEmpty())
                shown.push_back(&part);
        if (shown.empty())
            return;
        const int gaps = spacing() * int(shown.size() - 1);
        std::vector<RoomClaim> claims;
        for (const Part* part : shown) {
            const QLayoutItem* item = part->item;
            if (m_sideBySide)
                claims.push_back({item->minimumSize().width(), item->maximumSize().width(), part->stretch});
            else
                claims.push_back({item->minimumSize().height(), heightFor(item, area.width()), part->stretch});
        }
        const std::vector<int> sizes = shareRoom((m_sideBySide ? area.width() : area.height()) - gaps, claims);
        if (!m_sideBySide) {
            // What the parts ask for at this width, wrapped lines and all:
            // asked for again where it is not what the panes last asked.
            const QMargins margins = contentsMargins();
            int wanted = gaps + margins.top() + margins.bottom() + headHeight();
            for (const RoomClaim& claim : claims)
                wanted += claim.most;
            if (wanted != m_askedHeight)
                parentWidget()->updateGeometry();
        }
        const Qt::LayoutDirection direction = parentWidget()->layoutDirection();
        int along = m_sideBySide ? area.left() : area.top();
        for (size_t i = 0; i < shown.size(); ++i) {
            QLayoutItem* item = shown[i]->item;
            QRect place;
            if (m_sideBySide) {
                // An area that scrolls takes the height; a part as tall as it asks.
                const int least = item->minimumSize().height();
                const int height = shown[i]->scrolls
                                       ? area.height()
                                       : std::clamp(heightFor(item, sizes[i]), least, std::max(area.height(), least));
                place = QRect(along, area.top(), sizes[i], height);
            } else {
                place = QRect(area.left(), along, area.width(), sizes[i]);
            }
            item->setGeometry(QStyle::visualRect(direction, area, place));
            along += sizes[i] + spacing();
        }
    }

private:
    // The room the row above the parts takes, with its gap; 0 when hidden.
    int headHeight() const
    {
        return m_head && !m_head->isEmpty() ? m_head->sizeHint().height() + spacing() : 0;
    }

    // Where the kept widget ends within its part, laid out as it stands: in
    // a part that scrolls, within its content however far it is scrolled.
    static int keptEnd(QWidget* part, const QWidget* kept)
    {
        const auto* area = qobject_cast<const QScrollArea*>(part);
        if (area && area->widget() && area->widget()->isAncestorOf(kept))
            return kept->mapTo(area->widget(), QPoint(0, kept->height())).y() + 2 * area->frameWidth();
        return kept->mapTo(part, QPoint(0, kept->height())).y();
    }

    // The height the item asks for at the width: a part whose lines wrap
    // (a row of filters) asks for its lines at that width.
    static int heightFor(const QLayoutItem* item, int width)
    {
        const int hint = item->sizeHint().height();
        return item->hasHeightForWidth() ? std::max(hint, item->heightForWidth(width)) : hint;
    }

    struct Part {
        QLayoutItem* item;
        int stretch;
        bool scrolls;
    };

    template <typename SizeOf>
    QSize total(SizeOf sizeOf) const
    {
        QSize sum(0, 0);
        int shown = 0;
        for (const Part& part : m_parts) {
            if (part.item->isEmpty())
                continue;
            const QSize size = sizeOf(part.item);
            if (m_sideBySide)
                sum = QSize(sum.width() + size.width(), std::max(sum.height(), size.height()));
            else
                sum = QSize(std::max(sum.width(), size.width()), sum.height() + size.height());
            ++shown;
        }
        const int gaps = spacing() * std::max(0, shown - 1);
        const QMargins margins = contentsMargins();
        return sum + QSize(m_sideBySide ? gaps : 0, (m_sideBySide ? 0 : gaps) + headHeight())
               + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }

    std::vector<Part> m_parts;
    QLayoutItem* m_head = nullptr;
    bool m_sideBySide = true;
    int m_width = 0; // the width last given
    mutable int m_askedHeight = 0; // the height the panes last asked for
};

Panes::Panes(int sideBySideFrom, const QStringList& names, QWidget* parent)
    : QWidget(parent), m_layout(new Layout(this)), m_breakpoint(sideBySideFrom)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(ThemeSize::cardSpacing);
    if (!names.isEmpty()) {
        // Made before the parts: Tab meets the choice first.
        std::vector<ChoiceRow::Option> options;
        for (qsizetype i = 0; i < names.size(); ++i)
            options.emplace_back(names[i], QString::number(i));
        m_choice = new ChoiceRow(options);
        m_choice->hide();
        m_layout->setHead(m_choice);
        connect(m_choice, &ChoiceRow::chosen, this, [this] { showChosen(); });
        // The keys going into a part out of view (a reader's move onto a
        // control it found there) bring that part into view: keys never
        // act where nothing shows.
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (m_oneAtATime && now && !now->isVisible() && isAncestorOf(now))
                showPartOf(now);
        });
    }
    measure(this);
}

Panes::~Panes()
{
    // A window's closing moves the keys while it is no longer panes.
    disconnect(m_focusWatch);
}

void Panes::addPart(QWidget* part, int stretch)
{
    m_layout->add(part, stretch, false);
}

VerticalScroll* Panes::addScrollingPart(QWidget* content, int stretch)
{
    auto* area = new VerticalScroll(content);
    area->setAsksWholeHeight(true);
    // Never narrower than its content: what it holds is never cut at its side.
    area->setKeepsContentWidth(true);
    m_layout->add(area, stretch, true);
    return area;
}

void Panes::measure(QWidget* widget)
{
    m_measured = widget;
    watchWidth(widget, this, [this, widget](int width) {
        if (widget == m_measured)
            arrange(width);
    });
}

void Panes::keepWhole(QWidget* widget)
{
    m_kept = widget;
    m_weighing.schedule();
}

void Panes::showPartOf(const QWidget* widget, QWidget* keysTo)
{
    for (int i = 0; m_choice && i < m_layout->partCount(); ++i) {
        QWidget* part = m_layout->part(i);
        if (part && (part == widget || part->isAncestorOf(widget))) {
            m_choice->setValue(QString::number(i));
            showChosen(keysTo);
            return;
        }
    }
    if (keysTo)
        keysTo->setFocus(Qt::OtherFocusReason);
}

bool Panes::event(QEvent* event)
{
    // A part laid out anew (a form that grew) may no longer fit beside the
    // others.
    if (event->type() == QEvent::LayoutRequest && m_choice && !m_oneAtATime)
        m_weighing.schedule();
    return QWidget::event(event);
}

void Panes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_choice)
        return;
    if (!m_oneAtATime) {
        m_weighing.schedule();
    } else if (width() != m_weighedWidth || height() >= m_neededHeight) {
        // At another width the parts may need another height: weighed
        // afresh together, as they are laid out there.
        setOneAtATime(false);
        m_weighing.schedule();
    }
}

void Panes::weigh()
{
    if (!m_choice || m_oneAtATime)
        return;
    // Where the parts stand once the layouts pending now are done.
    layOutWhatIsPending();
    const int needed = m_layout->heightNeeded(m_kept);
    if (needed <= height())
        return;
    m_weighedWidth = width();
    m_neededHeight = needed;
    setOneAtATime(true);
}

void Panes::setOneAtATime(bool oneAtATime)
{
    if (oneAtATime == m_oneAtATime)
        return;
    m_oneAtATime = oneAtATime;
    m_choice->setVisible(oneAtATime);
    showChosen();
}

void Panes::showChosen(QWidget* keysTo)
{
    const int chosen = m_choice ? m_choice->value().toInt() : -1;
    // Shown first and given the keys, then the others hidden: the keys
    // never fall from a part that hides to the page's start meanwhile.
    if (chosen >= 0 && chosen < m_layout->partCount())
        if (QWidget* part = m_layout->part(chosen))
            part->setVisible(true);
    if (keysTo)
        keysTo->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < m_layout->partCount(); ++i) {
        if (QWidget* part = m_layout->part(i))
            part->setVisible(!m_oneAtATime || i == chosen);
    }
    // Laid out at once with only the chosen part: its room is known now.
    m_layout->activate();
}

void Panes::arrange(int width)
{
    const bool sideBySide = width >= m_breakpoint;
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    m_layout->setSideBySide(sideBySide);
    Q_EMIT arrangementChanged(sideBySide);
}

} // namespace norvelle
