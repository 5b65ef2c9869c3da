#include "widgets/wrapped_text.h"

#include "ui/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace norvelle {

namespace {

// The narrowest it lets itself be squeezed to, in characters.
constexpr int kMinimumChars = 6;

} // namespace

WrappedText::WrappedText(QWidget* parent) : QTextEdit(parent)
{
    setProperty(ThemeProperty::role, ThemeRole::selectableText);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A new layout of the text (a new text, a font from the theme) may ask
    // for another height.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

void WrappedText::setText(const QString& text)
{
    setPlainText(text);
    setAccessibleName(text);
    updateGeometry();
}

QSize WrappedText::chrome() const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

int WrappedText::heightForWidth(int width) const
{
    // Laid out on a copy: the shown document keeps the width it is shown at.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    copy->setTextWidth(std::max(1, width - chrome().width()));
    return static_cast<int>(std::ceil(copy->size().height())) + chrome().height();
}

QSize WrappedText::sizeHint() const
{
    // One line when there is room for it.
    const int width = fontMetrics().horizontalAdvance(toPlainText()) + chrome().width() + 2;
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * kMinimumChars + chrome().width(),
            fontMetrics().lineSpacing() + chrome().height()};
}

} // namespace norvelle
