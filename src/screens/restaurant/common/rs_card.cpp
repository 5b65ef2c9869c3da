/*
 * Builds the stock pages' cards. rsCard stacks a header, a divider frame and the content, and
 * rsEmpty centres a muted wrapped label. The two figure builders share kpiCard, which returns both
 * the card and its value label. rsReachableKpi uses that label to make the figure reachable, while
 * rsKpi drops it.
 */
#include "screens/restaurant/common/rs_card.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/card_header.h"
#include "ui/plain_label.h"
#include "ui/reachable_figure.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace norvelle {

Card* rsCard(const QString& title, QWidget* content, const QList<QWidget*>& actions)
{
    auto* card = new Card;
    addCardHeader(card, title, actions);
    // The divider is a bare QFrame, styled only through its theme role.
    auto* divider = new QFrame;
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    card->addWidget(divider);
    card->addWidget(content);
    return card;
}

QLabel* rsEmpty(const QString& text)
{
    QLabel* label = wrappedLabel(text, ThemeRole::mutedText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

namespace {

// A figure card, and the label of its value.
std::pair<Card*, QLabel*> kpiCard(const QString& label, const QString& value, QRgb colour,
                                  const std::optional<QString>& sub)
{
    auto* card = new Card;
    card->addWidget(wrappedLabel(label, ThemeRole::mutedText));
    QLabel* figure = wrappedLabel(value, ThemeRole::figure);
    // The QRgb is applied by stylesheet. name() gives #rrggbb, so any alpha in the colour is
    // dropped.
    figure->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    card->addWidget(figure);
    if (sub)
        card->addWidget(wrappedLabel(*sub, ThemeRole::mutedText));
    return {card, figure};
}

} // namespace

Card* rsKpi(const QString& label, const QString& value, QRgb colour, const std::optional<QString>& sub)
{
    return kpiCard(label, value, colour, sub).first;
}

Card* rsReachableKpi(const QString& label, const QString& value, QRgb colour, const std::optional<QString>& sub)
{
    const auto [card, figure] = kpiCard(label, value, colour, sub);
    // Label and value are joined for reachFigure. For example, label "Sales" and value "120.00"
    // give "Sales: 120.00".
    reachFigure(figure, label + QStringLiteral(": ") + value);
    return card;
}

} // namespace norvelle
