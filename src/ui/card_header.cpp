#include "ui/card_header.h"

#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/wrap_anywhere_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace norvelle {

QLabel* addCardHeader(Card* card, const QString& title, const QList<QWidget*>& trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new WrapAnywhereLabel(title);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    label->setProperty(ThemeProperty::role, ThemeRole::cardTitle);
    layout->addWidget(label, 1);
    for (QWidget* widget : trailing)
        layout->addWidget(widget);
    card->body()->insertWidget(0, row);
    return label;
}

} // namespace norvelle
