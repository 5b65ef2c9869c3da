/*
 * Keeps the whole text apart from the shown one. Each change of text, size, font or style cuts the
 * text again to the contents width, and the tooltip holds the whole text only while it is cut.
 */
#include "ui/elided_label.h"

#include <QEvent>

namespace norvelle {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // An ignored horizontal policy lets the layout make the label narrower than its text instead
    // of widening the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!text.isEmpty())
        setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_full) + 2, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Never narrower than three ellipsis widths.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
    // Set only when it differs, so a resize that keeps the same cut text does not reset it.
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}

} // namespace norvelle
