#include "ui/card_header.h"

#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/wrap_anywhere_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <optional>

namespace norvelle {

namespace {

// The title with the widgets after it on its line while the title keeps
// the width of its longest word beside them; else the widgets on a line of
// their own under it, at the far end, and the title across the card. Either
// way the title breaks between its words ("المخزو" over "ن" reads as
// nothing), inside one only when the card is narrower than that word.
class CardHeaderRow : public QWidget {
public:
    CardHeaderRow(QLabel* title, const QList<QWidget*>& trailing)
        : m_title(title), m_trailing(new QWidget), m_layout(new QGridLayout(this)), m_hasTrailing(!trailing.isEmpty())
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setColumnStretch(0, 1);
        m_layout->addWidget(title, 0, 0);
        auto* row = new QHBoxLayout(m_trailing);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : trailing)
            row->addWidget(widget);
        if (!m_hasTrailing)
            m_trailing->hide();
        place(true);
    }

    // As narrow as the title or the widgets, whichever needs more: below
    // the room for both on one line they stand one under the other.
    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (m_hasTrailing)
            least.setWidth(qMax(m_title->minimumSizeHint().width(), m_trailing->minimumSizeHint().width()));
        return least;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place(fitsBeside(width()));
    }

private:
    int longestWord() const
    {
        m_title->ensurePolished(); // the theme's title font
        int widest = 0;
        const QStringList words = m_title->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& word : words)
            widest = qMax(widest, m_title->fontMetrics().horizontalAdvance(word));
        const QMargins margins = m_title->contentsMargins();
        return widest + margins.left() + margins.right() + 2 * m_title->margin() + 2;
    }

    bool fitsBeside(int width) const
    {
        if (!m_hasTrailing)
            return true;
        return longestWord() + qMax(0, m_layout->horizontalSpacing()) + m_trailing->sizeHint().width() <= width;
    }

    void place(bool beside)
    {
        if (m_beside == beside)
            return;
        m_beside = beside;
        m_layout->removeWidget(m_trailing);
        if (beside)
            m_layout->addWidget(m_trailing, 0, 1);
        else
            m_layout->addWidget(m_trailing, 1, 0, Qt::AlignTrailing);
    }

    QLabel* m_title;
    QWidget* m_trailing;
    QGridLayout* m_layout;
    bool m_hasTrailing;
    std::optional<bool> m_beside;
};

} // namespace

QLabel* addCardHeader(Card* card, const QString& title, const QList<QWidget*>& trailing)
{
    auto* label = new WrapAnywhereLabel(title);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    label->setProperty(ThemeProperty::role, ThemeRole::cardTitle);
    card->body()->insertWidget(0, new CardHeaderRow(label, trailing));
    return label;
}

} // namespace norvelle
