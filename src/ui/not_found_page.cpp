/*
 * A page with one centred label that names the path it cannot show.
 */
#include "ui/not_found_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norvelle {

NotFoundPage::NotFoundPage(const QString& path, QWidget* parent) : QWidget(parent), m_path(path)
{
    auto* label = new QLabel(QStringLiteral("Page not found: %1").arg(path), this);
    // Plain text, so a path holding markup shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace norvelle
