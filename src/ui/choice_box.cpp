#include "ui/choice_box.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace norvelle {

namespace {

// The fewest characters a squeezed drop-down still shows before its ellipsis.
constexpr int choiceMinimumChars = 6;

// The text of the option cut to the room the style gives the chosen entry.
QString elidedChoice(const QComboBox& box, const QStyleOptionComboBox& option)
{
    QRect room = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    if (!option.currentIcon.isNull())
        room.setWidth(room.width() - option.iconSize.width() - 4);
    return box.fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, room.width()));
}

} // namespace

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {}

QSize ChoiceBox::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    QSize content(metrics.averageCharWidth() * choiceMinimumChars, metrics.height());
    if (!itemIcon(currentIndex()).isNull())
        content.rwidth() += iconSize().width() + 4;
    const QSize squeezed = style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
    return {std::min(squeezed.width(), QComboBox::minimumSizeHint().width()), QComboBox::minimumSizeHint().height()};
}

void ChoiceBox::showPopup()
{
    // The list opens at least as wide as its longest entry, as far as the
    // window allows.
    QAbstractItemView* list = view();
    const int wanted = list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
    list->setMinimumWidth(std::min(wanted, window()->width()));
    QComboBox::showPopup();
}

QString ChoiceBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elidedChoice(*this, option);
}

void ChoiceBox::paintEvent(QPaintEvent*)
{
    // As the toolkit draws a drop-down, with the chosen text cut to fit.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = elidedChoice(*this, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace norvelle
