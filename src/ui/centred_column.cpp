/*
 * The column sits between two stretches in a row, and the row sits between two vertical stretches,
 * which keeps it centred both ways.
 */
#include "ui/centred_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace norvelle {

QLayout* centredColumn(QWidget* column, int maxWidth)
{
    column->setMaximumWidth(maxWidth);
    // Expanding lets the column grow past its size hint, up to maxWidth.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(column, 1000); // the column takes the room before the margins do
    row->addStretch(1);
    auto* outer = new QVBoxLayout;
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    return outer;
}

} // namespace norvelle
