#include "ui/reachable_figure.h"

#include <QLabel>

namespace norvelle {

void reachFigure(QLabel* figure, const QString& line, QLabel* caption)
{
    if (caption)
        caption->setBuddy(figure);
    figure->setFocusPolicy(Qt::TabFocus);
    // Named anew only when the line changes: each naming tells a listening
    // reader the name changed.
    if (figure->accessibleName() != line)
        figure->setAccessibleName(line);
}

} // namespace norvelle
