#include "ui/page_title.h"

#include <QLabel>
#include <QVariant>

namespace norvelle {

namespace {

constexpr char kTitleMark[] = "norvellePageTitle";

// Shown as far as the page goes: the page itself may be off screen for now.
bool shownWithin(const QWidget* widget, const QWidget* page)
{
    for (const QWidget* up = widget; up && up != page; up = up->parentWidget())
        if (up->isHidden())
            return false;
    return true;
}

} // namespace

void markPageTitle(QLabel* title)
{
    title->setProperty(kTitleMark, true);
}

QString pageTitle(const QWidget* page)
{
    if (!page)
        return {};
    if (!page->accessibleName().isEmpty())
        return page->accessibleName();
    // A page that swaps its content (a lock card for the form) keeps the
    // hidden one's title out of what it is called.
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->property(kTitleMark).toBool() && shownWithin(label, page) && !label->text().isEmpty())
            return label->text();
    return {};
}

} // namespace norvelle
