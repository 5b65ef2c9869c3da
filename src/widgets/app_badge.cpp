#include "widgets/app_badge.h"

#include <QLabel>

namespace norvelle {

QWidget* makeAppBadge(int diameter, QWidget* parent)
{
    auto* badge = new QLabel(QStringLiteral("POS"), parent);
    badge->setObjectName(QStringLiteral("appBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(diameter, diameter);
    badge->setStyleSheet(QStringLiteral("#appBadge { background: rgba(16,185,129,0.15); border: 2px solid #10B981;"
                                        " border-radius: %1px; color: #10B981; font-size: %2px; font-weight: bold; }")
                             .arg(diameter / 2)
                             .arg(diameter / 4));
    return badge;
}

} // namespace norvelle
