/*
 * Builds a bare container with the edit and delete buttons packed flush, a trailing stretch
 * pushing both to the start. The delete icon is repainted in the error colour.
 */
#include "ui/row_actions.h"

#include "ui/app_colors.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace norvelle {

QWidget* makeEditDeleteButtons(std::function<void()> onEdit, std::function<void()> onDelete)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* edit = makeIconButton(IconGlyph::Edit, QStringLiteral("تعديل"), box);
    QToolButton* remove = makeIconButton(IconGlyph::Delete, QStringLiteral("حذف"), box);
    remove->setIcon(paintedIcon(IconGlyph::Delete, QColor::fromRgba(AppColors::error)));
    layout->addWidget(edit);
    layout->addWidget(remove);
    layout->addStretch(1);
    // box is the connections' context, so the callbacks stop with it.
    QObject::connect(edit, &QToolButton::clicked, box, std::move(onEdit));
    QObject::connect(remove, &QToolButton::clicked, box, std::move(onDelete));
    return box;
}

} // namespace norvelle
